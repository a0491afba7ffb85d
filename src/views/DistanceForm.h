#pragma once
// The distances of the case's concepts ("SD - Distanzen"): the matrix of D, shaded by size, with the
// tree of their grouping beside it (charts/DistanceChart.h), and two concepts compared: their D
// and, scale by scale, their ratings and the difference, largest first. The pair proposed is the one
// the examiner chose last (io/Preferences.h); a click on a cell of the matrix chooses its two
// concepts. The chart prints under a heading naming the case and its test date.

#include "charts/DistanceChart.h"
#include "platform/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace korva {

namespace platform {
class Surface;
}

class DistanceForm : public platform::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DistanceForm)
public:
    explicit DistanceForm(QWidget* parent = nullptr);

    // Fills the window from the case in memory, with the pair the setting proposes.
    void ShowCase();
    // Chooses the two concepts compared (1-based); the setting remembers their texts.
    void ChoosePair(int a, int b);
    void PrintChart();

    int PairA() const;
    int PairB() const;
    const charts::DistanceChartData& ChartData() const { return data_; }
    const charts::DistanceChartGeometry& Geometry() const { return geometry_; }

    QPushButton* CloseButton = nullptr;
    QPushButton* PrintButton = nullptr;
    QLineEdit* CaseLine = nullptr;
    platform::Surface* Chart = nullptr;
    QComboBox* ConceptA = nullptr;
    QComboBox* ConceptB = nullptr;
    QLabel* DistanceLabel = nullptr;
    QTableWidget* DifferenceGrid = nullptr; // scale, rating of A, of B, A - B; largest difference first

protected:
    void FormShow() override;

private:
    void DrawChart();
    void FillDifferences();
    void PairChosen();
    void ChartClicked(QPoint at);

    charts::DistanceChartData data_;
    charts::DistanceChartGeometry geometry_;
};

extern DistanceForm* distanceForm;

} // namespace korva

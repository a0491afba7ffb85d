#pragma once
// The comparison of cases ("SD - Vergleich"): the chosen concept's profiles of all cases in one chart
// drawn like the profile chart, one colour per case with a key, and with "Mittelwert" the cases' mean
// profile in a band of one standard deviation; the distances of every pair of cases for the concept and
// over all concepts, and for two cases the concepts that moved most. The chart prints; the comparison
// report and the mean case are written to files the examiner names. A saved mean case can be opened at
// once (openCaseRequested).

#include "charts/ComparisonChart.h"
#include "platform/Form.h"
#include "study/Comparison.h"
#include "study/StudyCase.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace korva::platform {
class Canvas;
class Surface;
} // namespace korva::platform

namespace korva::library {

class ComparisonForm : public platform::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ComparisonForm)
public:
    explicit ComparisonForm(QWidget* parent = nullptr);

    // Reads the cases and compares them. False, after a message saying why, when a file cannot be read
    // or the cases cannot be compared; the window then keeps what it showed.
    bool LoadCases(const QStringList& paths);
    // LoadCases, then shows the window modally.
    void ShowCases(const QStringList& paths);
    // Tells the file of the case open in this program (empty while there is none), which the mean case
    // never replaces. None until set.
    void SetOpenCaseFile(std::function<QString()> file) { openCaseFile_ = std::move(file); }

    const study::Comparison& CurrentComparison() const { return *comparison_; }
    // The concept shown (1-based, of the concepts in every case).
    int ConceptNo() const;
    void SetConceptNo(int conceptNo);
    // The chart as drawn now.
    const charts::ComparisonChartData& ChartData() const { return chart_; }
    const charts::ProfileGeometry& Geometry() const { return geometry_; }

    // Prints the chart on one page with a heading (the cases compared, the concept, the day) and its key.
    void PrintChart();
    void WriteReport();
    void SaveMeanCase();

    QPushButton* CloseButton = nullptr;
    QPushButton* PrintButton = nullptr;
    QPushButton* ReportButton = nullptr;
    QPushButton* MeanButton = nullptr;
    QComboBox* ConceptBox = nullptr;
    QCheckBox* MeanCheck = nullptr;
    QLabel* LeftOutLabel = nullptr;
    platform::Surface* Chart = nullptr;
    QLabel* PairsCaption = nullptr;
    QTableWidget* PairsGrid = nullptr;
    QLabel* MovedCaption = nullptr;
    QTableWidget* MovedGrid = nullptr; // two cases: the concepts by distance, largest first

signals:
    void openCaseRequested(const QString& path);

protected:
    void FormShow() override;

private:
    std::function<QString()> openCaseFile_;

    void ShowComparison();
    void FillPairs();
    void DrawChart();
    // The printed page at `width` pixels: heading, chart and key; returns the height drawn.
    int DrawPrintout(platform::Canvas& cv, int width) const;

    std::vector<study::StudyCase> cases_;
    std::optional<study::Comparison> comparison_;
    charts::ComparisonChartData chart_;
    charts::ProfileGeometry geometry_;
};

} // namespace korva::library

namespace korva {

// Set at start-up, beside the pointers of the program's other windows.
extern library::ComparisonForm* comparisonForm;

} // namespace korva

#pragma once
// The tables window of the factor analysis: one grid showing either the factors view (eigenvalues,
// loadings, communalities) with a small eigenvalue chart beside it, or the correlation matrix of the
// scales. It reads the case and the engine's arrays and writes nothing back. The chart is drawn by
// charts/EigenChart.h.

#include "analysis/SolutionChecks.h"
#include "platform/Form.h"

#include <vector>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace korva {

namespace platform {
class Surface;
}
class StringGrid;

class TFAForm : public platform::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TFAForm)
public:
    explicit TFAForm(QWidget* parent = nullptr);

    // Event handlers.
    void FormActivate() override;
    void ShowFaktorMatrix();
    void ShowKorrMatrix();
    void FaBackButtonClick();

    // The hints on the solution as one German text, headed.
    static QString SolutionHintsText(const std::vector<SolutionWarning>& hints);

    // Components.
    platform::Surface* surface = nullptr; // the client area; the chart is drawn on it
    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* FaFallEdit = nullptr;
    QToolButton* korrButton = nullptr;
    QToolButton* faktButton = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    // Beside the case line, shown only when the solution has hints (analysis/SolutionChecks.h): the
    // hints as its tooltip, and in a message when it is clicked.
    QToolButton* HintsButton = nullptr;
    QButtonGroup* viewGroup = nullptr;
    StringGrid* FASkalenGrid = nullptr;

protected:
    void FormShow() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void DrawEigenChart();
    void ShowSolutionHints();
    void PlaceGrid(int width);

    bool chartShown_ = false; // the factors view is up, so the chart belongs on the surface
    QString hintsText_;
};

extern TFAForm* FAForm;

} // namespace korva

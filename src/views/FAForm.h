#pragma once
// The tables window of the factor analysis: one grid showing either the factors view (eigenvalues,
// loadings, communalities) with a small eigenvalue chart beside it, or the correlation matrix of the
// scales. It reads the case and the engine's arrays and writes nothing back.

#include "platform/Form.h"

#include <QPoint>

#include <array>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace korva {

namespace platform {
class Canvas;
class Surface;
} // namespace platform
class StringGrid;

// Where the eigenvalue chart goes, in client pixels. The numbers follow from the grid's place, the
// screen's height, the window's outer width and the five eigenvalues.
struct EigenChartGeometry {
    int x0 = 0;
    int y0 = 0;
    int H = 0;
    int W = 0;
    int yb = 0;    // baseline
    int scale = 0; // pixels per unit of eigenvalue
    int step = 0;  // pixels between two factors
    std::array<QPoint, 5> points{};
};

// Rounded to the nearest integer, halves to even.
int RoundPixel(double v);
// eigenvalues[0..4] are factors 1 to 5.
EigenChartGeometry ComputeEigenChart(int gridLeft, int gridTop, int gridWidth, int screenHeight, int windowWidth,
                                     const std::array<double, 5>& eigenvalues);
// Draws the chart: its frame, the axes, the red line through the eigenvalues and the caption below.
// The window draws on its surface, the case report on a page.
void DrawEigenChart(platform::Canvas& cv, const EigenChartGeometry& c);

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

    // Components.
    platform::Surface* surface = nullptr; // the client area; the chart is drawn on it
    QWidget* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* FaFallEdit = nullptr;
    QToolButton* korrButton = nullptr;
    QToolButton* faktButton = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QButtonGroup* viewGroup = nullptr;
    StringGrid* FASkalenGrid = nullptr;

protected:
    void FormShow() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void DrawEigenChart();
    void PlaceGrid(int width);

    bool chartShown_ = false; // the factors view is up, so the chart belongs on the surface
};

extern TFAForm* FAForm;

} // namespace korva

#pragma once
// The profile chart: the raw answers of the case as a semantic-differential profile. Scales are rows
// from top to bottom with their poles left and right of the chart; every concept is a coloured
// polyline through its ratings (drawn by charts/ProfileChart.h). The window draws on a surface
// covering its client area, with the button bar on top, and prints the chart region on one page.

#include "charts/ProfileChart.h"
#include "platform/Form.h"

#include <QRect>

class QPushButton;
class QResizeEvent;
class QWidget;

namespace korva {

namespace platform {
class Surface;
}

// The client region that is printed: from 5 pixels below the bar to 5 pixels below the axes.
QRect ProfilePrintSource(int clientWidth, int clientHeight, int barHeight);
// Where it goes on the page; both corners derive from the page width, so the chart stays nearly square.
QRect ProfilePrintTarget(int pageWidth);

class TprofilForm : public platform::Form {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TprofilForm)
public:
    explicit TprofilForm(QWidget* parent = nullptr);

    static constexpr int BarHeight = 33;

    void FormShow() override;
    void FormActivate() override;
    void DrawProfile();
    void EndButtonClick();
    void printButtonClick();

    const charts::ProfileGeometry& Geometry() const { return geometry_; }

    platform::Surface* surface = nullptr; // the whole client area
    QWidget* Panel1 = nullptr;
    QPushButton* endButton = nullptr;
    QPushButton* printButton = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void FitClientArea();
    void ClearClientArea();

    charts::ProfileGeometry geometry_;
};

extern TprofilForm* profilForm;

} // namespace korva

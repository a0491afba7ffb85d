/*
 * Builds a window that paints the current case's profile onto an off-screen surface and prints a
 * cut-out of it. The constructor creates the surface, the bar and two buttons without captions;
 * activation fills in title and captions, fits the surface, computes the geometry, and only then
 * clears and draws. Drawing reads the geometry stored by the last activation, and printing copies
 * the surface's pixels instead of drawing the chart anew.
 */
#include "views/profilForm.h"

#include "case/CaseState.h"
#include "case/Text.h"
#include "platform/Canvas.h"
#include "platform/Dialogs.h"
#include "platform/Printer.h"
#include "platform/Surface.h"

#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>

#include <exception>
#include <memory>

namespace korva {

using cases::ToQ;

TprofilForm* profilForm = nullptr;

// With a client area of 1000 by 700 and a bar of 33, the region runs from (0, 38) to (1000, 672).
QRect ProfilePrintSource(int clientWidth, int clientHeight, int barHeight) {
    return platform::Canvas::Rect(0, barHeight + 5, clientWidth, clientHeight - barHeight + 5);
}

// A page width of 2000 gives (10, 30) to (1900, 1800); the page height plays no part.
QRect ProfilePrintTarget(int pageWidth) {
    return platform::Canvas::Rect(10, 30, pageWidth - 100, pageWidth - 200);
}

TprofilForm::TprofilForm(QWidget* parent) : platform::Form(parent) {
    // A title but no title-bar buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setWindowTitle(QStringLiteral("GELADENER FALL : "));

    surface = new platform::Surface(this);

    Panel1 = new QWidget(surface);
    // A child widget does not fill its own background by default, so without this the grey set
    // below would not show.
    Panel1->setAutoFillBackground(true);
    QPalette barPal = Panel1->palette();
    barPal.setColor(QPalette::Window, QColor(128, 128, 128));
    Panel1->setPalette(barPal);

    QFont buttonFont(QStringLiteral("Tahoma"));
    buttonFont.setPixelSize(13);
    endButton = new QPushButton(Panel1);
    endButton->setGeometry(7, 2, 112, 29);
    endButton->setFont(buttonFont);
    // The button still takes clicks, but never the keyboard focus.
    endButton->setFocusPolicy(Qt::NoFocus);
    printButton = new QPushButton(Panel1);
    printButton->setGeometry(133, 2, 114, 29);
    printButton->setFont(buttonFont);
    printButton->setFocusPolicy(Qt::NoFocus);
    connect(endButton, &QPushButton::clicked, this, [this] { EndButtonClick(); });
    connect(printButton, &QPushButton::clicked, this, [this] { printButtonClick(); });

    FitClientArea();
}

void TprofilForm::FitClientArea() {
    // Set at once rather than at the next resize event, which a hidden window does not get yet.
    surface->setGeometry(0, 0, width(), height());
    surface->SetImageSize(size());
    Panel1->setGeometry(0, 0, width(), BarHeight);
}

void TprofilForm::resizeEvent(QResizeEvent* e) {
    platform::Form::resizeEvent(e);
    FitClientArea();
}

void TprofilForm::FormShow() {
    ShowMaximisedState();
}

void TprofilForm::FormActivate() {
    // With no case loaded the title ends after the colon.
    setWindowTitle(QStringLiteral("GELADENER FALL : ") + ToQ(CaseData != nullptr ? CaseData->Name : std::string()));
    endButton->setText(QStringLiteral("Schließen"));
    printButton->setText(QStringLiteral("Grafik drucken"));

    FitClientArea();
    const int scaleCount = CaseData != nullptr ? CaseData->ScaleCount : 0;
    // Must follow the fitting and precede the drawing, so that the chart is laid out for the
    // current client size and scale count.
    geometry_ = charts::ComputeProfileGeometry(width(), height(), BarHeight, scaleCount);

    ClearClientArea();
    DrawProfile();
}

void TprofilForm::ClearClientArea() {
    platform::Canvas& cv = surface->canvas();
    cv.SetBrushColor(Qt::white);
    cv.SetFontSize(8);
    cv.FillRect(0, 0, width(), height());
}

void TprofilForm::DrawProfile() {
    // Without a case the axes and the middle line are drawn all the same.
    static const responce NoCase{};
    // The qualified name is needed: inside this method a plain DrawProfile finds the member, which
    // takes no arguments.
    korva::charts::DrawProfile(surface->canvas(), geometry_, CaseData != nullptr ? *CaseData : NoCase);
}

void TprofilForm::EndButtonClick() {
    close();
}

void TprofilForm::printButtonClick() {
    const QRect source = ProfilePrintSource(width(), height(), BarHeight);
    const bool printed = platform::PrintPage(windowTitle(), [&](platform::Printer& printer) {
        printer.PageCanvas().CopyRect(ProfilePrintTarget(printer.PageWidth()), surface->canvas(), source);
    });
    if (!printed) {
        platform::ShowMessage(platform::MessageType::Plain, QStringLiteral("Ist der Drucker aktiv ?"),
                              platform::ButtonsOk, {}, this);
        // Paints the chart afresh once the message is closed, with the geometry already stored.
        ClearClientArea();
        DrawProfile();
    }
}

} // namespace korva

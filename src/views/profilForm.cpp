#include "views/profilForm.h"

#include "case/CaseState.h"
#include "case/SplitScale.h"
#include "case/Text.h"
#include "platform/Dialogs.h"
#include "platform/Printer.h"
#include "platform/Surface.h"

#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>
#include <exception>
#include <memory>

namespace korva {

TprofilForm* profilForm = nullptr;

ProfileGeometry ComputeProfileGeometry(int clientWidth, int clientHeight, int barHeight, int scaleCount) {
    ProfileGeometry g;
    g.CX = clientWidth / 2;
    g.CY = (clientHeight - barHeight) / 2;
    g.xL = static_cast<int>(g.CX * 0.5);
    g.xR = static_cast<int>(g.CX * 1.5);
    g.top = barHeight + 20;
    g.bottom = 2 * g.CY;
    // Without scales there are no rows; the axes are still drawn.
    g.step = scaleCount > 0 ? (g.bottom - g.top) / scaleCount : 0;
    return g;
}

QRect ProfilePrintSource(int clientWidth, int clientHeight, int barHeight) {
    return platform::Canvas::Rect(0, barHeight + 5, clientWidth, clientHeight - barHeight + 5);
}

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
    Panel1->setAutoFillBackground(true);
    QPalette barPal = Panel1->palette();
    barPal.setColor(QPalette::Window, QColor(128, 128, 128));
    Panel1->setPalette(barPal);

    QFont buttonFont(QStringLiteral("Tahoma"));
    buttonFont.setPixelSize(13);
    endButton = new QPushButton(Panel1);
    endButton->setGeometry(7, 2, 112, 29);
    endButton->setFont(buttonFont);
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
    setWindowTitle(QStringLiteral("GELADENER FALL : ") + ToQ(CaseData != nullptr ? CaseData->Name : std::string()));
    endButton->setText(QStringLiteral("Schließen"));
    printButton->setText(QStringLiteral("Grafik drucken"));

    FitClientArea();
    const int scaleCount = CaseData != nullptr ? CaseData->ScaleCount : 0;
    geometry_ = ComputeProfileGeometry(width(), height(), BarHeight, scaleCount);

    ClearClientArea();
    DrawProfile();
}

void TprofilForm::ClearClientArea() {
    platform::Canvas& cv = surface->canvas();
    cv.SetBrushColor(Qt::white);
    cv.SetFontSize(8);
    cv.FillRect(0, 0, width(), height());
}

void DrawProfile(platform::Canvas& cv, const ProfileGeometry& g, const responce& record) {
    cv.SetPenColor(Qt::black);
    cv.SetPenWidth(2);
    cv.SetPenStyle(platform::PenStyle::Solid);
    cv.SetFont(QStringLiteral("Times New Roman"), 8, Qt::black);
    cv.SetBrushColor(Qt::white);

    const int scaleCount = record.ScaleCount;
    const int conceptCount = record.ConceptCount;

    int maxLeft = 0;
    for (int s = 1; s <= scaleCount; ++s) {
        maxLeft = std::max(maxLeft, cv.TextWidth(SplitScale(ToQ(record.ScaleNames[s])).first));
    }
    const int xLabelL = g.LeftLabelX(maxLeft);
    const int xLabelR = g.RightLabelX();

    cv.MoveTo(g.xL, g.top);
    cv.LineTo(g.xL, g.bottom);
    cv.MoveTo(g.xR, g.top);
    cv.LineTo(g.xR, g.bottom);

    cv.SetPenWidth(1);
    cv.SetPenStyle(platform::PenStyle::Dot);
    cv.MoveTo(g.CX, g.top);
    cv.LineTo(g.CX, g.bottom);
    cv.SetPenStyle(platform::PenStyle::Solid);

    for (int s = 1; s <= scaleCount; ++s) {
        const auto poles = SplitScale(ToQ(record.ScaleNames[s]));
        cv.TextOut(xLabelL, g.RowY(s), poles.first);
        cv.TextOut(xLabelR, g.RowY(s), poles.second);
    }

    if (scaleCount == 0) {
        return;
    }
    for (int c = 1; c <= conceptCount; ++c) {
        cv.SetPenColor(ProfileColor(c));
        cv.SetPenWidth(1);
        cv.SetPenStyle(platform::PenStyle::Solid);
        cv.MoveTo(g.RatingX(record.Ratings[c][1]), g.top);
        for (int s = 2; s <= scaleCount; ++s) {
            cv.LineTo(g.RatingX(record.Ratings[c][s]), g.RowY(s));
        }
    }
}

void TprofilForm::DrawProfile() {
    // Without a case the axes and the middle line are drawn all the same.
    static const responce NoCase{};
    korva::DrawProfile(surface->canvas(), geometry_, CaseData != nullptr ? *CaseData : NoCase);
}

void TprofilForm::EndButtonClick() {
    close();
}

void TprofilForm::printButtonClick() {
    const QRect source = ProfilePrintSource(width(), height(), BarHeight);
    try {
        std::unique_ptr<platform::Printer> printer = platform::CurrentPrinter();
        printer->BeginDoc(windowTitle());
        printer->PageCanvas().CopyRect(ProfilePrintTarget(printer->PageWidth()), surface->canvas(), source);
        printer->EndDoc();
    } catch (const std::exception&) {
        platform::ShowMessage(platform::MessageType::Plain, QStringLiteral("Ist der Drucker aktiv ?"),
                              platform::ButtonsOk, {}, this);
        ClearClientArea();
        DrawProfile();
    }
}

} // namespace korva

/*
 * Shows the results of the factor analysis in a single grid that is refilled for each of two
 * views. FormActivate renews the case line and the hints and then opens the factors view; the two
 * view buttons switch between ShowFaktorMatrix and ShowKorrMatrix. Grid and chart share one
 * surface: the factors view leaves room to the right for the chart, while the correlation view
 * covers it. DrawEigenChart takes its position from the grid, so PlaceGrid has to come first, and
 * chartShown_ tells resizeEvent which view to restore.
 */
#include "views/FAForm.h"

#include "analysis/AnalysedSolution.h"
#include "analysis/Fanal.h"
#include "case/CaseState.h"
#include "case/Text.h"
#include "charts/EigenChart.h"
#include "io/ResultTables.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/Screen.h"
#include "platform/Surface.h"
#include "views/StringGrid.h"

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace korva {

using cases::ToQ;

TFAForm* FAForm = nullptr;

namespace {

const QColor ButtonFace(240, 240, 240);
const QColor InactiveCaption(191, 205, 219);
constexpr int PanelHeight = 37;
constexpr int DefaultColWidth = 55;
constexpr int FactorsCol0Width = 250;
// Narrower than in the factors view, which leaves more of the window to the correlation columns.
constexpr int KorrCol0Width = 140;
constexpr int GridColumns = 7; // scale, five factors, h^2

// The parent owns the button. It takes no focus, so a click on it leaves the keyboard where it
// was.
QToolButton* MakeSpeedButton(QWidget* parent, const QRect& geometry, const QString& caption) {
    auto* b = new QToolButton(parent);
    b->setGeometry(geometry);
    b->setText(caption);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    return b;
}

} // namespace

TFAForm::TFAForm(QWidget* parent) : platform::Form(parent) {
    setWindowTitle(QStringLiteral("SD - Faktorenanalyse"));
    // The window's own font has no match off its home platform; this bitmap sans is the nearest.
    setFont(platform::PixelFont(QStringLiteral("MS Sans Serif"), 13));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ButtonFace);
    setPalette(pal);
    setAutoFillBackground(true);
    // The window is still hidden, so Qt holds the resize event back until it is shown. resizeEvent
    // uses surface, Panel1 and the grid, none of which exist yet.
    resize(821, 413);

    surface = new platform::Surface(this);
    surface->setGeometry(rect());
    surface->Clear(ButtonFace);

    // A child of the surface, like the grid. The surface fills the window from its top left
    // corner, so the window's width and height can be used for both without conversion.
    auto* panel = new QFrame(surface);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAutoFillBackground(true);
    QPalette panelPal = panel->palette();
    panelPal.setColor(QPalette::Window, InactiveCaption);
    panel->setPalette(panelPal);
    panel->setGeometry(0, 0, width(), PanelHeight);
    Panel1 = panel;

    Label1 = new QLabel(QStringLiteral("SD-Fall :"), Panel1);
    Label1->setFont(platform::PixelFont(QStringLiteral("Times New Roman"), 16, true));
    QPalette labelPal = Label1->palette();
    labelPal.setColor(QPalette::WindowText, Qt::yellow);
    Label1->setPalette(labelPal);
    Label1->move(12, 8);
    Label1->adjustSize();

    FaFallEdit = new QLineEdit(Panel1);
    // The field ends at 84 + 389 = 473. The hints button takes 478 to 528, just before the first
    // view button at 532.
    FaFallEdit->setGeometry(84, 6, 389, 28);
    FaFallEdit->setFrame(false);
    FaFallEdit->setReadOnly(true);
    FaFallEdit->setMaxLength(70);
    FaFallEdit->setFont(platform::PixelFont(QStringLiteral("Times New Roman"), 16));
    QPalette editPal = FaFallEdit->palette();
    editPal.setColor(QPalette::Text, Qt::red);
    FaFallEdit->setPalette(editPal);

    korrButton = MakeSpeedButton(Panel1, QRect(532, 4, 117, 29), QStringLiteral("Korrelation"));
    korrButton->setStatusTip(QStringLiteral("Korrelationsmatrix"));
    faktButton = MakeSpeedButton(Panel1, QRect(656, 4, 113, 29), QStringLiteral("Faktoren"));
    faktButton->setStatusTip(QStringLiteral("Faktorenladungen"));
    faktButton->setFont(platform::PixelFont(QStringLiteral("Tahoma"), 13));
    // This caption lasts only until FormActivate sets its own.
    SpeedButton4 = MakeSpeedButton(Panel1, QRect(804, 4, 85, 29), QStringLiteral("Zurück"));
    SpeedButton4->setFont(platform::PixelFont(QStringLiteral("Tahoma"), 13));

    // In the room between the case line and the view buttons, which keep their places.
    HintsButton = MakeSpeedButton(Panel1, QRect(478, 4, 50, 29), QString());
    HintsButton->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    HintsButton->setIconSize(QSize(20, 20));
    HintsButton->setFont(platform::PixelFont(QStringLiteral("Tahoma"), 13, true));
    HintsButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Stays hidden until FormActivate finds hints for the case.
    HintsButton->hide();
    connect(HintsButton, &QToolButton::clicked, this, [this] { ShowSolutionHints(); });

    // One group: exactly one of the two views is down.
    korrButton->setCheckable(true);
    faktButton->setCheckable(true);
    viewGroup = new QButtonGroup(this);
    viewGroup->setExclusive(true);
    viewGroup->addButton(korrButton);
    viewGroup->addButton(faktButton);
    faktButton->setChecked(true);

    // Connected to clicked, which setChecked does not send. FormActivate can therefore press a
    // button without filling the grid twice.
    connect(korrButton, &QToolButton::clicked, this, [this] { ShowKorrMatrix(); });
    connect(faktButton, &QToolButton::clicked, this, [this] { ShowFaktorMatrix(); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { FaBackButtonClick(); });

    FASkalenGrid = new StringGrid(surface);
    FASkalenGrid->setFont(platform::PixelFont(QStringLiteral("Times New Roman"), 13));
    FASkalenGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FASkalenGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    FASkalenGrid->SetFixedColor(ButtonFace);
    FASkalenGrid->SetDefaultRowHeight(20);
    FASkalenGrid->SetDefaultColWidth(DefaultColWidth);
    FASkalenGrid->SetRowCount(30);
    FASkalenGrid->SetColCount(GridColumns);
    FASkalenGrid->SetFixed(2, 1);
    QPalette gridPal = FASkalenGrid->palette();
    gridPal.setColor(QPalette::Text, Qt::red);
    FASkalenGrid->setPalette(gridPal);
    PlaceGrid(FASkalenGrid->ColWidth(0) + (GridColumns - 1) * (DefaultColWidth + 1) + 2);
}

void TFAForm::FormShow() {
    ShowMaximisedState();
}

void TFAForm::resizeEvent(QResizeEvent* event) {
    platform::Form::resizeEvent(event);
    // No layout manages these children, so their places are set by hand at every resize.
    surface->setGeometry(rect());
    Panel1->setGeometry(0, 0, width(), PanelHeight);
    // The correlation view stretches with the window. The factors view keeps the width
    // ShowFaktorMatrix worked out, because the chart begins where the grid ends.
    PlaceGrid(!chartShown_ && korrButton->isChecked() ? width() : FASkalenGrid->width());
    // The chart's width follows the window's; a new size means a new picture.
    if (chartShown_) {
        // Comes after PlaceGrid, since the chart is computed from the grid's position and width.
        DrawEigenChart();
    } else {
        surface->Clear(ButtonFace);
    }
}

// The caller chooses the width. The height never falls below 0: a window 30 high would otherwise
// give 30 - 37 = -7.
void TFAForm::PlaceGrid(int width) {
    // Aligned to the left below the panel: the height follows the window.
    FASkalenGrid->setGeometry(0, PanelHeight, width, std::max(0, height() - PanelHeight));
}

void TFAForm::FormActivate() {
    // Checks the button to match the view filled at the end of this method, whichever view was
    // open before.
    faktButton->setChecked(true);
    SpeedButton4->setText(QStringLiteral("Schließen"));
    faktButton->setText(QStringLiteral("Faktoren"));
    korrButton->setText(QStringLiteral("Korrelation"));
    if (CaseData == nullptr) {
        return;
    }
    FaFallEdit->setText(ToQ(CaseData->Name) + QStringLiteral(",  Testdatum: ") + ToQ(CaseData->TestDate));
    // A line too long for the field shows its start, the name, rather than the end Qt scrolls to.
    FaFallEdit->setCursorPosition(0);
    const std::vector<SolutionWarning> hints = Fanal::AnalysedSolutionWarnings(*CaseData, Fanal::StoredResult());
    HintsButton->setVisible(!hints.empty());
    HintsButton->setText(QString::number(hints.size()));
    // Rich text, so that the tooltip wraps its long lines.
    QString tip = QStringLiteral("<b>Hinweise zur Faktorenlösung</b>");
    for (const SolutionWarning& w : hints) {
        // Escaped because the tooltip is rich text: a < or & in a message would otherwise be read
        // as markup.
        tip += QStringLiteral("<p>") + ToQ(w.message).toHtmlEscaped() + QStringLiteral("</p>");
    }
    HintsButton->setToolTip(tip);
    // Kept as plain text, so that a click on the button shows the same hints as the tooltip
    // without another check of the solution.
    hintsText_ = SolutionHintsText(hints);
    ShowFaktorMatrix();
}

QString TFAForm::SolutionHintsText(const std::vector<SolutionWarning>& hints) {
    QStringList parts;
    for (const SolutionWarning& w : hints) {
        // The messages are joined afterwards, so a blank line stands between two hints but not
        // after the last. An empty list gives the heading alone.
        parts << ToQ(w.message);
    }
    return QStringLiteral("Hinweise zur Faktorenlösung (die Zahlen bleiben, wie sie berechnet sind):\n\n") +
           parts.join(QStringLiteral("\n\n"));
}

void TFAForm::ShowSolutionHints() {
    platform::ShowMessage(platform::MessageType::Information, hintsText_, platform::ButtonsOk, {}, this);
}

void TFAForm::ShowFaktorMatrix() {
    if (CaseData == nullptr) {
        return;
    }
    const int m = CaseData->ScaleCount;
    StringGrid* g = FASkalenGrid;

    // Three heading rows: the captions of the eigenvalues, the eigenvalues themselves and the
    // captions of the loadings.
    g->SetFixed(3, 1);
    // The grid is made exactly as wide as its columns, so there is nothing to scroll sideways.
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette pal = g->palette();
    pal.setColor(QPalette::Text, QColor(0, 0, 255));
    g->setPalette(pal);

    g->SetDefaultColWidth(DefaultColWidth);
    g->SetColWidth(0, FactorsCol0Width);
    // Column 0, then six columns with one pixel of grid line each, then 2 for the border: 250 + 6
    // * 56 + 2 = 588.
    PlaceGrid(g->ColWidth(0) + (GridColumns - 1) * (g->DefaultColWidth() + 1) + 2);

    g->SetRowCount(m + 3);
    g->SetColCount(GridColumns);

    const io::ResultTables cells = io::MakeResultTables(*CaseData, Fanal::StoredResult());
    // The grid keeps texts across a change of view, so every cell of the heading rows is written.
    g->SetCell(0, 0, io::ResultTables::EigenvalueCorner);
    g->SetCell(0, 1, QString());
    g->SetCell(0, 2, io::ResultTables::ScaleCorner);
    // Grid columns count the factors from 1, as column 0 holds the scales, while the prepared
    // texts start at 0.
    for (int k = 1; k <= Fanal::FactorCount; ++k) {
        g->SetCell(k, 0, cells.eigenvalueHeads[k - 1]);
        g->SetCell(k, 1, cells.eigenvalues[k - 1]);
        g->SetCell(k, 2, cells.factorHeads[k - 1]);
    }
    // Column 6 holds the communalities, which belong to no single factor, so it stays blank in
    // both eigenvalue rows.
    g->SetCell(6, 0, QString());
    g->SetCell(6, 1, QString());
    g->SetCell(6, 2, cells.factorHeads[Fanal::CommunalityRow - 1]);
    for (int i = 1; i <= m; ++i) {
        // The heading takes rows 0 to 2, so scale i goes to row i + 2. With 10 scales the grid has
        // 13 rows, and the last scale is in row 12.
        g->SetCell(0, i + 2, ToQ(CaseData->ScaleNames[i]));
        // Runs one past the factors: the last entry of each scale's loadings is its communality.
        for (int f = 1; f <= Fanal::CommunalityRow; ++f) {
            g->SetCell(f, i + 2, cells.loadings[static_cast<std::size_t>(i - 1)][f - 1]);
        }
    }

    // From here on resizeEvent redraws the chart. The grid already has its final width, from which
    // the chart is placed.
    chartShown_ = true;
    DrawEigenChart();
}

void TFAForm::DrawEigenChart() {
    const charts::EigenChartGeometry c =
        charts::ComputeEigenChart(FASkalenGrid->x(), FASkalenGrid->y(), FASkalenGrid->width(), platform::ScreenHeight(),
                                  frameGeometry().width(), charts::EigenvalueList(Fanal::Eigenvalues));

    // The whole surface is drawn again, so nothing of an earlier chart stays beside the new one.
    surface->SetImageSize(size());
    surface->Clear(ButtonFace);
    // The qualified name is needed, as a bare DrawEigenChart would mean this method, which takes
    // no arguments.
    korva::charts::DrawEigenChart(surface->canvas(), c);
    surface->ShowNow();
}

void TFAForm::ShowKorrMatrix() {
    if (CaseData == nullptr) {
        return;
    }
    const int m = CaseData->ScaleCount;
    StringGrid* g = FASkalenGrid;
    // A resize now stretches the grid over the full width instead of drawing the chart.
    chartShown_ = false;

    g->SetFixed(1, 1);
    // One column per scale soon outgrows the window: 20 scales need 140 + 20 * 56 = 1260 pixels,
    // against an initial width of 821.
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette pal = g->palette();
    pal.setColor(QPalette::Text, QColor(0, 0, 0));
    g->setPalette(pal);

    g->SetDefaultColWidth(DefaultColWidth);
    g->SetColWidth(0, KorrCol0Width);
    // Covers the chart area; measured on the client area so that the grid's own scroll bar stays
    // inside the window.
    PlaceGrid(width() - 2 * g->x());

    g->SetRowCount(m + 1);
    g->SetColCount(m + 1);

    const io::ResultTables cells = io::MakeResultTables(*CaseData, Fanal::StoredResult());
    g->SetCell(0, 0, io::ResultTables::ScaleCorner);
    for (int i = 1; i <= m; ++i) {
        g->SetCell(i, 0, cells.correlationHeads[i - 1]);
        // Row i and column i stand for the same scale. The row shows its number and name, the
        // narrow column the prepared short heading.
        g->SetCell(0, i, io::NumberedLabel(i, CaseData->ScaleNames[i]));
        for (int j = 1; j <= m; ++j) {
            // Column first, then row. Without a correlation matrix the cells are still written,
            // but empty, so that no loadings from the factors view remain in them.
            g->SetCell(j, i,
                       Fanal::RFull.exists() ? cells.correlations[static_cast<std::size_t>(i - 1)][j - 1] : QString());
        }
    }
}

void TFAForm::FaBackButtonClick() {
    close();
}

} // namespace korva

/*
 * Compares a set of case files and shows the result as a chart, a table of pair distances and, for
 * exactly two cases, a table of concepts by distance. LoadCases fills cases_ and comparison_
 * together, and ShowComparison then fills the concept list and the tables. Choosing another
 * concept redraws the chart and the pair table; the mean check box redraws the chart alone.
 * DrawChart leaves its data in chart_, which DrawPrintout reuses, so the printed page shows the
 * concept and mean setting last drawn in the window. Printing, the report and the mean case return
 * at once while there is no comparison.
 */
#include "library/ComparisonForm.h"

#include "case/Text.h"
#include "io/CaseLock.h"
#include "io/FileAccess.h"
#include "io/Format.h"
#include "io/NumberText.h"
#include "platform/Canvas.h"
#include "platform/Dialogs.h"
#include "platform/Printer.h"
#include "platform/Screen.h"
#include "platform/Surface.h"
#include "platform/WindowParts.h"
#include "report/ComparisonReport.h"
#include "report/PageLayout.h"
#include "study/MeanCase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <memory>

namespace korva {

using cases::ToQ;

library::ComparisonForm* comparisonForm = nullptr;
} // namespace korva

namespace korva::library {

namespace {

// The role that carries a cell's number apart from its displayed text.
constexpr int SortRole = Qt::UserRole;

// A table cell that sorts by its number instead of its text: as text, 10 would come before 9.
class NumberItem : public QTableWidgetItem {
public:
    NumberItem(const QString& text, double key) : QTableWidgetItem(text) {
        setData(SortRole, key);
        setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // QTableWidget calls this when it sorts. A cell without a stored key counts as 0, because an
    // invalid QVariant converts to 0.0.
    bool operator<(const QTableWidgetItem& other) const override {
        return data(SortRole).toDouble() < other.data(SortRole).toDouble();
    }
};

QLabel* Caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(QFont(QStringLiteral("Tahoma"), 9, QFont::Bold));
    return label;
}

} // namespace

ComparisonForm::ComparisonForm(QWidget* parent) : platform::Form(parent) {
    QVBoxLayout* layout = platform::StyleWindow(*this, QStringLiteral("SD - Vergleich"));
    QHBoxLayout* buttons = platform::AddCommandBar(*this, *layout);
    const auto button = [buttons](const QString& caption) { return platform::AddBarButton(*buttons, caption); };
    const QFont buttonFont(QStringLiteral("Tahoma"), 10);
    CloseButton = button(QStringLiteral("Schließen"));
    PrintButton = button(QStringLiteral("Grafik drucken"));
    ReportButton = button(QStringLiteral("Bericht (PDF)"));
    MeanButton = button(QStringLiteral("Mittelwertfall speichern"));
    buttons->addSpacing(24);
    auto* conceptCaption = new QLabel(QStringLiteral("Begriff:"), buttons->parentWidget());
    conceptCaption->setFont(buttonFont);
    buttons->addWidget(conceptCaption);
    ConceptBox = new QComboBox(buttons->parentWidget());
    ConceptBox->setFont(buttonFont);
    ConceptBox->setMinimumWidth(220);
    ConceptBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    buttons->addWidget(ConceptBox);
    buttons->addSpacing(16);
    MeanCheck = new QCheckBox(QStringLiteral("Mittelwert"), buttons->parentWidget());
    MeanCheck->setFont(buttonFont);
    MeanCheck->setToolTip(QStringLiteral("Das mittlere Profil der Fälle mit einem Band von ± 1 Standardabweichung"));
    buttons->addWidget(MeanCheck);
    buttons->addStretch(1);
    UseDesktopKeys(); // Escape closes the window
    connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { PrintChart(); });
    connect(ReportButton, &QPushButton::clicked, this, [this] { WriteReport(); });
    connect(MeanButton, &QPushButton::clicked, this, [this] { SaveMeanCase(); });
    // Runs for the user's choice and for SetConceptNo alike; ShowComparison blocks it while it
    // refills the list.
    connect(ConceptBox, &QComboBox::currentIndexChanged, this, [this] {
        DrawChart();
        FillPairs();
    });
    // The distances do not depend on the mean, so the pair table stays as it is.
    connect(MeanCheck, &QCheckBox::toggled, this, [this] { DrawChart(); });

    LeftOutLabel = new QLabel(this);
    LeftOutLabel->setFont(QFont(QStringLiteral("Tahoma"), 9));
    LeftOutLabel->setWordWrap(true);
    LeftOutLabel->setContentsMargins(8, 4, 8, 4);
    // palette() hands out a copy, so the changed colour takes effect with setPalette below.
    QPalette red = LeftOutLabel->palette();
    red.setColor(QPalette::WindowText, QColor(160, 0, 0));
    LeftOutLabel->setPalette(red);
    layout->addWidget(LeftOutLabel);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    layout->addLayout(body, 1);
    Chart = new platform::Surface(this);
    Chart->setMinimumSize(300, 200);
    // The chart is an image made for one size, so each new size needs a new drawing. Before the
    // first load this just leaves a white area.
    Chart->onResize = [this] { DrawChart(); };
    body->addWidget(Chart, 3);

    QVBoxLayout* sideLayout = platform::AddRaisedPanel(*this, *body, 2, 6);
    QWidget* side = sideLayout->parentWidget();
    PairsCaption = Caption(QStringLiteral("Abstände D"), side);
    sideLayout->addWidget(PairsCaption);
    PairsGrid = platform::MakeList(
        side, {QStringLiteral("Fälle"), QStringLiteral("D Begriff"), QStringLiteral("D alle Begriffe")});
    sideLayout->addWidget(PairsGrid, 1);
    MovedCaption = Caption(QStringLiteral("Begriffe nach Abstand D, der größte zuerst"), side);
    sideLayout->addWidget(MovedCaption);
    MovedGrid = platform::MakeList(side, {QStringLiteral("Begriffe"), QStringLiteral("D")});
    sideLayout->addWidget(MovedGrid, 1);
}

// Everything is read and matched in local variables first. The members change after the last step
// that can return false, which is how a failed load leaves the earlier comparison intact.
bool ComparisonForm::LoadCases(const QStringList& paths) {
    std::vector<study::StudyCase> cases(static_cast<std::size_t>(paths.size()));
    for (qsizetype k = 0; k < paths.size(); ++k) {
        // The first file that cannot be read ends the load, so a comparison never covers just some
        // of the chosen files.
        if (const std::optional<io::ReadError> failed =
                study::ReadStudyCase(paths[k], cases[static_cast<std::size_t>(k)])) {
            platform::ShowMessage(platform::MessageType::Warning, failed->message, platform::ButtonsOk, {}, this);
            return false;
        }
    }
    study::CaseMatch match;
    QString error;
    if (!study::MatchCases(cases, match, error)) {
        platform::ShowMessage(platform::MessageType::Warning, error, platform::ButtonsOk, {}, this);
        return false;
    }
    // cases_ must be filled before the next line, which compares the member and no longer the
    // local vector.
    cases_ = std::move(cases);
    comparison_ = study::CompareCases(cases_, std::move(match));
    ShowComparison();
    return true;
}

void ComparisonForm::ShowCases(const QStringList& paths) {
    if (LoadCases(paths)) {
        ShowModal();
    }
}

// ShowCases loads, and so draws, before the window is on screen; the chart is drawn again here for
// the size the window then has.
void ComparisonForm::FormShow() {
    ShowMaximisedState();
    DrawChart();
}

// The list counts from 0 and concepts from 1. An empty list has index -1 and so gives 0, which
// DrawChart and FillPairs take as "no concept".
int ComparisonForm::ConceptNo() const {
    return ConceptBox->currentIndex() + 1;
}

// Setting the number already shown emits no change and redraws nothing. A number outside the list
// clears the choice, and ConceptNo then returns 0.
void ComparisonForm::SetConceptNo(int conceptNo) {
    ConceptBox->setCurrentIndex(conceptNo - 1);
}

// Needs comparison_ to be set; LoadCases calls it right after filling it.
void ComparisonForm::ShowComparison() {
    const study::CaseMatch& match = comparison_->match;
    setWindowTitle(io::Format(u"SD - Vergleich von %1 Fällen", cases_.size()));
    {
        // Without the blocker, clearing and refilling the list would start DrawChart and FillPairs
        // halfway through. Both are called once at the end instead.
        const QSignalBlocker quiet(ConceptBox);
        ConceptBox->clear();
        for (int i = 1; i <= match.ConceptCount(); ++i) {
            ConceptBox->addItem(
                io::Format(u"%1. %2", i, io::EscapeControls(ToQ(match.concepts[static_cast<std::size_t>(i - 1)]))));
        }
        ConceptBox->setCurrentIndex(0);
    }
    const QString leftOut = study::LeftOutNote(match);
    LeftOutLabel->setText(io::EscapeControls(leftOut));
    LeftOutLabel->setVisible(!leftOut.isEmpty());

    // Two cases form a single pair, so one ranking of the concepts is possible; with more cases
    // the ranking and its caption are hidden.
    const bool pair = comparison_->caseCount == 2;
    MovedCaption->setVisible(pair);
    MovedGrid->setVisible(pair);
    if (pair) {
        const study::Comparison::Pair& p = comparison_->distances.front();
        const std::vector<int> order = study::ConceptsByDistance(p);
        MovedGrid->setRowCount(static_cast<int>(order.size()));
        for (int row = 0; row < static_cast<int>(order.size()); ++row) {
            // The order holds concept numbers from 1, while the combo box and perConcept count
            // from 0: if order[0] is 3, the first row shows item 2 of the box and perConcept[2].
            const int i = order[static_cast<std::size_t>(row)];
            const double d = p.perConcept[static_cast<std::size_t>(i - 1)];
            MovedGrid->setItem(row, 0, new QTableWidgetItem(ConceptBox->itemText(i - 1)));
            MovedGrid->setItem(row, 1, new NumberItem(io::FixedText(d, 2), d));
        }
        MovedGrid->resizeColumnsToContents();
    }
    FillPairs();
    DrawChart();
}

void ComparisonForm::FillPairs() {
    if (!comparison_ || ConceptNo() < 1) {
        return;
    }
    const auto i = static_cast<std::size_t>(ConceptNo() - 1);
    // With sorting on, filling a cell of the sorted column could move its row at once, and the
    // next cells would land in another pair's row. Switching it on again after the loop sorts the
    // finished table.
    PairsGrid->setSortingEnabled(false);
    PairsGrid->setRowCount(static_cast<int>(comparison_->distances.size()));
    int row = 0;
    // The first column's key joins both case numbers into one: 2 – 9 gets 200009 and 2 – 11 gets
    // 200011, so they sort in that order, which their texts would not give.
    for (const study::Comparison::Pair& p : comparison_->distances) {
        // The cases' numbers as in the key; sorted as a pair of numbers.
        PairsGrid->setItem(row, 0, new NumberItem(io::Format(u"%1 – %2", p.a, p.b), p.a * 100000.0 + p.b));
        // NumberItem aligns to the right in its constructor; the pair's label is set back to the
        // left.
        PairsGrid->item(row, 0)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        PairsGrid->setItem(row, 1, new NumberItem(io::FixedText(p.perConcept[i], 2), p.perConcept[i]));
        PairsGrid->setItem(row, 2, new NumberItem(io::FixedText(p.total, 2), p.total));
        ++row;
    }
    PairsGrid->setHorizontalHeaderItem(1, new QTableWidgetItem(io::Format(u"D %1", ConceptBox->currentText())));
    PairsGrid->setSortingEnabled(true);
    PairsGrid->resizeColumnsToContents();
}

void ComparisonForm::DrawChart() {
    platform::Canvas& cv = Chart->canvas();
    // Sizing and clearing come before the check below, so that no earlier chart stays visible when
    // there is nothing to draw.
    Chart->SetImageSize(Chart->size());
    Chart->Clear(Qt::white);
    if (!comparison_ || ConceptNo() < 1) {
        return;
    }
    chart_ = report::ComparisonChartOf(cases_, *comparison_, ConceptNo(), MeanCheck->isChecked());
    const int width = Chart->width();
    // The key's font must be set before its height is measured, and the height must be known
    // before the chart is laid out, since the chart gets what the key leaves. With a surface 600
    // high and a key of 40, the chart is computed for 600 - 40 - 24 = 536.
    charts::SetComparisonKeyFont(cv);
    const int keyHeight = charts::ComparisonKeyHeight(cv, width - 16, chart_);
    geometry_ =
        charts::ComputeProfileGeometry(width, Chart->height() - keyHeight - 24, 0, comparison_->match.ScaleCount());
    charts::DrawComparisonChart(cv, geometry_, chart_);
    // The key starts 8 pixels from the left and is 16 narrower than the surface, the same width it
    // was measured with above; another width could make the measured height wrong.
    charts::DrawComparisonKey(cv, chart_, 8, geometry_.bottom + 16, width - 16);
}

// Works down the page with y as the top of the next line. It needs a comparison and takes the
// chart data from the last DrawChart, but computes its own geometry, so the window's size does not
// affect the paper.
int ComparisonForm::DrawPrintout(platform::Canvas& cv, int width) const {
    report::UseOutlineFonts(cv);
    cv.SetBrushClear();
    // The heading says what the page shows: which cases (the key below names them), which concept, when.
    cv.SetFont(QStringLiteral("Tahoma"), 12, Qt::black, platform::StyleBold);
    cv.TextOut(0, 0, io::Format(u"Semantisches Differential – Vergleich von %1 Fällen", cases_.size()));
    // "Ag" has both an ascender and a descender, so the line height suits ordinary text.
    int y = cv.TextHeight(QStringLiteral("Ag")) + 6;
    cv.SetFont(QStringLiteral("Tahoma"), 10, Qt::black, platform::StyleBold);
    cv.TextOut(0, y, io::Format(u"Begriff %1", ConceptBox->currentText()));
    cv.SetFont(QStringLiteral("Tahoma"), 9, Qt::black);
    const QString day = io::Format(u"Gedruckt am %1", platform::TodayShortDate());
    // Right-aligned on the concept's line: a text 120 wide on a page of 760 starts at 640.
    cv.TextOut(width - cv.TextWidth(day), y, day);
    y += cv.TextHeight(QStringLiteral("Ag")) + 4;
    const QString leftOut = io::EscapeControls(study::LeftOutNote(comparison_->match));
    // Without a note y stays where it is, and the chart moves up with no gap.
    if (!leftOut.isEmpty()) {
        cv.TextOut(0, y, leftOut);
        y += cv.TextHeight(QStringLiteral("Ag")) + 4;
    }
    // The chart drawn for the page, as the comparison report draws it, with its key below.
    const int m = comparison_->match.ScaleCount();
    const charts::ProfileGeometry g = charts::ComputeProfileGeometry(width, std::clamp(m * 24 + 40, 200, 560), 0, m);
    // The chart draws from its own origin, so it is shifted down by y. The shift stands before the
    // page's transform and is therefore scaled with it; in the reverse order it would be measured
    // in printer units and put the chart in the wrong place.
    const QTransform page = cv.Transform();
    cv.SetTransform(QTransform::fromTranslate(0, y) * page);
    charts::DrawComparisonChart(cv, g, chart_);
    cv.SetTransform(page);
    charts::SetComparisonKeyFont(cv);
    // The transform is restored by now, so the key's top counts from the top of the page: with y =
    // 50 and a chart bottom of 280 it is 346.
    const int keyTop = y + g.bottom + 16;
    charts::DrawComparisonKey(cv, chart_, 0, keyTop, width);
    return keyTop + charts::ComparisonKeyHeight(cv, width, chart_);
}

void ComparisonForm::PrintChart() {
    if (!comparison_) {
        return;
    }
    // Drawn as lines and text, not copied from the screen: a heading and the key belong on the paper,
    // and nothing turns to coarse pixels at the printer's resolution.
    constexpr int Width = 760;
    // One function serves both for measuring and for printing, so the measured extent matches what
    // is printed.
    const auto draw = [this](platform::Canvas& cv) { DrawPrintout(cv, Width); };
    // Labels may reach beyond the chart's width; the page takes whatever is drawn.
    const QRectF drawn = report::Pages::Extent(draw).united(QRectF(0, 0, Width, 1));
    const auto print = [&](platform::Printer& printer) {
        // Across the page as the profile chart prints, smaller only where the page is too short.
        const QRectF room(10, 30, printer.PageWidth() - 60, printer.PageHeight() - 60);
        // The smaller ratio fits both directions: a drawing of 760 by 500 in a room of 700 by 1000
        // gives min(0.92, 2.0), so the width decides.
        const double scale = std::min(room.width() / drawn.width(), room.height() / drawn.height());
        platform::Canvas& cv = printer.PageCanvas();
        // Moves the drawing's top left corner to the room's. With drawn.left() = -20 and a scale
        // of 0.5 the offset is 10 + 10 = 20, and x = -20 lands at 20 - 10 = 10, the room's left
        // edge.
        cv.SetTransform(
            QTransform(scale, 0, 0, scale, room.left() - drawn.left() * scale, room.top() - drawn.top() * scale));
        draw(cv);
        cv.SetTransform(QTransform());
    };
    // In the windows' pixels, with text in points to scale.
    if (!platform::PrintPage(windowTitle(), print, report::Dpi)) {
        platform::ShowMessage(platform::MessageType::Plain, QStringLiteral("Ist der Drucker aktiv ?"),
                              platform::ButtonsOk, {}, this);
        DrawChart();
    }
}

void ComparisonForm::WriteReport() {
    if (!comparison_) {
        return;
    }
    const QString folder = QFileInfo(cases_.front().file).absolutePath();
    QString path = platform::GetSaveFileName(this, QStringLiteral("PDF-Dateien (*.pdf)|*.pdf"),
                                             QDir(folder).filePath(QStringLiteral("Vergleich.pdf")),
                                             QStringLiteral("Vergleichsbericht speichern"));
    if (path.isEmpty()) {
        return;
    }
    // "Bericht" becomes "Bericht.pdf"; a name that already has a suffix, whatever it is, stays as
    // typed.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".pdf");
    }
    if (const std::optional<io::WriteError> failed = report::WriteComparisonReport(cases_, *comparison_, path)) {
        platform::ShowMessage(platform::MessageType::Warning, failed->message, platform::ButtonsOk, {}, this);
        return;
    }
    platform::ShowMessage(platform::MessageType::Information,
                          io::Format(u"Der Vergleichsbericht ist unter „%1“ gespeichert.",
                                     io::EscapeControls(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()))),
                          platform::ButtonsOk, {}, this);
}

void ComparisonForm::SaveMeanCase() {
    if (!comparison_) {
        return;
    }
    const QString folder = QFileInfo(cases_.front().file).absolutePath();
    // Computed before the dialog opens because its name is the suggested file name.
    const auto mean = std::make_unique<responce>(study::MeanCase(cases_, comparison_->match, QDate::currentDate()));
    QString path = platform::GetSaveFileName(this, QStringLiteral("SD - Dateien (*.SED)|*.SED"),
                                             QDir(folder).filePath(ToQ(mean->Name) + QStringLiteral(".sed")),
                                             QStringLiteral("Mittelwertfall speichern"));
    if (path.isEmpty()) {
        return;
    }
    // Done before the checks below, so that they look at the name that will really be written.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".sed");
    }
    const auto warn = [this](const QString& text) {
        platform::ShowMessage(platform::MessageType::Warning, text, platform::ButtonsOk, {}, this);
    };
    const QString name = io::EscapeControls(QFileInfo(path).fileName());
    // The mean must not replace one of its own sources. Any refusal from here on ends the command
    // without writing, and the user has to start it again for another name.
    for (const study::StudyCase& c : cases_) {
        if (io::SameFile(path, c.file)) {
            warn(io::Format(u"„%1“ ist einer der verglichenen Fälle und wird nicht überschrieben.", name));
            return;
        }
    }
    // Calling an empty std::function throws, so it is tested first; while none is set, this check
    // is skipped.
    if (openCaseFile_ && io::SameFile(path, openCaseFile_())) {
        warn(
            io::Format(u"„%1“ ist der Fall, der in diesem Programm geöffnet ist, und wird nicht überschrieben.", name));
        return;
    }
    if (QString refusal; io::CaseLockedElsewhere(path, refusal)) {
        warn(refusal);
        return;
    }
    if (const std::optional<io::WriteError> failed = study::WriteStudyCase(path, *mean)) {
        warn(failed->message);
        return;
    }
    if (platform::ShowMessage(
            platform::MessageType::Confirmation,
            io::Format(u"Der Mittelwertfall ist unter „%1“ gespeichert.\n\nJetzt öffnen?",
                       io::EscapeControls(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()))),
            platform::ButtonsYesNo, {}, this) == platform::MessageButton::Yes) {
        // Closed first, so that whoever handles the signal opens the case after this window has
        // been told to go.
        close();
        emit openCaseRequested(path);
    }
}

} // namespace korva::library

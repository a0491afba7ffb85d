/*
 * Builds the new-case window and carries its entries into CaseData, the case that the presentation
 * then works on. FormShow prepares each showing: a new case gets blank fields, today's date and
 * the default lists, while ShowCase sets a flag that makes it show the current case read-only
 * instead. Edits stay in the grids until Starten, where PresentButtonClick checks both lists,
 * copies them and opens the presentation. Starting and saving both end a list at its first empty
 * row, through LeadingEntries. Names in CaseData count from 1, grid rows and string lists from 0.
 */
#include "setup/NewCaseForm.h"

#include "case/CaseState.h"
#include "case/DefaultLists.h"
#include "case/Text.h"
#include "io/CaseFile.h"
#include "io/FileAccess.h"
#include "io/Format.h"
#include "io/ListFile.h"
#include "platform/Dialogs.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "rating/PresentationForm.h"
#include "setup/CaseLists.h"
#include "setup/ListGrid.h"
#include "setup/ParticipantFields.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

namespace korva {

using cases::ToQ;
using cases::ToStd;

TNewCaseForm* NewCaseForm = nullptr;

namespace {

// The row count of both grids for a new case. LoadListInto passes it on as the limit for a list
// file, so it also decides how many entries can be loaded.
constexpr int GridRows = io::MaxListEntries;
constexpr int TextColumnWidth = 300;
constexpr int NameLength = io::MaxNameLength;
constexpr int DateLength = io::MaxDateLength;
constexpr int TopBarHeight = 49;
constexpr int DataBarHeight = 57;
constexpr int ScalePanelWidth = 401;
constexpr int ConceptPanelWidth = 340;

// A panel with a raised outer and a lowered inner bevel, one pixel each.
class BevelPanel : public QWidget {
public:
    BevelPanel(const QColor& colour, QWidget* parent) : QWidget(parent), colour_(colour) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor light(255, 255, 255);
        const QColor shadow(160, 160, 160);
        // drawLine includes both end points, so the last column and row are width - 1 and height -
        // 1; a line at width() would fall outside the panel.
        const int r = width() - 1;
        const int b = height() - 1;
        p.fillRect(rect(), colour_);
        // The bottom and right lines are drawn last and therefore own the corners they share with
        // the top and left ones. Swapping the order would change the colour of the bottom-left and
        // top-right pixels.
        auto frame = [&p, &light, &shadow](int l, int t, int rr, int bb, bool raised) {
            p.setPen(raised ? light : shadow);
            p.drawLine(l, t, rr, t);
            p.drawLine(l, t, l, bb);
            p.setPen(raised ? shadow : light);
            p.drawLine(l, bb, rr, bb);
            p.drawLine(rr, t, rr, bb);
        };
        frame(0, 0, r, b, true);
        frame(1, 1, r - 1, b - 1, false);
    }

private:
    QColor colour_;
};

// The button takes no keyboard focus when clicked. With `points` left at 0 it keeps the font it
// inherits from its parents.
QToolButton* MakeButton(QWidget* parent, const char* name, QRect place, int points = 0) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setGeometry(place);
    if (points > 0) {
        button->setFont(QFont(QStringLiteral("Tahoma"), points));
    }
    return button;
}

// The label has no text yet, so only its position is set here; FormCreate sizes it once the
// caption is known.
QLabel* MakeLabel(QWidget* parent, const char* name, QPoint place) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->move(place);
    return label;
}

// Where the parts of one of the two list panels go: the load button, the list's coloured caption, the save
// button, and the grid below them.
struct ListPanelPlan {
    const char* panel;
    const char* loadButton;
    QRect loadPlace;
    const char* caption;
    QPoint captionPlace;
    const char* captionColour; // as a style sheet's colour
    const char* saveButton;
    QRect savePlace;
    const char* grid;
    int gridRowHeight;
    int gridLeft;
};

// The pointers do not own anything: each widget belongs to its Qt parent, the panel to the form
// and the rest to the panel, and is deleted with it.
struct ListPanel {
    BevelPanel* panel = nullptr;
    QToolButton* loadButton = nullptr;
    QLabel* caption = nullptr;
    QToolButton* saveButton = nullptr;
    ListGrid* grid = nullptr;
};

ListPanel MakeListPanel(QWidget* parent, const QColor& face, const ListPanelPlan& plan, int gridRows) {
    ListPanel made;
    made.panel = new BevelPanel(face, parent);
    made.panel->setObjectName(QLatin1String(plan.panel));
    made.loadButton = MakeButton(made.panel, plan.loadButton, plan.loadPlace);
    made.caption = MakeLabel(made.panel, plan.caption, plan.captionPlace);
    made.caption->setFont(QFont(QStringLiteral("Tahoma"), 14));
    made.caption->setStyleSheet(QStringLiteral("color: ") + QLatin1String(plan.captionColour) + QLatin1Char(';'));
    made.saveButton = MakeButton(made.panel, plan.saveButton, plan.savePlace);
    made.grid = new ListGrid(gridRows, plan.gridRowHeight, made.panel);
    made.grid->setObjectName(QLatin1String(plan.grid));
    // QRect::bottom() is the last row inside the button, hence the + 1 before the gap of 10
    // pixels. A button at y 8 with height 35 has its bottom at 42, so the grid starts at 53.
    made.grid->move(plan.gridLeft, made.loadButton->geometry().bottom() + 1 + 10);
    return made;
}

// Entries of a list: its rows from the top down to the first empty one.
int LeadingEntries(const QStringList& rows) {
    int count = 0;
    while (count < rows.size() && !rows[count].isEmpty()) {
        ++count;
    }
    return count;
}

// Copies the rows into the names as far as the first empty row, which is stored as well (after a full
// list the entry after it is emptied), and sets the count.
template <typename Names> void TakeList(const QStringList& rows, Names& names, std::uint8_t& count) {
    // Bounded by the size of the names as well as by the rows, so a grid with more rows than names
    // cannot write past the end. The rows "A", "B", "", "D" give n = 2: names 1 and 2 are set,
    // name 3 is cleared and "D" is not taken.
    const int n = std::min(LeadingEntries(rows), static_cast<int>(Names::size()));
    for (int k = 1; k <= n; ++k) {
        names[k] = ToStd(io::BlankControls(rows[k - 1]));
    }
    // Skipped when the names are full, since there is then no entry n + 1 to clear. Names further
    // down may still hold texts of an earlier list; the count tells which ones are valid.
    if (n < static_cast<int>(Names::size())) {
        names[n + 1].clear();
    }
    count = static_cast<std::uint8_t>(n);
}

QString Quoted(const QString& text) {
    return io::Format(u"„%1“", io::EscapeControls(text));
}

} // namespace

const QStringList& TNewCaseForm::DefaultScales() {
    return cases::DefaultScaleList();
}

const QStringList& TNewCaseForm::DefaultConcepts() {
    return cases::DefaultConceptList();
}

TNewCaseForm::TNewCaseForm(QWidget* parent) : platform::Form(parent) {
    setObjectName(QStringLiteral("NewCaseForm"));
    // CustomizeWindowHint switches off Qt's default title bar buttons and WindowTitleHint brings
    // back just the title, so there is no close button to click.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(QFont(QStringLiteral("Tahoma"), 10));
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(grey);
    setAutoFillBackground(true);

    const QColor buttonFace = QGuiApplication::palette().color(QPalette::Button);
    Panel4 = new BevelPanel(QColor(0, 255, 255), this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    PresentButton = MakeButton(Panel4, "PresentButton", QRect(8, 7, 161, 35), 12);
    SpeedButton1 = MakeButton(Panel4, "SpeedButton1", QRect(320, 10, 71, 28), 12);
    NeuFallAbbrechen = MakeButton(Panel4, "NeuFallAbbrechen", QRect(393, 10, 120, 28), 12);

    Panel1 = new BevelPanel(buttonFace, this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label1 = MakeLabel(Panel1, "Label1", QPoint(12, 20));
    NameEdit = MakeParticipantEdit(Panel1, "NameEdit", QRect(144, 17, 209, 22), NameLength);
    NameEdit->setAlignment(Qt::AlignCenter);
    Gebdat = MakeLabel(Panel1, "Gebdat", QPoint(380, 20));
    gebdatEdit = MakeParticipantEdit(Panel1, "gebdatEdit", QRect(500, 17, 89, 22), DateLength);
    Label5 = MakeLabel(Panel1, "Label5", QPoint(647, 20));
    TestdatEdit = MakeParticipantEdit(Panel1, "TestdatEdit", QRect(732, 17, 89, 22), DateLength);

    // The plan is filled by position, so its values must follow the field order of ListPanelPlan.
    // Several neighbours share a type, and swapping two of those would still compile.
    const ListPanel scales =
        MakeListPanel(this, buttonFace,
                      {"Panel2", "skaLadenSB", QRect(8, 8, 113, 35), "Label2", QPoint(157, 13), "rgb(0, 0, 128)",
                       "skaSpeichernSB", QRect(249, 8, 142, 35), "SkalenGrid", 20, 4},
                      GridRows);
    Panel2 = scales.panel;
    skaLadenSB = scales.loadButton;
    Label2 = scales.caption;
    skaSpeichernSB = scales.saveButton;
    SkalenGrid = scales.grid;

    const ListPanel concepts =
        MakeListPanel(this, buttonFace,
                      {"Panel3", "loadBegButton", QRect(8, 8, 112, 35), "Label3", QPoint(125, 13), "rgb(0, 128, 0)",
                       "saveBegButton", QRect(203, 8, 129, 35), "begriffGrid", 24, 3},
                      GridRows);
    Panel3 = concepts.panel;
    loadBegButton = concepts.loadButton;
    Label3 = concepts.caption;
    saveBegButton = concepts.saveButton;
    begriffGrid = concepts.grid;
    // The concept list alone can be reordered by dragging; the scale list keeps the fixed rows its
    // constructor sets. SetCaseMode switches this again at every showing.
    begriffGrid->AllowRowMoving(true);

    connect(PresentButton, &QToolButton::clicked, this, &TNewCaseForm::PresentButtonClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TNewCaseForm::SpeedButton1Click);
    connect(NeuFallAbbrechen, &QToolButton::clicked, this, &TNewCaseForm::NeuFallAbbrechenClick);
    connect(skaLadenSB, &QToolButton::clicked, this, &TNewCaseForm::LoadSkaButtonClick);
    connect(skaSpeichernSB, &QToolButton::clicked, this, &TNewCaseForm::SaveSkaButtonClick);
    connect(loadBegButton, &QToolButton::clicked, this, &TNewCaseForm::LoadBegButtonClick);
    connect(saveBegButton, &QToolButton::clicked, this, &TNewCaseForm::SaveBegButtonClick);

    // Both calls need every widget in place: FormCreate writes the captions, and ArrangePanels
    // reads the grids and their panels without a null check.
    FormCreate();
    ArrangePanels();
}

void TNewCaseForm::FormCreate() {
    setWindowTitle(QStringLiteral("SD - Neuer Fall"));
    PresentButton->setText(QStringLiteral("Starten"));
    SpeedButton1->setText(QStringLiteral("Info"));
    NeuFallAbbrechen->setText(QStringLiteral("Abbrechen"));
    Label1->setText(QStringLiteral("Name"));
    Gebdat->setText(QStringLiteral("Geburtsdatum"));
    Label5->setText(QStringLiteral("Tesdatum"));
    skaLadenSB->setText(QStringLiteral("Skalen laden"));
    Label2->setText(QStringLiteral("Skalen"));
    skaSpeichernSB->setText(QStringLiteral("Skalen speichern"));
    loadBegButton->setText(QStringLiteral("Begriffe laden"));
    Label3->setText(QStringLiteral("Begriffe"));
    saveBegButton->setText(QStringLiteral("Begriffe speichern"));
    // A label outside a layout does not grow with its text, so each is resized after its caption
    // and font are set. Without this a longer caption would be cut off.
    for (QLabel* label : {Label1, Gebdat, Label5, Label2, Label3}) {
        label->adjustSize();
    }
}

// The panels follow the window's edges: the two bars across the top, the scale list on the left and
// the concept list on the right below them. Each grid ends at its panel's lower edge, so that its
// scroll bar reaches the last row on any screen.
void TNewCaseForm::ArrangePanels() {
    const int w = width();
    const int h = height();
    Panel4->setGeometry(0, 0, w, TopBarHeight);
    Panel1->setGeometry(0, TopBarHeight, w, DataBarHeight);
    const int top = TopBarHeight + DataBarHeight;
    // The two bars take 49 + 57 = 106 pixels, so a window 768 high leaves 662 for the lists. The
    // maximum with 0 keeps a very low window from giving a negative height.
    const int rest = std::max(0, h - top);
    Panel2->setGeometry(0, top, ScalePanelWidth, rest);
    Panel3->setGeometry(std::max(0, w - ConceptPanelWidth), top, ConceptPanelWidth, rest);
    for (ListGrid* grid : {SkalenGrid, begriffGrid}) {
        const QWidget* panel = grid->parentWidget();
        // Width for the numbers, the text column, the frame and a scroll bar, whether or not the
        // bar is visible. With a frame of 1 and a bar of 17 that is 30 + 300 + 2 + 17 = 349. The
        // scale panel has room for 401 - 4 - 2 = 395 and gives the full 349; the concept panel has
        // only 340 - 3 - 2 = 335, which becomes the grid's width.
        const int wanted = grid->verticalHeader()->width() + grid->columnWidth(0) + 2 * grid->frameWidth() +
                           grid->verticalScrollBar()->sizeHint().width();
        const int room = panel->width() - grid->x() - 2;
        grid->resize(std::min(wanted, room), std::max(0, panel->height() - grid->y() - 2));
    }
}

void TNewCaseForm::resizeEvent(QResizeEvent* event) {
    platform::Form::resizeEvent(event);
    ArrangePanels();
}

// FormShow reads the flag, so it must be set before the window opens. It is cleared afterwards so
// that the next plain ShowModal begins a new case again.
int TNewCaseForm::ShowCase() {
    showCase_ = true;
    const int result = ShowModal();
    showCase_ = false;
    return result;
}

// Sets both directions, because the same form serves new and current cases in turn: a showing for
// a new case must undo the locks of the one before. The save buttons and Starten are left alone,
// so the lists of a current case can still be saved and its presentation opened.
void TNewCaseForm::SetCaseMode(bool showCase) {
    // A case under way keeps its data and lists: its answers are stored by their places in them.
    for (QLineEdit* edit : {NameEdit, gebdatEdit, TestdatEdit}) {
        edit->setReadOnly(showCase);
    }
    SkalenGrid->SetEditable(!showCase);
    begriffGrid->SetEditable(!showCase);
    begriffGrid->AllowRowMoving(!showCase);
    skaLadenSB->setEnabled(!showCase);
    loadBegButton->setEnabled(!showCase);
}

void TNewCaseForm::FormShow() {
    ShowMaximisedState();
    SetCaseMode(showCase_);
    // Leaves before the defaults below are filled in, as these would overwrite the names and
    // counts of the current case.
    if (showCase_) {
        FillFromCase();
        return;
    }
    SetParticipantText(TestdatEdit, platform::TodayShortDate(), DateLength);
    // Blanked for each new case here rather than on every activation, which would wipe what the
    // examiner typed whenever a message box closes.
    SetParticipantText(NameEdit, QStringLiteral(" "), NameLength);
    SetParticipantText(gebdatEdit, QStringLiteral(" "), DateLength);
    // The column widths come before ArrangePanels, which computes the grid widths from them.
    SkalenGrid->setColumnWidth(0, TextColumnWidth);
    begriffGrid->setColumnWidth(0, TextColumnWidth);
    ArrangePanels();
    // Must precede the filling: SetTexts writes by place on screen, so rows dragged during the
    // last showing have to be back in order, or their numbers would stay mixed up beside the new
    // texts.
    SkalenGrid->ResetRows(GridRows);
    begriffGrid->ResetRows(GridRows);
    FillDefaultScales();
    // Proposed scales replace the defaults completely, since SetTexts blanks the rows they do not
    // reach. They are used once; the next new case starts from the defaults unless others are
    // proposed.
    if (!proposedScales_.isEmpty()) {
        SkalenGrid->SetTexts(proposedScales_);
        proposedScales_.clear();
    }
    FillDefaultConcepts();
    SkalenGrid->scrollToTop();
    begriffGrid->scrollToTop();
}

// Only the count goes into CaseData here; the scale names follow in TakeList when Starten is
// pressed, which also sets the count afresh from the rows.
void TNewCaseForm::FillDefaultScales() {
    SkalenGrid->SetTexts(DefaultScales());
    CaseData->ScaleCount = static_cast<std::uint8_t>(DefaultScales().size());
}

void TNewCaseForm::FillDefaultConcepts() {
    const QStringList& concepts = DefaultConcepts();
    begriffGrid->SetTexts(concepts);
    // The names are numbered from 1 and the list from 0, so concepts[0] becomes ConceptNames[1].
    for (int c = 1; c <= concepts.size(); ++c) {
        CaseData->ConceptNames[c] = ToStd(concepts[c - 1]);
    }
    CaseData->ConceptCount = static_cast<std::uint8_t>(concepts.size());
}

void TNewCaseForm::FillFromCase() {
    SetParticipantText(NameEdit, ToQ(CaseData->Name), NameLength);
    SetParticipantText(gebdatEdit, ToQ(CaseData->BirthDate), DateLength);
    SetParticipantText(TestdatEdit, ToQ(CaseData->TestDate), DateLength);
    // The counts come from the case data, so they are limited to the maximum before they index the
    // names.
    const int scales = std::min<int>(CaseData->ScaleCount, MaxScales);
    const int concepts = std::min<int>(CaseData->ConceptCount, MaxConcepts);
    QStringList scaleTexts;
    for (int s = 1; s <= scales; ++s) {
        scaleTexts << ToQ(CaseData->ScaleNames[s]);
    }
    QStringList conceptTexts;
    for (int c = 1; c <= concepts; ++c) {
        conceptTexts << ToQ(CaseData->ConceptNames[c]);
    }
    SkalenGrid->setColumnWidth(0, TextColumnWidth);
    begriffGrid->setColumnWidth(0, TextColumnWidth);
    ArrangePanels();
    // A case may hold more entries than a new-case grid has rows. The grid grows to fit, because
    // SetTexts drops what lies beyond the last row and the list would look shorter than it is.
    SkalenGrid->ResetRows(std::max(GridRows, scales));
    begriffGrid->ResetRows(std::max(GridRows, concepts));
    SkalenGrid->SetTexts(scaleTexts);
    begriffGrid->SetTexts(conceptTexts);
    SkalenGrid->scrollToTop();
    begriffGrid->scrollToTop();
}

void TNewCaseForm::PresentButtonClick() {
    // Lists and personal data are taken over only while CurConcept is 0. With any other value the
    // block is skipped and the presentation opens on the case as it stands, without the length
    // check.
    if (CaseData->CurConcept == 0) {
        const QStringList scales = SkalenGrid->Texts();
        const QStringList concepts = begriffGrid->Texts();
        // Checked before anything is written: a refusal leaves CaseData untouched and the window
        // open, with the entries still there to be completed.
        const QString refusal =
            ShortListMessage(LeadingEntries(scales), LeadingEntries(concepts),
                             QStringLiteral("Das Semantische Differential kann so nicht gestartet werden"));
        if (!refusal.isEmpty()) {
            platform::ShowMessage(platform::MessageType::Warning, refusal, platform::ButtonsOk, {}, this);
            return;
        }
        // A pasted control character would make the case file unreadable: it becomes a blank.
        CaseData->Name = ToStd(io::BlankControls(NameEdit->text()));
        CaseData->BirthDate = ToStd(io::BlankControls(gebdatEdit->text()));
        CaseData->TestDate = ToStd(io::BlankControls(TestdatEdit->text()));
        // Uses the same snapshots of the rows that passed the check above, so what was counted is
        // what gets stored.
        TakeList(scales, CaseData->ScaleNames, CaseData->ScaleCount);
        TakeList(concepts, CaseData->ConceptNames, CaseData->ConceptCount);
        // The answers to come are a new case's: corrections of an earlier one do not describe them.
        CaseData->Corrections.clear();
    }
    // Emitted after the lists and personal data are in CaseData and before the presentation opens,
    // so a directly connected receiver sees the complete case before the first answer.
    emit procedureStarting(*CaseData);
    if (PresentationForm != nullptr) {
        PresentationForm->ShowModal();
    }
    // CaseComplete is read only after the presentation has returned, and it decides between the
    // wordings for finished and broken off.
    platform::ShowMessage(platform::MessageType::Confirmation,
                          CaseComplete ? QStringLiteral("Sie haben das Semantische Differential beendet.")
                                       : QStringLiteral("Sie haben das Semantische Differential abgebrochen."),
                          platform::ButtonsOk, platform::Placement::Centred(), this);
    // The dialog ends as accepted in both cases, even after a presentation that was broken off;
    // the result code tells a caller only that Starten went through.
    done(QDialog::Accepted);
}

// The typed texts are dropped, as only Starten copies them. The default concept names and both
// counts that FormShow wrote into CaseData for a new case stay there.
void TNewCaseForm::NeuFallAbbrechenClick() {
    reject();
}

void TNewCaseForm::SpeedButton1Click() {
    // The sentence about the first empty row describes what LeadingEntries does and also appears
    // in ShortListMessage; a change to that rule has to reach all three.
    const QString text =
        QStringLiteral("Die Skalen können Sie ändern: Überschreiben Sie die vorgeschlagenen Skalen oder tragen Sie "
                       "eigene ein.\n\n"
                       "Jede Skala besteht aus ihren beiden Gegenpolen, verbunden durch einen Bindestrich „-“, "
                       "zum Beispiel:\n\n"
                       "ETWAS-GEGENTEIL\n\n"
                       "Jede Liste wird von oben bis zur ersten leeren Zeile gelesen.\n\n"
                       "Bei weiteren Fragen wenden Sie sich bitte an:\n") +
        SupportAddress();
    platform::ShowMessage(platform::MessageType::Information, text, platform::ButtonsOk, {}, this);
}

// A list file holds what Starten would take: the rows from the top down to the first empty one. Rows
// below it stay in the grid, and the examiner is told that they were left out.
void TNewCaseForm::SaveList(ListGrid* grid, const QString& filter, const QString& suffix, const QString& what) {
    const QStringList rows = grid->Texts();
    const int count = LeadingEntries(rows);
    const QStringList entries = rows.mid(0, count);
    // Counts the filled rows under the first gap: all rows, less the leading entries, less the
    // empty rows after them. For "A", "B", "", "D", "" that is 5 - 2 - 2 = 1. QString() matches
    // every empty text here, because Qt compares null and empty strings as equal.
    const qsizetype below = rows.size() - count - rows.mid(count).count(QString());
    const QString rule = QStringLiteral("Starten liest jede Liste nur bis zur ersten leeren Zeile");
    // Decided before the file dialog opens, so an empty list never replaces an existing file. If
    // texts stand further down, the message explains why they do not count instead of calling the
    // list empty.
    if (entries.isEmpty()) {
        const QString text =
            below == 0
                ? io::Format(u"Die %1liste ist leer; es gibt nichts zu speichern.", what)
                : io::Format(u"Zeile 1 der %1liste ist leer, und %2; es gibt also nichts zu speichern.", what, rule);
        platform::ShowMessage(platform::MessageType::Information, text, platform::ButtonsOk, {}, this);
        return;
    }
    const QString chosen = platform::GetSaveFileName(this, filter);
    if (chosen.isEmpty()) {
        return;
    }
    const QString path = io::WithDefaultSuffix(chosen, suffix);
    // On failure the method ends here, so the note below about rows left out appears only for a
    // list that was really written.
    if (const std::optional<io::WriteError> failed = io::SaveList(path, entries)) {
        platform::ShowMessage(platform::MessageType::Warning, failed->message, platform::ButtonsOk, {}, this);
        return;
    }
    // The first empty row has the number count + 1, since `count` rows are filled above it: with 2
    // entries saved, the gap is row 3.
    if (below > 0) {
        const QString left =
            below == 1
                ? io::Format(u"Der Eintrag unter der leeren Zeile %1 wurde nicht gespeichert, denn %2; er bleibt "
                             "in der Liste.",
                             count + 1, rule)
                : io::Format(u"Die %3 Einträge unter der leeren Zeile %1 wurden nicht gespeichert, denn %2; sie "
                             "bleiben in der Liste.",
                             count + 1, rule, below);
        platform::ShowMessage(platform::MessageType::Information,
                              io::Format(u"In %1 ist die %2liste bis Zeile %3 gespeichert, so wie Starten sie "
                                         "verwendet.\n",
                                         Quoted(QFileInfo(path).fileName()), what, count) +
                                  left,
                              platform::ButtonsOk, {}, this);
    }
}

void TNewCaseForm::LoadSkaButtonClick() {
    LoadListInto(*SkalenGrid, this, io::ScaleListFilter(), QStringLiteral("Skalen"));
}

void TNewCaseForm::SaveSkaButtonClick() {
    SaveList(SkalenGrid, io::ScaleListFilter(), QLatin1String(io::ScaleListSuffix), QStringLiteral("Skalen"));
}

void TNewCaseForm::LoadBegButtonClick() {
    // The word is joined directly to "liste" in the messages, so "Begriffs" gives "Begriffsliste";
    // the plain plural "Begriffe" would not fit.
    LoadListInto(*begriffGrid, this, io::ConceptListFilter(), QStringLiteral("Begriffs"));
}

void TNewCaseForm::SaveBegButtonClick() {
    SaveList(begriffGrid, io::ConceptListFilter(), QLatin1String(io::ConceptListSuffix), QStringLiteral("Begriffs"));
}

} // namespace korva

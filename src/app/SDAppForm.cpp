/*
 * Builds and runs the main window: a fixed command bar above, a status line below, and a free area
 * between them on which a click ends the program. Construction makes the components first and then
 * gives them texts, hints, the Datei menu's commands and the stored settings. A command from the
 * bar or the menu, Hilfe and Ende excepted, passes through RunCommand, whose commandStarting
 * signal lets start-up make the other windows before the handler uses them. Handlers do little
 * themselves: case work goes to the CaseFlow in flow_, and the result windows open once
 * ResultsReady is set. The taskbar is hidden at creation and comes back on closing or destruction.
 */
#include "app/SDAppForm.h"

#include "app/CaseFlow.h"
#include "app/CaseStoreDialog.h"
#include "app/CommandIcons.h"
#include "app/Hints.h"
#include "case/CaseState.h"
#include "io/Preferences.h"
#include "library/CaseLibraryForm.h"
#include "library/InvitationForm.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/Screen.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "store/CaseStore.h"
#include "views/DistanceForm.h"
#include "views/FAForm.h"
#include "views/antwForm.h"
#include "views/fasForm.h"
#include "views/profilForm.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QToolButton>

#include <algorithm>

namespace korva {

// Set by CreateMainWindow and deleted last in DestroyWindows, because it is the parent of nearly
// all the other windows.
TSDAppForm* SDAppForm = nullptr;

// In these filters captions and patterns alternate, separated by bars, so a new entry needs both
// halves.
const QString TSDAppForm::OpenDialogFilter =
    QStringLiteral("SD - Dateien (*.SED)|*.SED| SD - Skalen (*.SKA)|*.SKA|Alle Dateien(*.*)|*.*");
const QString TSDAppForm::SaveDialogFilter = QStringLiteral("Alle Dateien(*.*)|*.*");
const QString TSDAppForm::TableDialogFilter =
    QStringLiteral("Bewertungstabellen (*.CSV;*.TXT;*.TSV)|*.CSV;*.TXT;*.TSV|Alle Dateien(*.*)|*.*");
const QString TSDAppForm::ReportDialogFilter = QStringLiteral("PDF-Dateien (*.pdf)|*.pdf");
const QString TSDAppForm::NoResultsText =
    QStringLiteral("ES LIEGEN KEINE ERGEBNISSE VOR.\nSie müssen zuerst einen neuen SD-Fall anlegen");

namespace {

// BarHeight and StatusHeight are used by resizeEvent and FreeArea alike, so the area that reacts
// to clicks follows the layout. A button ends at 4 + 25 = 29, inside the bar's 33.
constexpr int BarHeight = 33;
constexpr int StatusHeight = 22;
constexpr int ButtonTop = 4;
constexpr int ButtonHeight = 25;
constexpr int NameLeft = 952; // the program's name in the bar

QFont CommandFont() {
    return QFont(QStringLiteral("Tahoma"), 10);
}

// The bar owns the button through Qt's parent relation. The caption comes later, in FormCreate.
QToolButton* MakeSpeedButton(QWidget* bar, int left, int width) {
    auto* b = new QToolButton(bar);
    b->setGeometry(left, ButtonTop, width, ButtonHeight);
    b->setFocusPolicy(Qt::NoFocus); // speed buttons take no keyboard focus
    b->setFont(CommandFont());
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QToolButton* MakeSpeedButton(QWidget* bar, int left, int width, const QString& icon) {
    QToolButton* b = MakeSpeedButton(bar, left, width);
    b->setIcon(CommandIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
}

} // namespace

// CreateComponents must run first: FormCreate writes into the components, and resizeEvent uses
// three of them without a null test.
TSDAppForm::TSDAppForm(QWidget* parent) : QWidget(parent), flow_(new CaseFlow(this)) {
    CreateComponents();
    FormCreate();
}

TSDAppForm::~TSDAppForm() {
    // The window may go without being closed (a failed start, a test): the taskbar comes back anyway.
    if (platform::TaskbarHidden()) {
        platform::ShowTaskbar();
    }
}

// The layout of the window: components with their places, sizes and fonts.
void TSDAppForm::CreateComponents() {
    QPalette pal = palette();
    // The free area takes the button colour, so it matches the bar; autoFillBackground makes Qt
    // paint it.
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    setAutoFillBackground(true);
    setFont(CommandFont());

    SpeedPanel = new QFrame(this);
    SpeedPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    SpeedPanel->setAttribute(Qt::WA_NoMousePropagation); // a click on the bar is not a click on the window

    // Left edge and width are fixed, so a wider button means moving its right-hand neighbours:
    // this one ends at 4 + 148 = 152 and the next begins at 156. The last, Datei, ends at 800 + 84
    // = 884, before the name at 952.
    NeuFallButton = MakeSpeedButton(SpeedPanel, 4, 148);
    OpenButton = MakeSpeedButton(SpeedPanel, 156, 86, QStringLiteral("open"));
    SDPButton = MakeSpeedButton(SpeedPanel, 245, 63, QStringLiteral("profile"));
    antwSB = MakeSpeedButton(SpeedPanel, 311, 91, QStringLiteral("answers"));
    FaAnalButton = MakeSpeedButton(SpeedPanel, 404, 102, QStringLiteral("tables"));
    FASButton = MakeSpeedButton(SpeedPanel, 512, 111, QStringLiteral("chart"));

    helpBBtn = new QPushButton(SpeedPanel);
    helpBBtn->setGeometry(629, ButtonTop, 70, ButtonHeight);
    helpBBtn->setFont(CommandFont());
    helpBBtn->setAutoDefault(false);

    ExitBtn = MakeSpeedButton(SpeedPanel, 706, 84, QStringLiteral("exit"));
    // The places up to Ende are taken and the program's name keeps its place at 952: the file commands
    // share one button in the room between, apart from Ende so that a slip of the hand does not end
    // the program. Its menu holds as many commands as there will be, on the smallest screen too.
    FileButton = MakeSpeedButton(SpeedPanel, 800, 84, QStringLiteral("file"));
    FileMenu = new QMenu(FileButton);
    FileMenu->setFont(CommandFont());
    FileButton->setMenu(FileMenu);
    FileButton->setPopupMode(QToolButton::InstantPopup);
    // Added while the menu is empty, as a fixed mark: AddFileCommand inserts above it later, while
    // the settings appended from here on stay below.
    settingsSeparator_ = FileMenu->addSeparator();
    NamesAction = new QAction(this);
    NamesAction->setCheckable(true);
    FileMenu->addAction(NamesAction);
    StoreMenu = FileMenu->addMenu(QString());
    StoreMenu->setFont(CommandFont());
    // An action group is exclusive by default: checking one choice unchecks the other, and a click
    // on the checked one leaves it checked.
    auto* storeChoices = new QActionGroup(this);
    FolderStoreAction = storeChoices->addAction(QString());
    DatabaseStoreAction = storeChoices->addAction(QString());
    for (QAction* choice : {FolderStoreAction, DatabaseStoreAction}) {
        choice->setCheckable(true);
        StoreMenu->addAction(choice);
    }

    Label1 = new QLabel(SpeedPanel);
    Label1->setFont(QFont(QStringLiteral("Tahoma"), 14, QFont::Bold));
    QPalette blue = Label1->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label1->setPalette(blue);
    // Placed without measuring its text: the first measurement loads the font, which the first picture
    // does anyway; at the top of a box down to the bar's edge it shows where a box of its own size would.
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    StatusBar = new QLabel(this);
    StatusBar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StatusBar->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StatusBar->setIndent(4);
    StatusBar->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    QPalette black = StatusBar->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    StatusBar->setPalette(black);
    StatusBar->setAttribute(Qt::WA_NoMousePropagation);

    for (QToolButton* b :
         {NeuFallButton, OpenButton, SDPButton, antwSB, FaAnalButton, FASButton, ExitBtn, FileButton}) {
        QPalette p = b->palette();
        p.setColor(QPalette::ButtonText, Qt::black);
        b->setPalette(p);
    }

    // These go through ConnectCommand because their handlers may need windows that do not exist
    // before the first command.
    ConnectCommand(NeuFallButton, &TSDAppForm::NewItemClick);
    ConnectCommand(OpenButton, &TSDAppForm::OpenItemClick);
    ConnectCommand(SDPButton, &TSDAppForm::SDPButtonClick);
    ConnectCommand(antwSB, &TSDAppForm::antwSBClick);
    ConnectCommand(FaAnalButton, &TSDAppForm::FaAnalButtonClick);
    ConnectCommand(FASButton, &TSDAppForm::FASButtonClick);
    // Hilfe and Ende need no other window: they do not make them.
    connect(helpBBtn, &QAbstractButton::clicked, this, &TSDAppForm::helpBBtnClick);
    connect(ExitBtn, &QAbstractButton::clicked, this, &TSDAppForm::ExitItemClick);
}

// Start-up connects commandStarting to CreateOtherWindows. The connection is direct, so the
// windows are made before emit returns and the handler finds their global pointers set; on later
// commands CreateOtherWindows returns at once.
void TSDAppForm::RunCommand(void (TSDAppForm::*handler)()) {
    emit commandStarting();
    (this->*handler)();
}

void TSDAppForm::ConnectCommand(QAbstractButton* button, void (TSDAppForm::*handler)()) {
    // With `this` as context object, Qt drops the connection when the window is destroyed.
    connect(button, &QAbstractButton::clicked, this, [this, handler] { RunCommand(handler); });
}

// The menu shows the commands in the order of these calls, as each is inserted directly above the
// separator. The Datei button's hint is rebuilt from the whole list on each call, so it is
// complete after the last one.
QAction* TSDAppForm::AddFileCommand(const QString& caption, const QString& hint, const QKeySequence& keys,
                                    const QIcon& icon, void (TSDAppForm::*handler)()) {
    auto* action = new QAction(icon, caption, this);
    // A standard key such as QKeySequence::Save becomes the platform's first binding for it, so
    // the shortcut may differ between systems.
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setToolTip(HintTooltip(hint));
    action->setStatusTip(HintStatus(hint));
    connect(action, &QAction::triggered, this, [this, handler] { RunCommand(handler); });
    addAction(action); // the shortcut works while the menu is closed
    FileMenu->insertAction(settingsSeparator_, action);
    fileCommands_ << caption + QStringLiteral(": ") + keys.toString(QKeySequence::NativeText);
    SetHint(FileButton, QStringLiteral("Datei|") + fileCommands_.join(QStringLiteral(" · ")));
    return action;
}

void TSDAppForm::FormCreate() {
    TaskbarFound = platform::HideTaskbar();

    // Set before the window is first shown, because changing the flags of a visible widget hides
    // it. Without a frame there is no title bar to close it by, hence Ende and the click on the
    // free area.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setGeometry(0, 0, platform::ScreenWidth(), platform::ScreenHeight());

    Label1->setText(QStringLiteral("KORVA_2"));
    NeuFallButton->setText(QStringLiteral("NEUER FALL"));
    helpBBtn->setText(QStringLiteral("Hilfe"));
    ExitBtn->setText(QStringLiteral("Ende"));
    antwSB->setText(QStringLiteral("Antworten"));
    FaAnalButton->setText(QStringLiteral("F-ANALYSE"));
    FASButton->setText(QStringLiteral("F-SCORE"));
    OpenButton->setText(QStringLiteral("Fall öffnen"));
    SDPButton->setText(QStringLiteral("Profil"));
    FileButton->setText(QStringLiteral("Datei"));
    SetHint(NeuFallButton, QStringLiteral("Neuen Fall anlegen"));
    SetHint(antwSB, QStringLiteral("Probandenantworten"));
    SetHint(FaAnalButton, QStringLiteral("Faktorenanalyse"));
    SetHint(FASButton, QStringLiteral("Faktorenskore"));
    SetHint(ExitBtn, QStringLiteral("Beenden|"));
    SetHint(OpenButton, QStringLiteral("Gespeicherten Fall öffnen"));
    SetHint(SDPButton, QStringLiteral("Profildarstellung"));
    // Takes caption and hint from OpenButton, so it must come after both have been set above.
    OpenAction = AddFileCommand(OpenButton->text(), HintOf(OpenButton), QKeySequence::Open,
                                CommandIcon(QStringLiteral("open")), &TSDAppForm::OpenItemClick);
    TableAction = AddFileCommand(
        QStringLiteral("Tabelle öffnen"), QStringLiteral("Bewertungstabelle (CSV) als Fall öffnen und auswerten"),
        QKeySequence(Qt::CTRL | Qt::Key_T), CommandIcon(QStringLiteral("table")), &TSDAppForm::TableItemClick);
    SaveAction =
        AddFileCommand(QStringLiteral("Fall speichern"), QStringLiteral("Fall unter einem gewählten Namen speichern"),
                       QKeySequence::Save, CommandIcon(QStringLiteral("save")), &TSDAppForm::SaveItemClick);
    ReportAction = AddFileCommand(
        QStringLiteral("Bericht (PDF)"), QStringLiteral("Bericht des Falls mit allen Ergebnissen als PDF speichern"),
        QKeySequence::Print, CommandIcon(QStringLiteral("report")), &TSDAppForm::ReportItemClick);
    // A result command beyond the bar's places: beside the report, the other command that needs results.
    DistancesAction = AddFileCommand(
        QStringLiteral("Distanzen"), QStringLiteral("Abstände der Begriffe und ihre Gruppen"),
        QKeySequence(Qt::CTRL | Qt::Key_D), CommandIcon(QStringLiteral("distances")), &TSDAppForm::DistancesItemClick);
    CasesAction = AddFileCommand(
        QStringLiteral("Fälle"), QStringLiteral("Die Fälle eines Ordners zeigen, öffnen, vergleichen und löschen"),
        QKeySequence(Qt::CTRL | Qt::Key_L), CommandIcon(QStringLiteral("cases")), &TSDAppForm::CasesItemClick);
    InvitationsAction = AddFileCommand(
        QStringLiteral("Einladungen"),
        QStringLiteral("Einladungen anlegen, im Browser zu antworten, und den Ordner der Fälle im Netzwerk anbieten"),
        QKeySequence(Qt::CTRL | Qt::Key_E), CommandIcon(QStringLiteral("invite")), &TSDAppForm::InvitationsItemClick);
    NamesAction->setText(QStringLiteral("Namen in Dateinamen"));
    const QString namesHint = QStringLiteral("Neue Fälle mit dem Namen der Person im Dateinamen speichern, nicht "
                                             "unter Datum, Uhrzeit und Fallkürzel");
    NamesAction->setToolTip(HintTooltip(namesHint));
    NamesAction->setStatusTip(HintStatus(namesHint));
    // Checked before toggled is connected, so that loading the setting does not write it straight
    // back.
    NamesAction->setChecked(io::NamesInFileNames());
    connect(NamesAction, &QAction::toggled, this, [](bool on) { io::SetNamesInFileNames(on); });
    StoreMenu->setTitle(QStringLiteral("Fallablage"));
    const QString storeHint = QStringLiteral("Wo neue und fortgesetzte Fälle, die Fälle und die Einladungen liegen: "
                                             "im Ordner der Fälle dieses Computers oder in einer Datenbank");
    // In the parent menu a submenu is represented by its menuAction, so the hint has to be set
    // there.
    StoreMenu->menuAction()->setToolTip(HintTooltip(storeHint));
    StoreMenu->menuAction()->setStatusTip(HintStatus(storeHint));
    FolderStoreAction->setText(QStringLiteral("Ordner"));
    DatabaseStoreAction->setText(QStringLiteral("Datenbank …"));
    ShowStoreChoice();
    // Connected to triggered, not toggled: setChecked in ShowStoreChoice emits no triggered, so
    // showing the setting does not run the command again.
    connect(FolderStoreAction, &QAction::triggered, this, [this] { RunCommand(&TSDAppForm::FolderStoreClick); });
    connect(DatabaseStoreAction, &QAction::triggered, this, [this] { RunCommand(&TSDAppForm::DatabaseStoreClick); });

    hintWatcher_ = new HintWatcher([this](const QString& hint) { ShowHint(hint); }, this);
    // A filter on the application sees the events of the other windows too, not just those of this
    // one.
    qApp->installEventFilter(hintWatcher_);

    setWindowTitle(QStringLiteral("KORVA_2"));
}

void TSDAppForm::FormActivate() {
    platform::TakeForeground(this);
}

void TSDAppForm::FormClose() {
    platform::ShowTaskbar();
}

bool TSDAppForm::event(QEvent* e) {
    // The commands of the Datei menu tell their status text this way while the pointer rests on them.
    if (e->type() == QEvent::StatusTip) {
        // Qt passes a status tip up through the parents until one takes it; returning true ends
        // that here. An empty tip clears the line.
        StatusBar->setText(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    if (e->type() == QEvent::WindowActivate) {
        // Qt's own handling of the activation finishes before the window is brought to the
        // foreground.
        const bool result = QWidget::event(e);
        FormActivate();
        return result;
    }
    return QWidget::event(e);
}

// Ende arrives here as well, through close(). MayReplaceCase is then called a second time, and it
// and TellWhatWaits run after ReleaseCaseState.
void TSDAppForm::closeEvent(QCloseEvent* e) {
    // Closed by the window manager (Alt+F4, its close button): the same question as Ende.
    if (!flow_->MayReplaceCase()) {
        // Ignoring the event keeps the window open, and the return before FormClose keeps the
        // taskbar hidden.
        e->ignore();
        return;
    }
    flow_->TellWhatWaits();
    FormClose();
    e->accept();
}

void TSDAppForm::resizeEvent(QResizeEvent* e) {
    SpeedPanel->setGeometry(0, 0, width(), BarHeight);
    // The name's box runs to the right edge: 1920 - 952 = 968 wide. In a window narrower than 952
    // the difference is negative and max makes it 0.
    Label1->setGeometry(NameLeft, ButtonTop, std::max(0, width() - NameLeft), BarHeight - ButtonTop);
    StatusBar->setGeometry(0, height() - StatusHeight, width(), StatusHeight);
    QWidget::resizeEvent(e);
}

QRect TSDAppForm::FreeArea() const {
    // In a window 1080 high this starts at 33 and is 1080 - 33 - 22 = 1025 high, ending at 1058,
    // where the status line begins.
    return QRect(0, BarHeight, width(), height() - BarHeight - StatusHeight);
}

// A click is a press and a release of the left button, both on the free area.
void TSDAppForm::mousePressEvent(QMouseEvent* e) {
    // Each press sets the flag anew, so pressing another button while the left one is held cancels
    // the click.
    pressedOnFreeArea_ = e->button() == Qt::LeftButton && FreeArea().contains(e->position().toPoint());
    QWidget::mousePressEvent(e);
}

void TSDAppForm::mouseReleaseEvent(QMouseEvent* e) {
    // The place is tested again because Qt sends the release to the widget that took the press,
    // even when the pointer has moved onto the bar: such a drag does not end the program.
    const bool click =
        pressedOnFreeArea_ && e->button() == Qt::LeftButton && FreeArea().contains(e->position().toPoint());
    // Cleared before ExitItemClick, which can return with the window still open; the next click
    // then needs a press of its own.
    pressedOnFreeArea_ = false;
    if (click) {
        ExitItemClick();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

void TSDAppForm::ShowHint(const QString& hint) {
    StatusBar->setText(HintStatus(hint));
}

void TSDAppForm::ShowNoResults() {
    platform::ShowMessage(platform::MessageType::Information, NoResultsText, platform::ButtonsOk, {}, this);
}

// Results are tested first, so without them the message appears whether or not the window exists.
// With results but a null window nothing happens. Callers read the global pointer inside their
// handler, after commandStarting has had it filled.
void TSDAppForm::ShowResultWindow(platform::Form* window) {
    if (!ResultsReady) {
        ShowNoResults();
        return;
    }
    if (window != nullptr) {
        window->ShowModal();
    }
}

void TSDAppForm::antwSBClick() {
    ShowResultWindow(antwForm);
}

void TSDAppForm::FaAnalButtonClick() {
    ShowResultWindow(FAForm);
}

void TSDAppForm::FASButtonClick() {
    ShowResultWindow(fasForm);
}

void TSDAppForm::SDPButtonClick() {
    ShowResultWindow(profilForm);
}

void TSDAppForm::OpenItemClick() {
    const QString path = platform::GetOpenFileName(this, OpenDialogFilter, {}, QStringLiteral("Fall öffnen"));
    // An empty path ends the command and leaves the case in memory as it is.
    if (!path.isEmpty()) {
        OpenCaseFile(path);
    }
}

// Start-up also calls this for a case file named on the command line. No commandStarting is
// emitted on that way, so the caller there runs CreateOtherWindows first.
void TSDAppForm::OpenCaseFile(const QString& path) {
    flow_->OpenCaseFile(path);
}

void TSDAppForm::TableItemClick() {
    const QString path = platform::GetOpenFileName(this, TableDialogFilter, {}, QStringLiteral("Tabelle öffnen"));
    if (!path.isEmpty()) {
        flow_->OpenTable(path);
    }
}

void TSDAppForm::SaveItemClick() {
    flow_->SaveCaseAs(SaveDialogFilter);
}

void TSDAppForm::ReportItemClick() {
    // Tested before the flow gets the file filter, so nobody is asked for a file name when there
    // is nothing to report.
    if (!ResultsReady) {
        ShowNoResults();
        return;
    }
    flow_->WriteReport(ReportDialogFilter);
}

void TSDAppForm::DistancesItemClick() {
    ShowResultWindow(distanceForm);
}

// Does not ask for ResultsReady, unlike the result windows: the library can be opened before any
// case has been analysed.
void TSDAppForm::CasesItemClick() {
    if (caseLibraryForm != nullptr) {
        caseLibraryForm->ShowModal();
    }
}

void TSDAppForm::InvitationsItemClick() {
    if (invitationForm != nullptr) {
        invitationForm->ShowModal();
    }
}

void TSDAppForm::helpBBtnClick() {
    platform::ShowMessage(platform::MessageType::Information, SupportAddress(), platform::ButtonsOk,
                          platform::Placement::Centred(), this);
}

void TSDAppForm::ExitItemClick() {
    // Answers that could not be saved are not given up without a question.
    if (!flow_->MayReplaceCase()) {
        return;
    }
    // Released only after the question is passed, so a refusal leaves the case intact. RunWindows
    // calls the release again after the event loop, so it has to bear being called twice.
    cases::ReleaseCaseState();
    close();
}

// The stored setting decides, not the last click: an empty database URI means the folder, any
// other value the database.
void TSDAppForm::ShowStoreChoice() {
    const bool database = !io::CaseDatabase().isEmpty();
    FolderStoreAction->setChecked(!database);
    DatabaseStoreAction->setChecked(database);
}

void TSDAppForm::FolderStoreClick() {
    // Choosing the folder while it is already in use switches nothing; the check marks are still
    // refreshed below.
    if (!io::CaseDatabase().isEmpty()) {
        io::SetCaseDatabase({});
        flow_->UseCaseStore({}, nullptr);
    }
    ShowStoreChoice();
}

void TSDAppForm::DatabaseStoreClick() {
    CaseStoreDialog dialog(this);
    const QString current = io::CaseDatabase();
    // Proposes the URI in use or, when cases go to the folder, the last one used, so switching
    // back needs no retyping.
    const QString uri = dialog.Ask(current.isEmpty() ? io::LastCaseDatabase() : current);
    if (!uri.isEmpty()) {
        io::SetCaseDatabase(uri);
        // The store is taken from the dialog here because the dialog is a local object and ends
        // with this function.
        flow_->UseCaseStore(uri, dialog.TakeStore());
    }
    // The click has already checked Datenbank by itself; after a cancelled dialog this moves the
    // mark back to the choice still in force.
    ShowStoreChoice();
}

void TSDAppForm::NewItemClick() {
    flow_->NewCase();
}

void TSDAppForm::PresentUndAuswert() {
    flow_->PresentUndAuswert();
}

} // namespace korva

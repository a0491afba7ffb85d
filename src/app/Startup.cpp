#include "app/Startup.h"

#include "app/CaseFlow.h"
#include "app/SDAppForm.h"
#include "case/CaseSession.h"
#include "case/CaseState.h"
#include "io/FileAccess.h"
#include "library/CaseLibraryForm.h"
#include "library/ComparisonForm.h"
#include "library/InvitationForm.h"
#include "platform/Fonts.h"
#include "platform/Screen.h"
#include "platform/Translations.h"
#include "rating/PresentationForm.h"
#include "setup/NewCaseForm.h"
#include "setup/TableCaseForm.h"
#include "views/DistanceForm.h"
#include "views/FAForm.h"
#include "views/antwForm.h"
#include "views/fasForm.h"
#include "views/profilForm.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace korva {

namespace {

const char* const NoDisplayText =
    "korva: Keine grafische Anzeige gefunden (weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt).\n"
    "       Die Fenster brauchen eine grafische Sitzung, z. B. 'xvfb-run -a korva'.\n"
    "       Ohne Anzeige arbeitet nur der Kommandozeilenmodus: 'korva --help'.\n"
    "korva: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
    "       The windows need a graphical session, e.g. 'xvfb-run -a korva'.\n"
    "       Without a display only the command-line mode works: 'korva --help'.\n";

// Qt ends the process when the display named cannot be reached; say what happened in plain words.
void OnStartMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr,
                     "korva: Die grafische Anzeige ist nicht erreichbar / the display cannot be reached.\n"
                     "       %s\n"
                     "       Ohne Anzeige / without a display: 'korva --help'.\n",
                     message.toLocal8Bit().constData());
        std::fflush(stderr);
        std::_Exit(1);
    }
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

bool DisplayNamed() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

QString CaseFileArgument(const QStringList& arguments) {
    if (arguments.size() == 1 && arguments.front().endsWith(QStringLiteral(".sed"), Qt::CaseInsensitive)) {
        return arguments.front();
    }
    return {};
}

void CreateMainWindow() {
    SDAppForm = new TSDAppForm();
}

void CreateOtherWindows() {
    if (NewCaseForm != nullptr) {
        return;
    }
    // The other windows belong to the main window, so that they stay in front of it even where no
    // window manager keeps the stacking order.
    NewCaseForm = new TNewCaseForm(SDAppForm);
    TableCaseForm = new TTableCaseForm(SDAppForm);
    PresentationForm = new TPresentationForm(SDAppForm);
    FAForm = new TFAForm(SDAppForm);
    fasForm = new TfasForm(SDAppForm);
    profilForm = new TprofilForm(SDAppForm);
    antwForm = new TantwForm(SDAppForm);
    distanceForm = new DistanceForm(SDAppForm);
    caseLibraryForm = new library::CaseLibraryForm(SDAppForm);
    comparisonForm = new library::ComparisonForm(caseLibraryForm); // opened from the library, in front of it
    invitationForm = new library::InvitationForm(SDAppForm);
    SDAppForm->Flow().ConnectNewCaseForm(*NewCaseForm);
    SDAppForm->Flow().ConnectRatingDisplay(*PresentationForm);
    SDAppForm->Flow().ConnectAnswersTable(*antwForm);
    SDAppForm->Flow().ConnectFactorSpaceChart(*fasForm);
    SDAppForm->Flow().ConnectCaseLibrary(*caseLibraryForm, *comparisonForm);
    SDAppForm->Flow().ConnectInvitations(*invitationForm);
}

void CreateWindows() {
    CreateMainWindow();
    CreateOtherWindows();
}

void ShowMainWindow() {
    // Where no window manager runs, the state alone would leave the window at its own size.
    SDAppForm->setGeometry(0, 0, platform::ScreenWidth(), platform::ScreenHeight());
    SDAppForm->setWindowState(SDAppForm->windowState() | Qt::WindowMaximized);
    SDAppForm->show();
    // Without a window manager nothing else makes it the active window (tooltips show only there).
    SDAppForm->activateWindow();
}

void DestroyWindows() {
    delete invitationForm; // stops serving, if it does
    invitationForm = nullptr;
    delete comparisonForm;
    comparisonForm = nullptr;
    delete caseLibraryForm;
    caseLibraryForm = nullptr;
    delete distanceForm;
    distanceForm = nullptr;
    delete antwForm;
    antwForm = nullptr;
    delete profilForm;
    profilForm = nullptr;
    delete fasForm;
    fasForm = nullptr;
    delete FAForm;
    FAForm = nullptr;
    delete PresentationForm;
    PresentationForm = nullptr;
    delete TableCaseForm;
    TableCaseForm = nullptr;
    delete NewCaseForm;
    NewCaseForm = nullptr;
    delete SDAppForm;
    SDAppForm = nullptr;
}

void StartWindows(const QString& caseFile) {
    platform::InstallGermanTranslations();
    cases::CreateCaseState();
    // The other windows are made when the first command may need them: together they take longer
    // to make than the main window, and megabytes that a run which only opens results never uses.
    CreateMainWindow();
    QObject::connect(SDAppForm, &TSDAppForm::commandStarting, SDAppForm, &CreateOtherWindows);
    ShowMainWindow();
    // Answers a run before this one left for the database go out now (nothing to do with the folder).
    QTimer::singleShot(0, SDAppForm, [] { SDAppForm->Flow().SendWaitingCases(); });
    if (!caseFile.isEmpty()) {
        QTimer::singleShot(0, SDAppForm, [caseFile] {
            CreateOtherWindows();
            SDAppForm->OpenCaseFile(caseFile);
        });
    }
}

int RunWindows(int argc, char** argv) {
    bool platformArgument = false;
    for (int i = 1; i < argc; ++i) {
        platformArgument = platformArgument || qstrcmp(argv[i], "-platform") == 0;
    }
    if (!DisplayNamed() && !platformArgument) {
        std::fputs(NoDisplayText, stderr);
        return 1;
    }

    platform::FontConfigPreload fontConfig;
    const QtMessageHandler previous = qInstallMessageHandler(OnStartMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    // Names the data folder, where the cases are saved, whatever the executable is called.
    QApplication::setApplicationName(QStringLiteral("korva"));

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    const QString caseFile = CaseFileArgument(arguments);
    if (caseFile.isEmpty() && !arguments.isEmpty()) {
        std::fprintf(stderr, "korva: Argument nicht verstanden / argument not understood: %s\n",
                     io::EscapeControls(arguments.join(QLatin1Char(' '))).toLocal8Bit().constData());
        return 1;
    }

    fontConfig.Wait();
    platform::RegisterFonts();
    StartWindows(caseFile);
    const int result = QApplication::exec();

    DestroyWindows();
    cases::ReleaseCaseState(); // already done by the exit command unless the window closed another way
    cases::ResetCaseSession(); // gives up the lock of the case's file
    return result;
}

} // namespace korva

#include "cli/ReportCommand.h"

#include "analysis/Fanal.h"
#include "cli/AnalyseCommand.h"
#include "cli/CaseInput.h"
#include "cli/CommandOptions.h"
#include "io/AtomicWrite.h"
#include "io/Preferences.h"
#include "platform/Fonts.h"
#include "report/CaseReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace korva::cli {

namespace {

const char* const Usage = "Aufruf: korva report FALL.sed [-o BERICHT.pdf]\n";

} // namespace

std::string ReportHelp() {
    return std::string(Usage) +
           "\n"
           "Liest einen vollständigen Fall, wertet ihn aus und schreibt seinen Bericht als PDF: Name, Geburts-\n"
           "und Testdatum, Eigenwerte, Ladungen und h^2 mit der Grafik der Eigenwerte, die Korrelationsmatrix,\n"
           "die Grafik des Faktorenraums mit den Faktorenwerten der Begriffe, das Profil, die Antworten und\n"
           "die Mittelwerte und Standardabweichungen der Skalen.\n"
           "Braucht keine grafische Anzeige.\n"
           "\n"
           "Argumente:\n"
           "  FALL.sed              ein Fall, wie ihn „Fall speichern“ schreibt; alle Antworten gegeben.\n"
           "\n"
           "Optionen:\n"
           "  -o, --output DATEI    Name des Berichts; ohne die Option der Name des Falls mit .pdf; „-“ oder\n"
           "                        /dev/stdout schreibt das PDF auf stdout. Die Falldatei selbst, Ordner,\n"
           "                        Geräte, FIFOs und Sockets werden nicht ersetzt.\n"
           "  -h, --help            Zeigt diese Hilfe.\n"
           "\n"
           "Exit-Status:\n"
           "  0  der Bericht ist geschrieben\n"
           "  1  kein Bericht: der Fall lässt sich nicht lesen, ist unvollständig oder nicht auswertbar,\n"
           "     oder die Datei lässt sich nicht schreiben (Meldung auf stderr)\n"
           "  2  die Matrix der Daten ist singulär: der Bericht ist ohne Faktorenraum und Faktorenwerte\n"
           "     geschrieben, Meldung auf stderr\n";
}

int RunReport(const QStringList& arguments, Output& out, Output& err) {
    static const FileCommand command{"report",
                                     "FALL",
                                     "„korva report --help“ zeigt den Aufruf.\n",
                                     "Es fehlt der Fall. ",
                                     "Nur einen Fall angeben. ",
                                     Usage,
                                     ReportHelp};
    QCommandLineParser parser;
    const QCommandLineOption outputOption = OutputOption();
    parser.addOption(outputOption);
    int exitStatus = ExitComplete;
    const std::optional<QString> file = ParseFileCommand(parser, command, arguments, out, err, exitStatus);
    if (!file) {
        return exitStatus;
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        err += "korva report: Der Bericht braucht eine grafische Anwendung (QGuiApplication).\n";
        return ExitFailure;
    }
    platform::RegisterFonts();

    const QString& caseFile = *file;
    QString pdfPath = parser.value(outputOption);
    if (pdfPath.isEmpty()) {
        const QFileInfo info(caseFile);
        pdfPath = info.dir().filePath(info.completeBaseName() + QStringLiteral(".pdf"));
    }

    auto record = std::make_unique<responce>();
    QStringList warnings;
    if (const std::optional<io::ReadError> failed = ReadCompleteCase(caseFile, *record, warnings)) {
        err += "korva: " + failed->message.toStdString() + '\n';
        return ExitFailure;
    }
    AddWarnings(caseFile, warnings, err);

    const auto result = std::make_unique<const Fanal::AnalysisResult>(Fanal::Analyse(*record));
    const JudgedAnalysis judged = JudgeAnalysis(caseFile, *result);
    if (judged.outcome == AnalysisOutcome::Refused) {
        err += judged.reason + '\n';
        return judged.exitStatus;
    }
    report::ReportOptions options;
    options.comparedConcepts = io::ComparedConcepts(); // the pair the examiner's windows compare
    QByteArray pdf;
    if (const std::optional<io::WriteError> failed = report::RenderCaseReport(*record, *result, options, pdf)) {
        err += "korva: " + failed->message.toStdString() + '\n';
        return ExitFailure;
    }
    if (const std::optional<io::WriteError> failed = WriteCommandOutput(pdfPath, pdf, {caseFile}, out, err)) {
        err += "korva: " + Shown(pdfPath) +
               ": Der Bericht lässt sich nicht schreiben: " + failed->reason.toStdString() + '\n';
        return ExitFailure;
    }
    if (!io::IsStandardOutputName(pdfPath)) { // on standard output the PDF stands alone
        out += "Bericht geschrieben: " + Shown(pdfPath) + '\n';
    }
    if (judged.outcome == AnalysisOutcome::NoFactorScores) {
        err += judged.reason + " Der Bericht ist ohne Faktorenraum und Faktorenwerte geschrieben.\n";
    }
    return judged.exitStatus;
}

namespace {

// A graphical application wants a private runtime folder and says so on stderr without one, as under
// root, cron or CI, where XDG_RUNTIME_DIR is not set. A successful report prints nothing there: the
// command makes itself such a folder (mode 0700), removed again when the program ends.
void ProvideRuntimeFolder() {
#ifdef Q_OS_UNIX
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        return;
    }
    static QTemporaryDir runtime(QDir::tempPath() + QStringLiteral("/korva-runtime-XXXXXX"));
    // The umask may take even the owner's rights (umask 777); the folder must be the owner's to use,
    // and to remove again at the end.
    if (runtime.isValid() && QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                       QFileDevice::ExeOwner)) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
#endif
}

} // namespace

namespace {

// `korva compare ... -o REPORT.pdf` writes the comparison report.
bool WritesComparisonReport(int argc, char** argv) {
    if (argc < 2 || qstrcmp(argv[1], "compare") != 0) {
        return false;
    }
    for (int i = 2; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--") {
            return false;
        }
        // -o FILE, -oFILE, --output FILE, --output=FILE, and --o, which the parser takes as well.
        if (argument.startsWith("-o") || argument.startsWith("--o")) {
            return true;
        }
    }
    return false;
}

// Qt ends the program (abort) when it cannot load its platform plugin; for the offscreen plugin, which
// comes with Qt itself, that happens when memory runs out. The command ends as any other then.
QtMessageHandler qtHandler = nullptr;
void FatalWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        if (qtHandler) {
            qtHandler(type, context, text);
        }
        return;
    }
    std::fputs("korva: Qt kann seine Grafikausgabe „offscreen“ für den Bericht nicht laden (meist reicht der "
               "Arbeitsspeicher nicht aus). Es ist nichts geschrieben.\n",
               stderr);
    std::fflush(stderr);
    std::_Exit(ExitFailure);
}

} // namespace

std::unique_ptr<QCoreApplication> CreateCommandApplication(int& argc, char** argv) {
    if ((argc >= 2 && qstrcmp(argv[1], "report") == 0) || WritesComparisonReport(argc, argv)) {
        // Nothing is shown, so no display is needed, whatever platform the environment names (xcb
        // without DISPLAY would abort). A configured offscreen platform (a screen's size) is kept.
        if (!qgetenv("QT_QPA_PLATFORM").startsWith("offscreen")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        ProvideRuntimeFolder();
        qtHandler = qInstallMessageHandler(FatalWhileStarting);
        auto application = std::make_unique<QGuiApplication>(argc, argv);
        qInstallMessageHandler(qtHandler);
        // The fonts the windows' reports are drawn in, so that a report written here is the same PDF.
        platform::RegisterFonts();
        return application;
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace korva::cli

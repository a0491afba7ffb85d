#include "cli/Cli.h"

#include "cli/AnalyseCommand.h"
#include "cli/CommandOptions.h"
#include "cli/CompareCommand.h"
#include "cli/ExportCommand.h"
#include "cli/ImportCommand.h"
#include "cli/InviteCommand.h"
#include "cli/MeanCommand.h"
#include "cli/ReportCommand.h"
#include "cli/ServeCommand.h"
#include "cli/StoreCommand.h"
#include "io/FileAccess.h"
#include "io/TextDecoding.h"
#include "platform/Translations.h"

#include <QCoreApplication>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <new>
#include <string_view>

namespace korva::cli {

namespace {

struct Command {
    const char* name;
    const char* synopsis;
    const char* summary;
    int (*run)(const QStringList& arguments, Output& out, Output& err);
};

// Further commands go here.
constexpr Command Commands[] = {
    {"analyse", "analyse DATEI [--json]", "Faktorenanalyse einer Bewertungstabelle (CSV) oder eines Falls (*.sed)",
     RunAnalyse},
    {"export", "export FALL.sed [-o DATEI]", "Antworten eines Falls als Bewertungstabelle (CSV)", RunExport},
    {"export", "export --long FALL_ODER_ORDNER... [-o DATEI]", "Alle Antworten mehrerer Fälle als eine Tabelle (CSV)",
     RunExport},
    {"import", "import TABELLE.csv -o FALL.sed [--name NAME] [--birth-date DATUM] [--test-date DATUM]",
     "Bewertungstabelle als abgeschlossener Fall (Falldatei)", RunImport},
    {"report", "report FALL.sed [-o DATEI]", "Bericht eines Falls als PDF", RunReport},
    {"compare", "compare FALL.sed FALL.sed... [--json] [-o DATEI]",
     "Vergleich von Fällen: Mittelwerte, Streuungen, Abstände", RunCompare},
    {"mean", "mean FALL.sed FALL.sed... -o DATEI", "Mittelwertfall mehrerer Fälle als Falldatei", RunMean},
    {"invite", "invite ORDNER_ODER_DATENBANK [--count N] [--base-url URL] ...",
     "Einladungen, im Browser zu antworten: ein Link je Zeile", RunInvite},
    {"serve", "serve ORDNER_ODER_DATENBANK [--listen RECHNER:PORT] [--tls-cert DATEI --tls-key DATEI]",
     "Nimmt die Antworten der Eingeladenen im Browser an", RunServe},
    {"store", "store copy VON NACH", "Alle Fälle von einer Ablage in eine andere (Ordner, Datenbank)", RunStore},
};

std::string Help() {
    std::string text = "Aufruf: korva [BEFEHL ...]\n"
                       "\n"
                       "Semantisches Differential. Ohne Befehl startet korva die Fenster; mit einem Befehl arbeitet\n"
                       "es ohne Fenster und ohne Bildschirm.\n"
                       "\n"
                       "Befehle:\n";
    for (const Command& command : Commands) {
        std::string synopsis = command.synopsis;
        if (synopsis.size() > 26) { // the summary goes below a long synopsis, in its column
            synopsis += '\n' + std::string(28, ' ');
        }
        synopsis.resize(std::max<std::size_t>(synopsis.size(), 26), ' ');
        text += "  " + synopsis + "  " + command.summary + '\n';
    }
    text += "\n"
            "Optionen:\n"
            "  -h, --help                  Zeigt diese Hilfe; „korva BEFEHL --help“ zeigt die eines Befehls.\n"
            "  -v, --version               Zeigt die Version.\n";
    return text;
}

bool EndsWithCaseFileSuffix(std::string_view argument) {
    if (argument.size() < 4) {
        return false;
    }
    std::string suffix(argument.substr(argument.size() - 4));
    for (char& ch : suffix) {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return suffix == ".sed";
}

// A standard stream that is closed when the program starts would be taken by the next file opened,
// which would then receive what was meant for the stream. Each closed one is held by /dev/null
// instead, and a command that prints into a closed stdout fails as its write would have.
bool HoldClosedStream(int fd) {
#ifdef Q_OS_UNIX
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
        return false;
    }
    const int held = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (held >= 0 && held != fd) {
        ::dup2(held, fd);
        ::close(held);
    }
    return true;
#else
    Q_UNUSED(fd);
    return false;
#endif
}

// Arguments are decoded as UTF-8; a name in another encoding would reach the command as another name
// (a file that "does not exist"), so it is named for what it is.
bool ArgumentsAreUtf8(int argc, char** argv, Output& err) {
    bool ok = true;
#ifdef Q_OS_UNIX
    for (int i = 1; i < argc; ++i) {
        if (!io::IsValidUtf8(QByteArrayView(argv[i]))) {
            err += "korva: Das Argument „" + io::EscapeBytes(QByteArrayView(argv[i])).toStdString() +
                   "“ ist kein gültiges UTF-8. Korva nimmt Namen von Dateien und Personen als UTF-8; eine Datei "
                   "mit einem solchen Namen benennen Sie bitte um.\n";
            ok = false;
        }
    }
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    Q_UNUSED(err);
#endif
    return ok;
}

int ExecuteCommand(const QStringList& arguments, Output& out, Output& err) {
    if (arguments.isEmpty()) {
        err += Help();
        return ExitFailure;
    }
    const QString& first = arguments.first();
    if (first == QLatin1String("-h") || first == QLatin1String("--help") || first == QLatin1String("-?")) {
        out += Help();
        return ExitComplete;
    }
    if (first == QLatin1String("-v") || first == QLatin1String("--version")) {
        out += std::string("korva ") + KORVA_VERSION + '\n';
        return ExitComplete;
    }
    for (const Command& command : Commands) {
        if (first == QLatin1String(command.name)) {
            return command.run(arguments.mid(1), out, err);
        }
    }
    err += "korva: Unbekannter Befehl „" + Shown(first) + "“. „korva --help“ zeigt die Befehle.\n";
    return ExitFailure;
}

} // namespace

bool IsCommandLine(int argc, char** argv) {
    if (argc < 2) {
        return false;
    }
    if (argc == 2 && EndsWithCaseFileSuffix(argv[1])) {
        return false;
    }
    return true;
}

int Execute(const QStringList& arguments, Output& out, Output& err) {
    try {
        return ExecuteCommand(arguments, out, err);
    } catch (const std::bad_alloc&) {
        // Whatever the command had begun to write into a file was left beside it and removed.
        err += "korva: Der Arbeitsspeicher reicht für diesen Befehl nicht aus. Es ist nichts geschrieben.\n";
        return ExitFailure;
    }
}

int Execute(const QStringList& arguments, std::string& out, std::string& err) {
    Output collectedOut;
    Output collectedErr;
    const int status = Execute(arguments, collectedOut, collectedErr);
    out = collectedOut.Text();
    err = collectedErr.Text();
    return status;
}

int Run(int argc, char** argv) {
    HoldClosedStream(0);
    const bool stdoutClosed = HoldClosedStream(1);
    HoldClosedStream(2);
    Output out(1, stdoutClosed);
    Output err(2);
    if (!ArgumentsAreUtf8(argc, argv, err)) {
        err.Flush();
        return ExitFailure;
    }
    int status = ExitFailure;
    {
        const std::unique_ptr<QCoreApplication> app = CreateCommandApplication(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("korva"));
        QCoreApplication::setApplicationVersion(QStringLiteral(KORVA_VERSION));
        // Texts of Qt's that reach a message (a file's error) are German as well.
        platform::InstallGermanTranslations();
        status = Execute(QCoreApplication::arguments().mid(1), out, err);
    }
    // Success only once the whole output has arrived: a full disk behind "> file", /dev/full or a
    // closed stdout is a failure like any other write.
    if (!out.Close() && status != ExitFailure) { // a command that failed has said why already
        err += "korva: Die Ausgabe lässt sich nicht vollständig schreiben: " + out.FailureReason().toStdString() + '\n';
        status = ExitFailure;
    }
    err.Flush();
    return status;
}

} // namespace korva::cli

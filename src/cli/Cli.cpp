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
#include "cli/Terminal.h"
#include "platform/Translations.h"

#include <QCoreApplication>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string_view>

namespace korva::cli {

namespace {

struct Command {
    const char* name;
    const char* synopsis;
    const char* summary;
    int (*run)(const QStringList& arguments, std::string& out, std::string& err);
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

void Write(std::FILE* stream, const std::string& text) {
    if (!text.empty()) {
        std::fwrite(text.data(), 1, text.size(), stream);
        std::fflush(stream);
    }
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

int Execute(const QStringList& arguments, std::string& out, std::string& err) {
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

int Run(int argc, char** argv) {
    const std::unique_ptr<QCoreApplication> app = CreateCommandApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korva"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVA_VERSION));
    // Texts of Qt's that reach a message (a file's error) are German as well.
    platform::InstallGermanTranslations();
    std::string out;
    std::string err;
    StreamOutput(true); // a long table goes out as it is written
    const int status = Execute(QCoreApplication::arguments().mid(1), out, err);
    Write(stdout, out);
    Write(stderr, err);
    return status;
}

} // namespace korva::cli

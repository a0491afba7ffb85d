#include "cli/AnalyseCommand.h"

#include "analysis/Fanal.h"
#include "cli/AnalysisText.h"
#include "cli/CaseInput.h"
#include "io/AnalysisJson.h"

#include <QCommandLineParser>

#include <memory>

namespace korva::cli {

namespace {

std::string Utf8(const QString& text) {
    return text.toStdString();
}

} // namespace

std::string AnalyseHelp() {
    return "Aufruf: korva analyse DATEI [--json]\n"
           "\n"
           "Liest eine Bewertungstabelle oder eine Falldatei und gibt die Faktorenanalyse aus: Eigenwerte,\n"
           "Ladungen und h^2 der fünf Faktoren, die Korrelationen der Skalen, Mittelwerte und\n"
           "Standardabweichungen der Skalen und die Faktorenwerte der Begriffe auf den ersten drei Faktoren.\n"
           "\n"
           "Argumente:\n"
           "  DATEI        Bewertungstabelle (CSV, UTF-8): die erste Zeile eine beliebige Zelle und die Skalen,\n"
           "               jede weitere Zeile ein Begriff und je Skala eine ganze Zahl von 0 bis 100; Felder\n"
           "               getrennt durch Komma, Semikolon oder Tabulator. Höchstens 40 Skalen und 40 Begriffe.\n"
           "               Oder eine Falldatei (*.sed) eines abgeschlossenen Falls; ein unterbrochener Fall\n"
           "               wird abgewiesen.\n"
           "\n"
           "Optionen:\n"
           "  --json       Gibt ein JSON-Objekt statt Tabellen aus.\n"
           "  -h, --help   Zeigt diese Hilfe.\n"
           "\n"
           "Exit-Status:\n"
           "  0  vollständige Ergebnisse\n"
           "  1  die Datei lässt sich nicht auswerten (Meldung auf stderr, nichts auf stdout)\n"
           "  2  die Matrix der Daten ist singulär: Ergebnisse ohne Faktorenwerte, Meldung auf stderr\n";
}

int RunAnalyse(const QStringList& arguments, std::string& out, std::string& err) {
    QCommandLineParser parser;
    const QCommandLineOption jsonOption(QStringLiteral("json"));
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(jsonOption);
    parser.addOption(helpOption);
    parser.addPositionalArgument(QStringLiteral("DATEI"), QString());

    if (!parser.parse(QStringList{QStringLiteral("korva analyse")} + arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        const QString what =
            unknown.isEmpty() ? parser.errorText() : QStringLiteral("unbekannte Option „%1“").arg(unknown.first());
        err += "korva analyse: " + Utf8(what) + ". „korva analyse --help“ zeigt den Aufruf.\n";
        return ExitFailure;
    }
    if (parser.isSet(helpOption)) {
        out += AnalyseHelp();
        return ExitComplete;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        err += files.isEmpty() ? "korva analyse: Es fehlt die Datei. Aufruf: korva analyse DATEI [--json]\n"
                               : "korva analyse: Nur eine Datei angeben. Aufruf: korva analyse DATEI [--json]\n";
        return ExitFailure;
    }

    const QString& file = files.first();
    auto record = std::make_unique<responce>();
    QString error;
    if (!ReadRatingsInput(file, *record, error)) {
        err += "korva: " + Utf8(error) + '\n';
        return ExitFailure;
    }

    Fanal::CreateState();
    const bool success = Fanal::RunAnalysis(*record);
    const Fanal::AnalysisStatus status = Fanal::LastStatus();
    const bool inversionFailed = status == Fanal::AnalysisStatus::Singular || status == Fanal::AnalysisStatus::Overflow;
    if (!success && !inversionFailed) {
        err += "korva: " + Utf8(file) + ": " + Fanal::StatusMessage(status) + '\n';
        return ExitFailure;
    }

    out += parser.isSet(jsonOption) ? AnalysisJson(*record, success) : AnalysisText(*record, success);
    if (!success) {
        err += "korva: " + Utf8(file) + ": " + Fanal::StatusMessage(status) + '\n';
        return ExitNoFactorScores;
    }
    return ExitComplete;
}

} // namespace korva::cli

/*
 * Runs the factor analysis on one input file and turns its result into text, messages and an exit
 * status. RunAnalyse parses the arguments, reads the ratings, analyses them and writes tables or
 * JSON. AnalyseRead does the analysis step alone for a record that has already been read. Both get
 * their verdict from JudgeAnalysis, so the same failure is worded alike in either. Results are
 * appended to out, messages to err.
 */
#include "cli/AnalyseCommand.h"

#include "analysis/AnalysedSolution.h"
#include "cli/AnalysisText.h"
#include "cli/CaseInput.h"
#include "cli/CommandOptions.h"
#include "io/AnalysisJson.h"

#include <memory>
#include <optional>

namespace korva::cli {

JudgedAnalysis JudgeAnalysis(const QString& file, const Fanal::AnalysisResult& result) {
    // The default value already means Complete, exit status 0 and an empty reason.
    if (result.Successful()) {
        return {};
    }
    const std::string reason = "korva: " + Shown(file) + ": " + Fanal::StatusMessage(result.status);
    // Reached only after a failure: complete factors mean that just the scores are lacking, so the
    // rest can still be printed. Without them the result is refused as a whole.
    if (result.FactorsComplete()) {
        return {AnalysisOutcome::NoFactorScores, ExitNoFactorScores, reason};
    }
    return {AnalysisOutcome::Refused, ExitFailure, reason};
}

// Overwrites whatever result held before. The line break is added here because the reason comes
// without one.
AnalysisOutcome AnalyseRead(const QString& file, const responce& record, Fanal::AnalysisResult& result, Output& err) {
    result = Fanal::Analyse(record);
    const JudgedAnalysis judged = JudgeAnalysis(file, result);
    if (!judged.reason.empty()) {
        err += judged.reason + '\n';
    }
    return judged.outcome;
}

// The exit statuses in this text repeat the values of ExitComplete, ExitFailure and
// ExitNoFactorScores, so a change to those constants has to be made here too. RunAnalyse hands
// this function to the argument parsing through its FileCommand.
std::string AnalyseHelp() {
    return "Aufruf: korva analyse DATEI [--json]\n"
           "\n"
           "Liest eine Bewertungstabelle oder eine Falldatei und gibt die Faktorenanalyse aus: Eigenwerte,\n"
           "Ladungen und h^2 der fünf Faktoren, die Korrelationen der Skalen, Mittelwerte und\n"
           "Standardabweichungen der Skalen und die Faktorenwerte der Begriffe auf den ersten drei Faktoren.\n"
           "\n"
           "Argumente:\n"
           "  DATEI        Bewertungstabelle (CSV): die erste Zeile eine beliebige Zelle und die Skalen, jede\n"
           "               weitere Zeile ein Begriff und je Skala eine ganze Zahl von 0 bis 100; Felder getrennt\n"
           "               durch Komma, Semikolon oder Tabulator; UTF-8, UTF-16 mit Byte-Order-Mark oder\n"
           "               Windows-1252. Höchstens 40 Skalen und 40 Begriffe.\n"
           "               Oder eine Falldatei (*.sed) eines abgeschlossenen Falls; ein unterbrochener Fall\n"
           "               wird abgewiesen.\n"
           "\n"
           "Optionen:\n"
           "  --json       Gibt ein JSON-Objekt statt Tabellen aus.\n"
           "  -h, --help   Zeigt diese Hilfe.\n"
           "\n"
           "Hinweise zur Faktorenlösung (weniger als sechs Begriffe oder fünf Skalen, h^2 über 1, ein\n"
           "Eigenwert größer als der davor) stehen auf stderr und im JSON unter \"warnings\"; sie ändern\n"
           "weder die Zahlen noch den Exit-Status.\n"
           "\n"
           "Exit-Status:\n"
           "  0  vollständige Ergebnisse\n"
           "  1  die Datei lässt sich nicht auswerten (Meldung auf stderr, nichts auf stdout)\n"
           "  2  die Matrix der Daten ist singulär: Ergebnisse ohne Faktorenwerte, Meldung auf stderr\n";
}

int RunAnalyse(const QStringList& arguments, Output& out, Output& err) {
    static const FileCommand command{"analyse",
                                     "DATEI",
                                     "„korva analyse --help“ zeigt den Aufruf.\n",
                                     "Es fehlt die Datei. ",
                                     "Nur eine Datei angeben. ",
                                     "Aufruf: korva analyse DATEI [--json]\n",
                                     AnalyseHelp};
    // Declared here because it is asked again for --json once the analysis is done.
    QCommandLineParser parser;
    const QCommandLineOption jsonOption(QStringLiteral("json"));
    parser.addOption(jsonOption);
    int exitStatus = ExitComplete;
    const std::optional<QString> input = ParseFileCommand(parser, command, arguments, out, err, exitStatus);
    // No file name means the run ends here, with the status held in exitStatus. It starts as
    // ExitComplete, which stands unless the parsing changes it.
    if (!input) {
        return exitStatus;
    }

    const QString& file = *input;
    auto record = std::make_unique<responce>();
    QStringList warnings;
    // A read error ends the run before anything is written to out, and warnings collected up to
    // then are not reported.
    if (const std::optional<io::ReadError> failed = ReadRatingsInput(file, *record, warnings)) {
        err += "korva: " + failed->message.toStdString() + '\n';
        return ExitFailure;
    }
    // Reported before the analysis, so they appear even when the analysis is refused afterwards.
    AddWarnings(file, warnings, err);

    const auto result = std::make_unique<const Fanal::AnalysisResult>(Fanal::Analyse(*record));
    // Judged directly instead of through AnalyseRead, which returns the outcome but not the exit
    // status needed at the end.
    const JudgedAnalysis judged = JudgeAnalysis(file, *result);
    if (!judged.reason.empty()) {
        err += judged.reason + '\n';
    }
    // NoFactorScores passes this test: a singular matrix puts its reason on err, still prints the
    // remaining results and returns 2. A refused analysis leaves out untouched and returns 1.
    if (judged.outcome != AnalysisOutcome::Refused) {
        // Hints, not failures: the exit status stays.
        for (const SolutionWarning& w : Fanal::AnalysedSolutionWarnings(*record, *result)) {
            err += "korva: " + Shown(file) + ": Hinweis (" + SolutionWarningName(w.code) +
                   "): " + Shown(QString::fromStdString(w.message)) + '\n';
        }
        out += parser.isSet(jsonOption) ? io::AnalysisJson(*record, *result) : AnalysisText(*record, *result);
    }
    return judged.exitStatus;
}

} // namespace korva::cli

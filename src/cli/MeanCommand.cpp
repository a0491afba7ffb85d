/*
 * Builds the mean case in two passes over the same cases and writes it out. The first pass finds
 * what the cases have in common, the second adds up their answers, and the StreamedMean object
 * carries the state from one to the other. Its calls therefore have a fixed order: Match for each
 * case, Matched, Add for each case, then Mean. The finished case is turned into JSON in memory
 * before the target is touched.
 */
#include "cli/MeanCommand.h"

#include "cli/AnalyseCommand.h"
#include "cli/CaseFiles.h"
#include "cli/CommandOptions.h"
#include "io/AtomicWrite.h"
#include "study/MeanCase.h"

#include <QDate>

#include <memory>
#include <optional>

namespace korva::cli {

namespace {

const char* const Usage = "Aufruf: korva mean FALL.sed FALL.sed... -o MITTELWERT.sed\n";

} // namespace

std::string MeanHelp() {
    return std::string(Usage) +
           "\n"
           "Schreibt den Mittelwertfall abgeschlossener Fälle mit denselben Skalen: ein abgeschlossener Fall\n"
           "mit den Skalen und den Begriffen, die in allen Fällen vorkommen; jede Antwort ist der Mittelwert\n"
           "der Antworten der Fälle, auf eine ganze Zahl gerundet (genau halbe zur geraden Zahl). Er heißt\n"
           "„Mittelwert aus N Fällen“, hat kein Geburtsdatum und das heutige Datum als Testdatum.\n"
           "„korva analyse“ und „korva report“ nehmen ihn wie jeden Fall.\n"
           "\n"
           "Argumente:\n"
           "  FALL.sed              zwei oder mehr Falldateien wie bei „korva compare“; ein Ordner steht für\n"
           "                        seine Falldateien (*.sed), eine Datenbank (postgresql://…) für alle ihre\n"
           "                        Fälle.\n"
           "\n"
           "Optionen:\n"
           "  -o, --output DATEI    Name des Mittelwertfalls (ersetzt eine vorhandene Datei erst, wenn alles\n"
           "                        geschrieben ist); „-“ oder /dev/stdout schreibt ihn auf stdout. Die Fälle\n"
           "                        selbst, Ordner, Geräte, FIFOs und Sockets werden nicht ersetzt.\n"
           "  -h, --help            Zeigt diese Hilfe.\n"
           "\n"
           "Exit-Status:\n"
           "  0  der Mittelwertfall ist geschrieben\n"
           "  1  nichts geschrieben: weniger als zwei Fälle, ein Fall lässt sich nicht lesen oder ist nicht\n"
           "     abgeschlossen, die Skalen weichen ab, kein Begriff kommt in allen Fällen vor, oder die Datei\n"
           "     lässt sich nicht schreiben (Meldung auf stderr)\n";
}

int RunMean(const QStringList& arguments, Output& out, Output& err) {
    static const FileCommand command{
        "mean", "FALL", "„korva mean --help“ zeigt den Aufruf.\n", "Es fehlen die Fälle. ", "", Usage, MeanHelp};
    QCommandLineParser parser;
    const QCommandLineOption outputOption = OutputOption();
    parser.addOption(outputOption);
    int exitStatus = ExitComplete;
    const std::optional<QStringList> given = ParseFilesCommand(parser, command, arguments, out, err, exitStatus);
    if (!given) {
        return exitStatus;
    }
    const QString target = parser.value(outputOption);
    // Covers a missing -o as well as an empty name: unlike the table export, this command has no
    // default target.
    if (target.isEmpty()) {
        err += std::string("korva mean: Es fehlt der Name des Mittelwertfalls (-o MITTELWERT.sed). ") + Usage;
        return ExitFailure;
    }
    // Twice through the cases, one at a time: a database's cases are never all in memory at once.
    QStringList files;
    GivenCases cases;
    study::StreamedMean streamed;
    bool read = cases.Open(*given, files, err);
    // Visit stands before `&& read`, so it runs even after Open failed, and the earlier failure is
    // still kept.
    read = cases.Visit([&streamed](const study::StudyCase& c) { streamed.Match(c); }, err) && read;
    if (!read) {
        return ExitFailure;
    }
    QString error;
    const auto mean = std::make_unique<responce>();
    // The short circuit keeps the order: no answer is added unless the cases match, and no mean is
    // taken unless the second pass got through every case. By the rounding the help describes,
    // answers 4 and 5 (mean 4.5) become 4, while 5 and 6 (mean 5.5) become 6.
    if (!streamed.Matched(error) || !cases.Visit([&streamed](const study::StudyCase& c) { streamed.Add(c); }, err) ||
        !streamed.Mean(*mean, QDate::currentDate(), error)) {
        // Matched and Mean explain a refusal in `error`, but Visit reports to `err` itself. An
        // empty text therefore means that the second pass failed and has had its say.
        if (!error.isEmpty()) {
            err += "korva mean: " + error.toStdString() + '\n';
        }
        return ExitFailure;
    }
    // A reference obtained from `streamed`, which has to stay alive until the note below is made.
    const study::CaseMatch& match = streamed.Found();
    // `files` names the case files that were read, so that a target among them is refused instead
    // of replaced.
    if (const std::optional<io::WriteError> failed =
            WriteCommandOutput(target, study::CaseJson(*mean), files, out, err)) {
        err += "korva: " + Shown(target) +
               ": Der Mittelwertfall lässt sich nicht schreiben: " + failed->reason.toStdString() + '\n';
        return ExitFailure;
    }
    if (!io::IsStandardOutputName(target)) { // on standard output the case stands alone
        out += "Mittelwertfall geschrieben: " + Shown(target) + '\n';
    }
    // What was left out is only a remark: it goes to stderr, where it cannot mix with a case
    // written to standard output, and the exit status stays 0.
    const std::string note = LeftOutLine(match);
    err += note.empty() ? note : "korva mean: " + note;
    return ExitComplete;
}

} // namespace korva::cli

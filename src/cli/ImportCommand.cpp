/*
 * Turns a ratings table into a complete case file. One record passes through all the steps: the
 * table is read into it, analysed as a check, completed with the details of the person and written
 * as JSON. The order matters, since every refusal has to come before the write, so that a refused
 * table leaves no case behind. Remarks about the limits of the form follow the write and do not
 * change the exit status.
 */
#include "cli/ImportCommand.h"

#include "cli/AnalyseCommand.h"
#include "cli/CaseInput.h"
#include "cli/CommandOptions.h"
#include "io/AtomicWrite.h"
#include "io/CaseFile.h"
#include "io/CsvRatings.h"
#include "io/TableCase.h"
#include "platform/Screen.h"

#include <QDate>

#include <memory>
#include <optional>

namespace korva::cli {

namespace {

const char* const Usage =
    "Aufruf: korva import TABELLE.csv -o FALL.sed [--name NAME] [--birth-date DATUM] [--test-date DATUM]\n";

} // namespace

// The text opens with the same Usage that RunImport shows when -o is missing, so a new option has
// to be added both there and in the list below.
std::string ImportHelp() {
    return std::string(Usage) +
           "\n"
           "Schreibt eine Bewertungstabelle als abgeschlossenen Fall: ihre Skalen, ihre Begriffe und jede\n"
           "Antwort, dazu die Angaben zur Person. „korva analyse FALL.sed“ gibt dann genau aus, was\n"
           "„korva analyse TABELLE.csv“ ausgibt, und die Fenster öffnen den Fall mit „Fall öffnen“. In den\n"
           "Fenstern macht „Tabelle öffnen“ im Menü „Datei“ dasselbe in einem Schritt.\n"
           "\n"
           "Argumente:\n"
           "  TABELLE.csv             Bewertungstabelle wie bei „korva analyse“ (UTF-8, UTF-16 mit\n"
           "                          Byte-Order-Mark oder Windows-1252). Eine Tabelle, die „korva analyse“\n"
           "                          abweist, wird mit derselben Meldung abgewiesen.\n"
           "\n"
           "Optionen:\n"
           "  -o, --output DATEI      Name der Falldatei (ersetzt eine vorhandene Datei erst, wenn alles\n"
           "                          geschrieben ist); „-“ oder /dev/stdout schreibt den Fall auf stdout. Die\n"
           "                          Tabelle selbst, Ordner, Geräte, FIFOs und Sockets werden nicht ersetzt.\n"
           "  --name NAME             Name der Person; ohne diese Option der Dateiname der Tabelle ohne Endung.\n"
           "  --birth-date DATUM      Geburtsdatum; ohne diese Option leer.\n"
           "  --test-date DATUM       Testdatum; ohne diese Option das heutige Datum (TT.MM.JJJJ).\n"
           "  -h, --help              Zeigt diese Hilfe.\n"
           "\n"
           "Wie im Formular „SD - Neuer Fall“ hat ein Name höchstens 40 Zeichen und ein Datum höchstens 10;\n"
           "längere Angaben und Tabellen mit mehr als 30 Skalen oder Begriffen werden übernommen, mit einem\n"
           "Hinweis auf stderr.\n"
           "\n"
           "Exit-Status:\n"
           "  0  der Fall ist geschrieben (ist die Matrix der Daten singulär, steht das auf stderr)\n"
           "  1  nichts geschrieben: die Tabelle lässt sich nicht lesen oder nicht auswerten, sie ist eine\n"
           "     Falldatei, -o fehlt, oder die Datei lässt sich nicht schreiben (Meldung auf stderr)\n";
}

int RunImport(const QStringList& arguments, Output& out, Output& err) {
    static const FileCommand command{"import",
                                     "TABELLE",
                                     "„korva import --help“ zeigt den Aufruf.\n",
                                     "Es fehlt die Tabelle. ",
                                     "Nur eine Tabelle angeben. ",
                                     Usage,
                                     ImportHelp};
    QCommandLineParser parser;
    const QCommandLineOption outputOption = OutputOption();
    const QCommandLineOption nameOption(QStringLiteral("name"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption birthOption(QStringLiteral("birth-date"), QString(), QStringLiteral("DATUM"));
    const QCommandLineOption testOption(QStringLiteral("test-date"), QString(), QStringLiteral("DATUM"));
    parser.addOptions({outputOption, nameOption, birthOption, testOption});
    int exitStatus = ExitComplete;
    // An empty result ends the run, with the status that ParseFileCommand left in exitStatus.
    const std::optional<QString> input = ParseFileCommand(parser, command, arguments, out, err, exitStatus);
    if (!input) {
        return exitStatus;
    }
    const QString& file = *input;
    // An option that was not given yields an empty string, so this one test catches both a missing
    // -o and an empty name. Unlike the export, the import does not fall back to stdout; that takes
    // an explicit “-”.
    const QString target = parser.value(outputOption);
    if (target.isEmpty()) {
        err += std::string("korva import: Es fehlt der Name der Falldatei (-o FALL.sed). ") + Usage;
        return ExitFailure;
    }
    // Tested before the table is read, so that a case given by mistake gets a message that names
    // the mix-up rather than a complaint about its CSV.
    if (LooksLikeCaseFile(file)) {
        err += "korva import: „" + Shown(file) +
               "“ ist eine Falldatei, keine Bewertungstabelle; „korva analyse“ und die Fenster nehmen sie, wie sie "
               "ist.\n";
        return ExitFailure;
    }

    auto record = std::make_unique<responce>();
    if (const std::optional<io::ReadError> failed = io::ReadRatingsCsv(file, *record)) {
        err += "korva: " + failed->message.toStdString() + '\n';
        return ExitFailure;
    }
    // A table that cannot be analysed makes no case.
    const auto result = std::make_unique<Fanal::AnalysisResult>();
    // Only Refused stops the import. A table with a singular matrix is still written as a case,
    // with the report on stderr. AnalyseRead is given `err` for its messages, so nothing is added
    // here, and the numbers in `result` are not used afterwards.
    if (AnalyseRead(file, *record, *result, err) == AnalysisOutcome::Refused) {
        return ExitFailure;
    }
    io::Participant participant;
    // isSet decides, not whether the text is empty: --name "" gives a case without a name, while
    // leaving the option out takes the name from the file, “anna” for anna.csv. The test date
    // works the same way, with today as its default. The birth date needs no such test, as its
    // default is the empty text that value() returns anyway.
    participant.name = parser.isSet(nameOption) ? parser.value(nameOption) : io::TableCaseName(file);
    participant.birthDate = parser.value(birthOption);
    participant.testDate = parser.isSet(testOption) ? parser.value(testOption) : platform::TodayShortDate();
    // Completes the record in place, so it has to run before CaseToJson below turns the record
    // into the file's contents.
    io::MakeTableCase(*record, participant);

    // The table goes along as a source, so that -o cannot replace it with the case. A failed write
    // returns before the warnings about the form's limits, which therefore appear only for a case
    // that was written.
    if (const std::optional<io::WriteError> failed =
            WriteCommandOutput(target, io::CaseToJson(*record), {file}, out, err)) {
        err +=
            "korva: " + Shown(target) + ": Der Fall lässt sich nicht schreiben: " + failed->reason.toStdString() + '\n';
        return ExitFailure;
    }
    // What the windows will say when they open the case is said now.
    AddWarnings(io::IsStandardOutputName(target) ? file : target, io::FormLimitWarnings(*record), err);
    // The warnings above name the table when the case went to stdout, since “-” would tell the
    // reader nothing.
    if (!io::IsStandardOutputName(target)) { // on standard output the case stands alone
        out += "Fall geschrieben: " + Shown(target) + '\n';
    }
    return ExitComplete;
}

} // namespace korva::cli

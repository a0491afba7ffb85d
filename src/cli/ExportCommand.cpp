/*
 * Writes one complete case as a ratings table in CSV, or hands the whole call to RunLongExport
 * when --long is given. In the short form the case is read into a record, its warnings go to
 * stderr, and the table is built in memory from that record. The target comes last, so a case that
 * cannot be read or converted leaves an existing output file as it was.
 */
#include "cli/ExportCommand.h"

#include "cli/AnalyseCommand.h"
#include "cli/CaseInput.h"
#include "cli/CommandOptions.h"
#include "cli/LongExportCommand.h"
#include "io/CsvExport.h"

#include <memory>
#include <optional>

namespace korva::cli {

std::string ExportHelp() {
    return "Aufruf: korva export FALL.sed [-o DATEI.csv]\n"
           "       korva export --long FALL_ODER_ORDNER... [-o DATEI.csv]\n"
           "\n"
           "Schreibt die Antworten eines abgeschlossenen Falls als Bewertungstabelle (CSV, UTF-8, Komma als\n"
           "Trennzeichen), wie „korva analyse“ sie liest: die erste Zeile „Begriff“ und die Skalen, dann je\n"
           "Begriff eine Zeile mit seinen Antworten. Die Auswertung der Tabelle gleicht der des Falls.\n"
           "\n"
           "Mit --long schreibt es alle gegebenen Antworten aller Fälle in eine lange Tabelle für Statistik-\n"
           "programme, eine Zeile je Antwort, mit den Spalten file, name, birthDate, testDate, conceptNo,\n"
           "concept, scaleNo, scale, leftPole, rightPole, value, responseTimeMs (die Antwortzeit in ms, leer\n"
           "ohne Zeit), corrected (leer, oder die ursprüngliche Antwort, wo sie korrigiert wurde). Ein Ordner\n"
           "steht für seine Falldateien (*.sed), nach Namen geordnet, eine Datenbank\n"
           "(postgresql://BENUTZER@RECHNER/DATENBANK) für alle ihre Fälle, nach Namen geordnet und einer nach\n"
           "dem anderen gelesen; ein unterbrochener Fall gibt die Antworten, die vorliegen.\n"
           "\n"
           "Optionen:\n"
           "  --long               Eine lange Tabelle aller Antworten eines oder mehrerer Fälle.\n"
           "  -o, --output DATEI   Schreibt die Tabelle in DATEI (ersetzt sie erst, wenn alles geschrieben ist);\n"
           "                       ohne diese Option, mit „-“ oder /dev/stdout auf stdout. Die Falldateien selbst,\n"
           "                       Ordner, Geräte, FIFOs und Sockets werden nicht ersetzt.\n"
           "  -h, --help           Zeigt diese Hilfe.\n"
           "\n"
           "Exit-Status:\n"
           "  0  die Tabelle ist geschrieben\n"
           "  1  nichts geschrieben: ein Fall lässt sich nicht lesen oder ist (ohne --long) nicht\n"
           "     abgeschlossen, oder die Tabelle lässt sich nicht schreiben (Meldung auf stderr)\n";
}

int RunExport(const QStringList& arguments, Output& out, Output& err) {
    // Decided on the raw arguments, before any parsing: the parser below is not given --long and
    // expects a single file, while the long form takes several cases and parses the same arguments
    // for itself.
    if (arguments.contains(QStringLiteral("--long"))) {
        return RunLongExport(arguments, out, err);
    }
    static constexpr const char* usage = "Aufruf: korva export FALL.sed [-o DATEI.csv]\n";
    static const FileCommand command{
        "export", "FALL", usage, "Es fehlt die Falldatei. ", "Nur eine Falldatei angeben. ", usage, ExportHelp};
    QCommandLineParser parser;
    const QCommandLineOption outputOption = OutputOption();
    parser.addOption(outputOption);
    int exitStatus = ExitComplete;
    const std::optional<QString> file = ParseFileCommand(parser, command, arguments, out, err, exitStatus);
    if (!file) {
        return exitStatus;
    }

    auto record = std::make_unique<responce>();
    QString error;
    QStringList warnings;
    QByteArray csv;
    // The warnings are collected during the read but shown only after it has succeeded; a failed
    // read reports its own message alone.
    if (const std::optional<io::ReadError> failed = ReadCompleteCase(*file, *record, warnings)) {
        err += "korva: " + failed->message.toStdString() + '\n';
        return ExitFailure;
    }
    AddWarnings(*file, warnings, err);
    // RatingsToCsv gets the record but not its path, so the file's name has to be put before its
    // message here.
    if (!io::RatingsToCsv(*record, csv, error)) {
        err += "korva: " + Shown(*file) + ": " + error.toStdString() + '\n';
        return ExitFailure;
    }
    // Without -o the target becomes “-”, the name for stdout. With -o the value is taken as given:
    // an empty name stays empty and does not turn into stdout.
    const QString target = parser.isSet(outputOption) ? parser.value(outputOption) : QStringLiteral("-");
    // The source goes along in the list so that an -o naming the case itself is refused; otherwise
    // the table would take the place of the answers it came from.
    if (const std::optional<io::WriteError> failed = WriteCommandOutput(target, csv, {*file}, out, err)) {
        err += "korva: " + Shown(target) + ": Die Tabelle lässt sich nicht schreiben: " + failed->reason.toStdString() +
               '\n';
        return ExitFailure;
    }
    return ExitComplete;
}

} // namespace korva::cli

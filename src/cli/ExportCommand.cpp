#include "cli/ExportCommand.h"

#include "cli/AnalyseCommand.h"
#include "cli/CaseInput.h"
#include "io/AtomicWrite.h"
#include "io/CsvExport.h"

#include <QCommandLineParser>

#include <memory>

namespace korva::cli {

std::string ExportHelp() {
    return "Aufruf: korva export FALL.sed [-o DATEI.csv]\n"
           "\n"
           "Schreibt die Antworten eines abgeschlossenen Falls als Bewertungstabelle (CSV, UTF-8, Komma als\n"
           "Trennzeichen), wie „korva analyse“ sie liest: die erste Zeile „Begriff“ und die Skalen, dann je\n"
           "Begriff eine Zeile mit seinen Antworten. Die Auswertung der Tabelle gleicht der des Falls.\n"
           "\n"
           "Optionen:\n"
           "  -o, --output DATEI   Schreibt die Tabelle in DATEI (ersetzt sie erst, wenn alles geschrieben ist);\n"
           "                       ohne diese Option auf stdout.\n"
           "  -h, --help           Zeigt diese Hilfe.\n"
           "\n"
           "Exit-Status:\n"
           "  0  die Tabelle ist geschrieben\n"
           "  1  der Fall lässt sich nicht lesen, ist nicht abgeschlossen, oder die Tabelle lässt sich nicht\n"
           "     schreiben (Meldung auf stderr)\n";
}

int RunExport(const QStringList& arguments, std::string& out, std::string& err) {
    QCommandLineParser parser;
    const QCommandLineOption outputOption(QStringList{QStringLiteral("o"), QStringLiteral("output")}, QString(),
                                          QStringLiteral("DATEI"));
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(outputOption);
    parser.addOption(helpOption);
    parser.addPositionalArgument(QStringLiteral("FALL"), QString());

    const std::string usage = "Aufruf: korva export FALL.sed [-o DATEI.csv]\n";
    if (!parser.parse(QStringList{QStringLiteral("korva export")} + arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        const QString what =
            unknown.isEmpty() ? parser.errorText() : QStringLiteral("unbekannte Option „%1“").arg(unknown.first());
        err += "korva export: " + what.toStdString() + ". " + usage;
        return ExitFailure;
    }
    if (parser.isSet(helpOption)) {
        out += ExportHelp();
        return ExitComplete;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        err += std::string(files.isEmpty() ? "korva export: Es fehlt die Falldatei. "
                                           : "korva export: Nur eine Falldatei angeben. ") +
               usage;
        return ExitFailure;
    }

    auto record = std::make_unique<responce>();
    QString error;
    QByteArray csv;
    if (!ReadCompleteCase(files.first(), *record, error)) {
        err += "korva: " + error.toStdString() + '\n';
        return ExitFailure;
    }
    if (!io::RatingsToCsv(*record, csv, error)) {
        err += "korva: " + files.first().toStdString() + ": " + error.toStdString() + '\n';
        return ExitFailure;
    }
    if (!parser.isSet(outputOption)) {
        out += csv.toStdString();
        return ExitComplete;
    }
    const QString target = parser.value(outputOption);
    QString reason;
    if (!io::WriteFileAtomically(target, csv, reason)) {
        err += "korva: " + target.toStdString() + ": Die Tabelle lässt sich nicht schreiben (" + reason.toStdString() +
               ").\n";
        return ExitFailure;
    }
    return ExitComplete;
}

} // namespace korva::cli

#include "cli/LongExportCommand.h"

#include "cli/AnalyseCommand.h"
#include "cli/CaseFiles.h"
#include "cli/CommandOptions.h"
#include "cli/ExportCommand.h"
#include "study/LongTable.h"

#include <optional>

namespace korva::cli {

int RunLongExport(const QStringList& arguments, std::string& out, std::string& err) {
    static constexpr const char* usage = "Aufruf: korva export --long FALL_ODER_ORDNER... [-o DATEI.csv]\n";
    static const FileCommand command{"export", "FALL_ODER_ORDNER", usage, "Es fehlen die Fälle. ", "",
                                     usage,    ExportHelp};
    QCommandLineParser parser;
    const QCommandLineOption longOption(QStringLiteral("long"));
    const QCommandLineOption outputOption = OutputOption();
    parser.addOption(longOption);
    parser.addOption(outputOption);
    int exitStatus = ExitComplete;
    const std::optional<QStringList> given = ParseFilesCommand(parser, command, arguments, out, err, exitStatus);
    if (!given) {
        return exitStatus;
    }
    QStringList files;
    std::vector<study::StudyCase> cases;
    if (!ReadGivenCases(*given, files, cases, err)) {
        err += "korva export: Nichts geschrieben.\n";
        return ExitFailure;
    }
    if (!parser.isSet(outputOption)) {
        study::WriteLongTable(cases, [&out](std::string_view piece) {
            out += piece;
            return true;
        });
        return ExitComplete;
    }
    const QString target = parser.value(outputOption);
    if (IsOneOf(target, files)) {
        err += "korva export: Die Tabelle würde den Fall „" + target.toStdString() + "“ überschreiben.\n";
        return ExitFailure;
    }
    QString reason;
    if (!study::WriteLongTableFile(cases, target, reason)) {
        err += "korva: " + target.toStdString() + ": Die Tabelle lässt sich nicht schreiben (" + reason.toStdString() +
               ").\n";
        return ExitFailure;
    }
    return ExitComplete;
}

} // namespace korva::cli

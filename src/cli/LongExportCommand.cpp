#include "cli/LongExportCommand.h"

#include "cli/AnalyseCommand.h"
#include "cli/CaseFiles.h"
#include "cli/CommandOptions.h"
#include "cli/ExportCommand.h"
#include "io/AtomicWrite.h"
#include "study/LongTable.h"

#include <optional>

namespace korva::cli {

int RunLongExport(const QStringList& arguments, Output& out, Output& err) {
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
    const QString target = parser.isSet(outputOption) ? parser.value(outputOption) : QStringLiteral("-");
    if (const std::optional<io::WriteError> failed = WriteCommandOutput(
            target, [&cases](const io::PieceSink& sink) { return study::WriteLongTable(cases, sink); }, files, out,
            err)) {
        err += "korva: " + Shown(target) + ": Die Tabelle lässt sich nicht schreiben: " + failed->reason.toStdString() +
               '\n';
        return ExitFailure;
    }
    return ExitComplete;
}

} // namespace korva::cli

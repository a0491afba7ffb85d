/*
 * Joins the given cases into one table in two passes over the arguments. The first reads case
 * files and folders into memory but only opens databases, so that an argument that fails ends the
 * command before any output starts. The second runs inside the callback handed to
 * WriteCommandOutput and feeds the parts, in the order of the arguments, to a single table writer.
 */
#include "cli/LongExportCommand.h"

#include "cli/AnalyseCommand.h"
#include "cli/CaseFiles.h"
#include "cli/CommandOptions.h"
#include "cli/ExportCommand.h"
#include "cli/Terminal.h"
#include "io/AtomicWrite.h"
#include "store/CaseStore.h"
#include "study/LongTable.h"

#include <memory>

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
    // The files are read first, so that nothing is written when one cannot be read; the cases of a
    // database are read while the table is written, one at a time, so that a study of any size needs no
    // more memory than one case.
    struct Part {
        // Set for a database argument, null for files and folders; the second pass tells the two
        // kinds apart by it.
        std::unique_ptr<store::CaseStore> store;
        int count = 0;
        std::vector<study::StudyCase> cases;
    };
    std::vector<Part> parts;
    // Shared by all file arguments and handed to WriteCommandOutput, which needs the case files to
    // refuse a target that is one of them.
    QStringList files;
    bool ok = true;
    for (const QString& argument : *given) {
        Part& part = parts.emplace_back();
        if (store::IsDatabaseUri(argument)) {
            part.store = OpenGivenStore(argument, part.count, err);
            // The result is combined with `ok` last, so that a later argument is still tried, and
            // its trouble reported, after an earlier one failed.
            ok = part.store && ok;
        } else {
            ok = ReadGivenCases({argument}, files, part.cases, err) && ok;
        }
    }
    if (!ok) {
        err += "korva export: Nichts geschrieben.\n";
        return ExitFailure;
    }
    const auto produce = [&](const study::TableSink& sink) {
        study::LongTableWriter writer(sink);
        for (const Part& part : parts) {
            if (part.store) {
                if (!ReadStoreCases(
                        *part.store, part.count,
                        [&writer](const study::StudyCase& c) { return writer.Add(c.file, c.record); }, err)) {
                    return false;
                }
                continue;
            }
            for (const study::StudyCase& c : part.cases) {
                if (!writer.Add(c.file, c.record)) {
                    return false;
                }
            }
        }
        // Reached only when every part was added; a false from here or above tells
        // WriteCommandOutput that the table is not whole.
        return writer.Finish();
    };
    const QString target = parser.isSet(outputOption) ? parser.value(outputOption) : QStringLiteral("-");
    if (const std::optional<io::WriteError> failed = WriteCommandOutput(target, produce, files, out, err)) {
        // An empty reason means that the writing itself met no system error: the table stopped at
        // a case.
        err += "korva: " + Shown(target) + ": Die Tabelle lässt sich nicht schreiben: " +
               (failed->reason.isEmpty() ? std::string("Ein Fall lässt sich nicht lesen.")
                                         : failed->reason.toStdString()) +
               '\n';
        return ExitFailure;
    }
    return ExitComplete;
}

} // namespace korva::cli

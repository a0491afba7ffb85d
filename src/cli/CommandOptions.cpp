/*
 * Parses the arguments of a file command and writes its result to a stream or a file. The parse
 * functions either return the files or set an exit status that ends the command, with help or a
 * usage error already printed. Output is handed on in pieces through a sink, and both overloads of
 * WriteCommandOutput share one path for it.
 */
#include "cli/CommandOptions.h"

#include <QRegularExpression>

#include "cli/AnalyseCommand.h"
#include "io/AtomicWrite.h"
#include "io/FileAccess.h"
#include "io/Format.h"

namespace korva::cli {

QCommandLineOption OutputOption() {
    // The description stays empty because help is printed from the command's own text, not built
    // by the parser.
    return QCommandLineOption(QStringList{QStringLiteral("o"), QStringLiteral("output")}, QString(),
                              QStringLiteral("DATEI"));
}

std::string Shown(const QString& text) {
    return io::EscapeControls(text).toStdString();
}

std::optional<io::WriteError> WriteCommandOutput(const QString& target,
                                                 const std::function<bool(const io::PieceSink&)>& produce,
                                                 const QStringList& inputs, Output& out, Output& err) {
    const int stream = io::OutputStreamOf(target);
    // A negative number means that `target` does not name a stream.
    if (stream < 0) {
        // Every command's output holds the answers of participants: it is private like the cases.
        return io::WriteFileAtomically(target, produce, inputs, io::Readers::OwnerOnly);
    }
    Output other(stream);
    // For stdout and stderr the caller's own objects are used, so this output keeps its place
    // among what they already hold. `other` serves the remaining descriptors, such as 3 for
    // /dev/fd/3.
    Output& into = stream == 1 ? out : stream == 2 ? err : other;
    const bool produced = produce([&into](std::string_view piece) {
        into += piece;
        // False tells `produce` that further pieces are pointless once a write has failed.
        return !into.Failed();
    });
    // `other` ends with this function, so it is flushed now, before its failure is tested. `out`
    // and `err` are left for their owner to flush.
    if (stream > 2) {
        into.Flush();
    }
    if (!into.Failed() && produced) {
        return std::nullopt;
    }
    // Contents that could not be made (a case that cannot be read) leave the reason to the caller.
    const QString reason = into.Failed() ? into.FailureReason() : QString();
    return io::WriteError{target, reason,
                          io::Format(u"„%1“ lässt sich nicht schreiben: %2", io::EscapeControls(target), reason)};
}

std::optional<io::WriteError> WriteCommandOutput(const QString& target, const QByteArray& bytes,
                                                 const QStringList& inputs, Output& out, Output& err) {
    return WriteCommandOutput(
        target,
        [&bytes](const io::PieceSink& sink) {
            // All the bytes go out as one piece; capturing them by reference is enough because the
            // sink is used before the call returns.
            return sink(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        },
        inputs, out, err);
}

void AddWarnings(const QString& file, const QStringList& warnings, Output& err) {
    for (const QString& warning : warnings) {
        err += "korva: " + Shown(file) + ": " + warning.toStdString() + '\n';
    }
}

// Parse errors are settled first, then help, then missing files, so `--help` works without a file,
// while an unknown option beside it is still an error. `exitStatus` is set only when nothing is
// returned.
std::optional<QStringList> ParseFilesCommand(QCommandLineParser& parser, const FileCommand& command,
                                             const QStringList& arguments, Output& out, Output& err, int& exitStatus) {
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(helpOption);
    parser.addPositionalArgument(QString::fromUtf8(command.fileArgument), QString());

    const std::string prefix = std::string("korva ") + command.name + ": ";
    // QCommandLineParser takes the first entry for the program name and skips it, so the command
    // name goes there.
    if (!parser.parse(QStringList{QStringLiteral("korva ") + QString::fromUtf8(command.name)} + arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        QString what;
        if (!unknown.isEmpty()) {
            what = io::Format(u"unbekannte Option „%1“", io::EscapeControls(unknown.first()));
        } else {
            // The parser's other complaint is a value missing after an option such as -o; its text is
            // English and ends in a full stop, so it is worded here.
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("'([^']+)'")).match(parser.errorText());
            // Only the quoted option is taken from Qt's text: "Missing value after '-o'." yields
            // "-o". If nothing is quoted, a general wording is used.
            what = m.hasMatch() ? io::Format(u"nach „%1“ fehlt der Wert", io::EscapeControls(m.captured(1)))
                                : QStringLiteral("die Angaben lassen sich nicht lesen");
        }
        err += prefix + what.toStdString() + ". " + command.parseErrorHint;
        exitStatus = ExitFailure;
        return std::nullopt;
    }
    if (parser.isSet(helpOption)) {
        out += command.help();
        exitStatus = ExitComplete;
        return std::nullopt;
    }
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty()) {
        err += prefix + command.missingFile + command.usage;
        exitStatus = ExitFailure;
        return std::nullopt;
    }
    return files;
}

std::optional<QString> ParseFileCommand(QCommandLineParser& parser, const FileCommand& command,
                                        const QStringList& arguments, Output& out, Output& err, int& exitStatus) {
    const std::optional<QStringList> files = ParseFilesCommand(parser, command, arguments, out, err, exitStatus);
    if (!files) {
        return std::nullopt;
    }
    // An empty list was already refused by ParseFilesCommand, so this means two or more files.
    if (files->size() != 1) {
        err += std::string("korva ") + command.name + ": " + command.extraFiles + command.usage;
        exitStatus = ExitFailure;
        return std::nullopt;
    }
    return files->first();
}

} // namespace korva::cli

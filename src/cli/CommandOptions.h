#pragma once
// The command line shared by the file commands (`korva analyse`, `korva export`, `korva report`,
// `korva compare`, `korva mean`): the files, -h/--help, and the command's own options, with the same
// wording of usage errors.

#include "cli/Output.h"
#include "io/AtomicWrite.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

namespace korva::cli {

struct FileCommand {
    const char* name;           // "export": messages start "korva export: "
    const char* fileArgument;   // the positional argument's name, e.g. "FALL"
    const char* parseErrorHint; // follows an unknown option or a missing value, ends in '\n'
    const char* missingFile;    // no file given, ends in a blank before `usage`
    const char* extraFiles;     // more than one file given (where one is allowed), ends in a blank before `usage`
    const char* usage;          // "Aufruf: ...", ends in '\n'
    std::string (*help)();
};

// -o/--output DATEI.
QCommandLineOption OutputOption();

// A path or text from the command line as messages show it: control characters escaped.
std::string Shown(const QString& text);

// Writes the output of a command: into a stream for the names of one ("-", /dev/stdout, /dev/stderr,
// /dev/fd/N: io::OutputStreamOf), else to the file `target`, replaced atomically and never when it is
// one of `inputs` or not a regular file. A new file is its owner's alone, as the cases are. `produce`
// hands the contents to its sink piece by piece. Nothing when it was written.
std::optional<io::WriteError> WriteCommandOutput(const QString& target,
                                                 const std::function<bool(const io::PieceSink&)>& produce,
                                                 const QStringList& inputs, Output& out, Output& err);
std::optional<io::WriteError> WriteCommandOutput(const QString& target, const QByteArray& bytes,
                                                 const QStringList& inputs, Output& out, Output& err);

// Appends the warnings about a file that was read all the same, one line each, to `err`.
void AddWarnings(const QString& file, const QStringList& warnings, Output& err);

// Adds -h/--help and the file argument to `parser` (which holds the command's own options already)
// and parses `arguments`. Returns the one file, or nothing with `exitStatus` set when the command
// line settles the run: the help on `out`, or a usage error on `err`.
std::optional<QString> ParseFileCommand(QCommandLineParser& parser, const FileCommand& command,
                                        const QStringList& arguments, Output& out, Output& err, int& exitStatus);

// The same for a command that takes one or more files: returns them all, in the order given.
std::optional<QStringList> ParseFilesCommand(QCommandLineParser& parser, const FileCommand& command,
                                             const QStringList& arguments, Output& out, Output& err, int& exitStatus);

} // namespace korva::cli

#pragma once
// The command line shared by the file commands (`korva analyse`, `korva export`, `korva report`,
// `korva compare`, `korva mean`): the files, -h/--help, and the command's own options, with the same
// wording of usage errors.

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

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

// Writes the output of a command: to standard output (appended to `out`) for "-" and "/dev/stdout",
// else to the file `target`, replaced atomically and never when it is `input` itself or not a regular
// file. A new file is its owner's alone, as the cases are. False with a German reason.
bool WriteCommandOutput(const QString& target, const QByteArray& bytes, const QString& input, std::string& out,
                        QString& reason);
// The same for the output of several inputs, none of which is replaced.
bool WriteCommandOutput(const QString& target, const QByteArray& bytes, const QStringList& inputs, std::string& out,
                        QString& reason);

// Appends the warnings about a file that was read all the same, one line each, to `err`.
void AddWarnings(const QString& file, const QStringList& warnings, std::string& err);

// Adds -h/--help and the file argument to `parser` (which holds the command's own options already)
// and parses `arguments`. Returns the one file, or nothing with `exitStatus` set when the command
// line settles the run: the help on `out`, or a usage error on `err`.
std::optional<QString> ParseFileCommand(QCommandLineParser& parser, const FileCommand& command,
                                        const QStringList& arguments, std::string& out, std::string& err,
                                        int& exitStatus);

// The same for a command that takes one or more files: returns them all, in the order given.
std::optional<QStringList> ParseFilesCommand(QCommandLineParser& parser, const FileCommand& command,
                                             const QStringList& arguments, std::string& out, std::string& err,
                                             int& exitStatus);

} // namespace korva::cli

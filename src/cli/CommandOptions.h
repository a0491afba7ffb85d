#pragma once
// The command line shared by the file commands (`korva analyse`, `korva export`, `korva report`,
// `korva compare`, `korva mean`): the files, -h/--help, and the command's own options, with the same
// wording of usage errors.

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

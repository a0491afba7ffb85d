#pragma once
// The command-line mode: `korva COMMAND ...` runs without any window or display.
// Commands are listed in one table in Cli.cpp; each gets its arguments after the command word and
// returns the exit status, writing what it prints into `out` (stdout) and `err` (stderr).

#include "cli/Output.h"

#include <QStringList>

#include <string>

namespace korva::cli {

// True when the arguments ask for the command line: a command word, --help or --version, or anything
// else that is not a case file. False without arguments and for a single *.sed path, which the
// windows open.
bool IsCommandLine(int argc, char** argv);

// Creates the core application, runs the command and prints its output. Returns the exit status.
int Run(int argc, char** argv);

// Runs a command line (without the program name), printing into `out` (stdout) and `err` (stderr); needs
// no application. A command that runs out of memory ends with a message and status 1.
int Execute(const QStringList& arguments, Output& out, Output& err);
// The same, collecting what it prints.
int Execute(const QStringList& arguments, std::string& out, std::string& err);

} // namespace korva::cli

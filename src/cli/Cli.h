#pragma once

namespace korva::cli {

// True when the arguments name a subcommand (or --help/--version): the program then needs no display.
bool IsCommandLine(int argc, char** argv);
int Run(int argc, char** argv);

} // namespace korva::cli

#include "cli/Cli.h"

namespace korva::cli {

bool IsCommandLine(int argc, char**) { return argc > 1; }
int Run(int, char**) { return 1; }

} // namespace korva::cli

// Entry point: a subcommand runs the command-line mode without any display; otherwise the windows start.
#include "app/Startup.h"
#include "cli/Cli.h"

int main(int argc, char** argv) {
    if (korva::cli::IsCommandLine(argc, argv)) {
        return korva::cli::Run(argc, argv);
    }
    return korva::RunWindows(argc, argv);
}

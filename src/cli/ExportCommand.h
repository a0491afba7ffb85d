#pragma once
// `korva export FALL.sed [-o DATEI.csv]`: writes the ratings of a complete case as the ratings table
// that `korva analyse` reads, so that the analysis of the table equals that of the case. Without -o
// the table goes to stdout. Exit status 0 on success, 1 with a message on stderr otherwise. With
// --long it writes the long table of several cases (cli/LongExportCommand.h).

#include "cli/Output.h"

#include <QStringList>

#include <string>

namespace korva::cli {

int RunExport(const QStringList& arguments, Output& out, Output& err);
std::string ExportHelp();

} // namespace korva::cli

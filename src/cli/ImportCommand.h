#pragma once
// `korva import TABLE.csv -o CASE.sed [--name NAME] [--birth-date DATE] [--test-date DATE]`: writes a
// ratings table as a complete case file, which `korva analyse` analyses exactly as the table.
//
// Exit status: 0 the case is written (a singular matrix is reported on stderr all the same); 1 nothing
// is written (the refusals of `korva analyse` for tables, a case file given, no -o, or the file cannot
// be written): a message on stderr.

#include "cli/Output.h"

#include <QStringList>

#include <string>

namespace korva::cli {

int RunImport(const QStringList& arguments, Output& out, Output& err);
std::string ImportHelp();

} // namespace korva::cli

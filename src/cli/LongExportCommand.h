#pragma once
// `korva export --long CASE_OR_FOLDER... [-o TABLE.csv]`: every answered item of every case given, one
// row each, in one table for statistics programs. A folder stands for its case files, sorted by name.
// Without -o the table goes to stdout.
//
// Exit status: 0 the table is written; 1 nothing is written (a case cannot be read, a folder holds no
// case file, the target is one of the cases, or the file cannot be written): a message on stderr.

#include "cli/Output.h"

#include <QStringList>

#include <string>

namespace korva::cli {

int RunLongExport(const QStringList& arguments, Output& out, Output& err);

} // namespace korva::cli

#pragma once
// `korva serve CASES_DIR ...`: answers participants' browsers until SIGTERM or Ctrl+C.

#include "cli/Output.h"

#include <QStringList>

#include <string>

namespace korva::cli {

std::string ServeHelp();
int RunServe(const QStringList& arguments, Output& out, Output& err);

} // namespace korva::cli

#pragma once
// `korva serve CASES_DIR ...`: answers participants' browsers until SIGTERM or Ctrl+C.

#include <QStringList>

#include <string>

namespace korva::cli {

std::string ServeHelp();
int RunServe(const QStringList& arguments, std::string& out, std::string& err);

} // namespace korva::cli

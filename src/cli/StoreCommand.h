#pragma once
// `korva store copy FROM TO`: copies every case from one store to another (a folder of case files, a
// PostgreSQL database), idempotently, and says how many it copied.

#include "cli/Output.h"

#include <QStringList>

#include <string>

namespace korva::cli {

std::string StoreHelp();
int RunStore(const QStringList& arguments, Output& out, Output& err);

} // namespace korva::cli

#pragma once
// `korva invite CASES_DIR ...`: makes invitations to answer in a browser and prints their links.

#include "cli/Output.h"

#include <QStringList>

#include <string>

namespace korva::cli {

std::string InviteHelp();
int RunInvite(const QStringList& arguments, Output& out, Output& err);

} // namespace korva::cli

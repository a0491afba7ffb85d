#pragma once
// `korva invite CASES_DIR ...`: makes invitations to answer in a browser and prints their links.

#include <QStringList>

#include <string>

namespace korva::cli {

std::string InviteHelp();
int RunInvite(const QStringList& arguments, std::string& out, std::string& err);

} // namespace korva::cli

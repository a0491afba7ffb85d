#pragma once
// `korva mean CASE.sed CASE.sed... -o MEAN.sed`: writes the mean case of complete cases with the same
// scales, a complete case that `korva analyse` and `korva report` take like any other.
//
// Exit status: 0 the mean case is written; 1 nothing is written (the refusals of `korva compare`, no
// -o, a target that is one of the cases, or the file cannot be written): a message on stderr.

#include "cli/Output.h"

#include <QStringList>

#include <string>

namespace korva::cli {

int RunMean(const QStringList& arguments, Output& out, Output& err);
std::string MeanHelp();

} // namespace korva::cli

#pragma once
// `korva compare CASE.sed CASE.sed... [--json]`: compares complete cases with the same scales: the mean
// and standard deviation of every concept on every scale, and the distances of every pair of cases.
//
// Exit status: 0 the comparison is printed; 1 fewer than two cases, a case that cannot be read or is
// not complete, scales that differ, or no concept in every case: a message on stderr, nothing on stdout.

#include "cli/Output.h"

#include <QStringList>

#include <string>

namespace korva::cli {

int RunCompare(const QStringList& arguments, Output& out, Output& err);
std::string CompareHelp();

} // namespace korva::cli

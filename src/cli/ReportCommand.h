#pragma once
// `korva report CASE.sed [-o REPORT.pdf]`: reads a complete case file, analyses it and writes its
// report as PDF, without any display.
//
// Exit status: 0 the report is written; 2 the inversion failed (singular matrix or overflow): the
// report is written without the factor-space chart and the factor scores, and a message goes to
// stderr; 1 nothing is written (the case file cannot be read or is incomplete, the analysis stopped,
// or the PDF cannot be written): a message on stderr.

#include "cli/Output.h"

#include <QCoreApplication>
#include <QStringList>

#include <memory>
#include <string>

namespace korva::cli {

int RunReport(const QStringList& arguments, Output& out, Output& err);
std::string ReportHelp();

// The application a command line runs in. A report (`korva report`, `korva compare -o`) lays out text
// and draws charts, which takes a GUI application; it never shows anything, so it runs on the offscreen
// platform whatever the environment names. Every other command makes do with a core application.
std::unique_ptr<QCoreApplication> CreateCommandApplication(int& argc, char** argv);

} // namespace korva::cli

#pragma once
// `korva analyse FILE [--json]`: reads a ratings table, runs the factor analysis and prints it.
//
// Exit status: 0 complete results; 2 the analysis ran but the inversion failed (singular matrix or
// overflow): tables or JSON without factor scores, and a message on stderr; 1 the file cannot be
// analysed (unreadable, malformed, too few or too many scales or concepts, or the extraction stopped):
// a message on stderr and nothing on stdout.

#include "analysis/CaseRecord.h"
#include "analysis/Fanal.h"
#include "cli/Output.h"

#include <QStringList>

#include <string>

namespace korva::cli {

inline constexpr int ExitComplete = 0;
inline constexpr int ExitFailure = 1;
inline constexpr int ExitNoFactorScores = 2;

enum class AnalysisOutcome { Complete, NoFactorScores, Refused };

// What the command line makes of the analysis of a file: the outcome, the exit status that goes with
// it, and for any outcome but Complete the reason, "korva: FILE: " and the engine's message (without a
// line break, so that a command may add to it).
struct JudgedAnalysis {
    AnalysisOutcome outcome = AnalysisOutcome::Complete;
    int exitStatus = ExitComplete;
    std::string reason;
};
JudgedAnalysis JudgeAnalysis(const QString& file, const Fanal::AnalysisResult& result);

// Analyses `record`, read from `file`, into `result`. For any outcome but Complete the reason goes to
// `err`, one line.
AnalysisOutcome AnalyseRead(const QString& file, const responce& record, Fanal::AnalysisResult& result, Output& err);

int RunAnalyse(const QStringList& arguments, Output& out, Output& err);
std::string AnalyseHelp();

} // namespace korva::cli

#pragma once
// The case report: one PDF of the case in CaseData and its analysis, to file the case or to share it.
// The charts are drawn onto the pages by the windows' own drawing code (vector graphics, not pictures
// of the screen); the numbers carry the windows' formats; long tables continue on further pages.

#include <QString>

namespace korva {

struct ReportOptions {
    // Whether the factor scores exist (the analysis returned true). Without them the factor-space
    // chart and the scores are left out and the report says why; the engine's score arrays then
    // belong to an earlier case and must not be shown.
    bool factorScores = true;
    double satLimit = 0.5; // which scales label the axes of the factor-space chart
};

// Writes the report of the case in CaseData, whose analysis the engine's arrays hold. The file is
// replaced only once the whole report is written. False with a German message naming the file.
bool WriteCaseReport(const QString& pdfPath, const ReportOptions& options, QString& error);
// The same for a complete result, with the saturation limit that the factor-space chart uses now.
bool WriteCaseReport(const QString& pdfPath, QString& error);

} // namespace korva

#pragma once
// The case report: one PDF of a case and its analysis, to file the case or to share it. The charts are
// drawn onto the pages by the windows' own drawing units (charts/: vector graphics, not pictures
// of the screen); the numbers carry the windows' formats; long tables continue on further pages. The
// case and its analysis come as arguments.

#include "analysis/Fanal.h"

#include "io/Preferences.h"
#include "io/WriteError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace korva {
struct responce;
}

namespace korva::report {

struct ReportOptions {
    double satLimit = 0.5; // which scales label the axes of the factor-space chart
    // The two concepts the section on distances compares, by their texts.
    QStringList comparedConcepts = io::DefaultComparedConcepts;
};

// The report of `record` and its analysis `result` as the bytes of a PDF. The result's correlations
// and factors must be complete; without factor scores (Singular, Overflow) the factor-space chart and
// the scores are left out and the report says why. Why the PDF cannot be made, if it cannot (an error
// without a file: the caller names it).
std::optional<io::WriteError> RenderCaseReport(const responce& record, const Fanal::AnalysisResult& result,
                                               const ReportOptions& options, QByteArray& pdf);
// Writes the report to a file: replaced only once the whole report is written, and never when it is
// one of `inputs` (the case's file); a new file is its owner's alone, like the case.
std::optional<io::WriteError> WriteCaseReport(const responce& record, const Fanal::AnalysisResult& result,
                                              const ReportOptions& options, const QString& pdfPath,
                                              const QStringList& inputs = {});

} // namespace korva::report

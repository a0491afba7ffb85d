#pragma once
// The comparison report: one PDF of several compared cases, in the case report's style: the cases, the
// profiles of every concept they share (each case a line, with the mean and its band of one standard
// deviation), and the distances of the pairs of cases. The comparison window and `korva compare -o`
// write it.

#include "charts/ComparisonChart.h"
#include "io/WriteError.h"
#include "study/Comparison.h"
#include "study/StudyCase.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <span>

namespace korva::report {

// What the key of a chart says of case k (1-based): its number, name and test date.
QString ComparedCaseKey(const responce& record, int caseNo);

// The chart of concept i (1-based, of comparison.match.concepts) of the cases compared.
charts::ComparisonChartData ComparisonChartOf(std::span<const study::StudyCase> cases,
                                              const study::Comparison& comparison, int conceptNo, bool showMean);

// The report comparing `cases` as the bytes of a PDF; why it cannot be made, if it cannot (an error
// without a file: the caller names it).
std::optional<io::WriteError> RenderComparisonReport(std::span<const study::StudyCase> cases,
                                                     const study::Comparison& comparison, QByteArray& pdf);
// Writes the report to `path`; never over one of the cases' files.
std::optional<io::WriteError> WriteComparisonReport(std::span<const study::StudyCase> cases,
                                                    const study::Comparison& comparison, const QString& path);

} // namespace korva::report

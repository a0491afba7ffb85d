#pragma once
// Answers corrected after the rating procedure stay traceable: the case record keeps, for every changed
// item, the answer before and after and when it was changed (analysis/CaseRecord.h, Correction), and
// the answers table, the report and the long table show them.

#include "analysis/CaseRecord.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace korva::cases {

// Appends to record.Corrections one correction for every item whose answer in record.Ratings differs
// from `before`, stamped `at` with its offset from UTC. Returns how many were added.
int RecordCorrections(responce& record, const RatingMatrix& before, const QDateTime& at);

// The corrections of one item (1-based), oldest first.
std::vector<Correction> CorrectionsOf(const responce& record, int conceptNo, int scaleNo);
// The participant's own answer to an item corrected since (the `From` of its first correction); empty
// for an item never corrected.
std::optional<int> OriginalAnswer(const responce& record, int conceptNo, int scaleNo);

// When a correction was made, as the examiner saw the clock then: "16.12.2026 10:15". The stored text
// when it is no time.
QString CorrectionTimeText(const Correction& correction);

} // namespace korva::cases

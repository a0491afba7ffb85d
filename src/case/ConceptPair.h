#pragma once
// Which two concepts of a case the distances compare first: those whose texts the examiner named
// (io/Preferences.h), where the case has them.

#include "analysis/CaseRecord.h"

#include <QStringList>

#include <utility>

namespace korva::cases {

// The concepts (1-based) whose texts match texts[0] and texts[1], blanks around them and the case of
// letters aside ("ICH" finds "ICH SELBST" of the default concepts where the case has no "ICH"); where
// one is missing, the first concept not already taken stands in. {0, 0} for a case of fewer than two
// concepts.
std::pair<int, int> ProposedConceptPair(const responce& record, const QStringList& texts);

} // namespace korva::cases

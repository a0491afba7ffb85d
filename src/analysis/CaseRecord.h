#pragma once
// The case record: one participant, the scales and concepts presented, the progress through the
// rating procedure and the answers. The program holds exactly one of these (CaseData, case/CaseState.h).
// Texts are UTF-8 so that the engine and the readers need no toolkit.

#include "analysis/FixedArray.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korva {

inline constexpr int MaxScales = 40;
inline constexpr int MaxConcepts = 40;
inline constexpr int MinRating = 0;
inline constexpr int MaxRating = 100;

using RatingMatrix = Matrix1<std::uint8_t, MaxConcepts, MaxScales>; // [concept][scale]

// How long an answer took, in milliseconds from the item's appearance to the release on the track;
// empty for an item not answered or not timed. A day is the most a file may hold.
using ResponseTime = std::optional<std::int32_t>;
using ResponseTimeMatrix = Matrix1<ResponseTime, MaxConcepts, MaxScales>; // [concept][scale]
inline constexpr std::int32_t MaxResponseTimeMs = 86'400'000;

// An answer changed after the rating procedure (in the answers table): the item (1-based), the answer
// before and after, and when, as ISO 8601 date and time with its offset from UTC (e.g.
// "2026-12-16T10:15:42+01:00"). Further corrections of the same item follow in order.
struct Correction {
    int Concept = 0;
    int Scale = 0;
    int From = 0;
    int To = 0;
    std::string At;
    bool operator==(const Correction&) const = default;
};

struct responce {
    std::string Name;      // up to 40 characters as typed
    std::string BirthDate; // free text, up to 10 characters
    std::string TestDate;  // free text, up to 10 characters
    std::uint8_t ScaleCount = 0;
    std::uint8_t CurScale = 0;
    std::uint8_t ConceptCount = 0;
    std::uint8_t CurConcept = 0; // 0: no rating procedure has started for this case
    RatingMatrix Ratings{};
    ResponseTimeMatrix ResponseTimes{}; // all empty
    Array1<std::string, MaxScales> ScaleNames;
    Array1<std::string, MaxConcepts> ConceptNames;
    std::vector<Correction> Corrections; // oldest first
};

// The completeness rule: every item is answered once the progress stands one past the last concept.
// The rating procedure leaves it there after the last answer, and the case files say the same in
// their "complete" key.
inline bool IsComplete(const responce& record) {
    return record.CurConcept == record.ConceptCount + 1;
}

// Sets the progress where IsComplete holds: a case whose answers are all there (read from a table, made
// as a mean, analysed and saved) says so in its file.
inline void MarkComplete(responce& record) {
    record.CurConcept = static_cast<std::uint8_t>(record.ConceptCount + 1);
    record.CurScale = static_cast<std::uint8_t>(record.ScaleCount + 1);
}

// The progress after the answer to the item (conceptNo, scaleNo): the concept's next scale, the next
// concept's first scale, or after the last item one past the last concept and the last scale, where
// IsComplete holds. The rating procedure and the case it saves after each answer move on by this rule.
inline void MoveProgressPast(responce& record, int conceptNo, int scaleNo) {
    if (scaleNo < record.ScaleCount) {
        record.CurConcept = static_cast<std::uint8_t>(conceptNo);
        record.CurScale = static_cast<std::uint8_t>(scaleNo + 1);
    } else if (conceptNo < record.ConceptCount) {
        record.CurConcept = static_cast<std::uint8_t>(conceptNo + 1);
        record.CurScale = 1;
    } else {
        record.CurConcept = static_cast<std::uint8_t>(conceptNo + 1);
        record.CurScale = static_cast<std::uint8_t>(scaleNo + 1);
    }
}

} // namespace korva

#pragma once
// The case record: one participant, the scales and concepts presented, the progress through the
// rating procedure and the answers. The program holds exactly one of these (CaseData, case/CaseState.h).
// Texts are UTF-8 so that the engine and the readers need no toolkit.

#include "analysis/FixedArray.h"

#include <cstdint>
#include <optional>
#include <string>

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
};

// The completeness rule: every item is answered once the progress stands one past the last concept.
// The rating procedure leaves it there after the last answer, and the case files say the same in
// their "complete" key.
inline bool IsComplete(const responce& record) {
    return record.CurConcept == record.ConceptCount + 1;
}

} // namespace korva

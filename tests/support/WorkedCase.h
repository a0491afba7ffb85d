#pragma once
// The small worked case of the engine: four concepts rated on three scales, every item answered. The
// engine's tests check its numbers; the tests of the windows, the case files and the case run use it
// as a case that the analysis takes.

#include "analysis/CaseRecord.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korva::test {

// WorkedRatings[c - 1][s - 1]: the answer to concept c on scale s.
inline constexpr std::array<std::array<int, 3>, 4> WorkedRatings{
    {{10, 20, 30}, {40, 35, 80}, {70, 60, 50}, {90, 95, 60}}};

// The answers as rows, one per concept.
inline std::vector<std::vector<int>> WorkedRows() {
    std::vector<std::vector<int>> rows;
    for (const auto& row : WorkedRatings) {
        rows.push_back({row[0], row[1], row[2]});
    }
    return rows;
}

// The worked case, complete, with the given scale and concept texts (empty without them).
inline responce WorkedCase(const std::array<std::string, 3>& scales = {},
                           const std::array<std::string, 4>& concepts = {}) {
    responce r;
    r.ScaleCount = 3;
    r.ConceptCount = 4;
    for (int s = 1; s <= 3; ++s) {
        r.ScaleNames[s] = scales[static_cast<std::size_t>(s - 1)];
    }
    for (int c = 1; c <= 4; ++c) {
        r.ConceptNames[c] = concepts[static_cast<std::size_t>(c - 1)];
        for (int s = 1; s <= 3; ++s) {
            r.Ratings[c][s] = static_cast<std::uint8_t>(
                WorkedRatings[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(s - 1)]);
        }
    }
    r.CurConcept = 5;
    r.CurScale = 4;
    return r;
}

} // namespace korva::test

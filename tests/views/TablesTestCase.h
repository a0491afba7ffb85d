#pragma once
// Cases for the tables window and the answers table: the engine's small worked case, or one of any
// size, analysed.

#include "analysis/Fanal.h"
#include "case/CaseState.h"

#include "WorkedCase.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace tables_test {

// Loads a case and analyses it. The locale is pinned to one with a decimal comma, so that a number
// written with the locale's separator would show.
inline bool LoadCase(const std::vector<std::string>& scales, const std::vector<std::string>& concepts,
                     const std::vector<std::vector<int>>& ratings) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    korva::cases::ResetCaseState();
    korva::responce& d = *korva::CaseData;
    d.Name = "Anna Muster";
    d.TestDate = "12.03.2024";
    d.ScaleCount = static_cast<std::uint8_t>(scales.size());
    d.ConceptCount = static_cast<std::uint8_t>(concepts.size());
    for (int s = 1; s <= d.ScaleCount; ++s) {
        d.ScaleNames[s] = scales[static_cast<std::size_t>(s - 1)];
    }
    for (int c = 1; c <= d.ConceptCount; ++c) {
        d.ConceptNames[c] = concepts[static_cast<std::size_t>(c - 1)];
        for (int s = 1; s <= d.ScaleCount; ++s) {
            d.Ratings[c][s] =
                static_cast<std::uint8_t>(ratings[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(s - 1)]);
        }
    }
    d.CurConcept = static_cast<std::uint8_t>(d.ConceptCount + 1);
    d.CurScale = static_cast<std::uint8_t>(d.ScaleCount + 1);
    korva::CaseComplete = true;
    korva::ResultsReady = korva::Fanal::RunAnalysis(d);
    return korva::ResultsReady;
}

// The worked case (tests/support/WorkedCase.h) with its texts, analysed.
inline bool LoadWorkedCase() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    korva::cases::ResetCaseState();
    korva::responce& d = *korva::CaseData;
    d = korva::test::WorkedCase({"LUSTIG-TRAURIG", "AKTIV-PASSIV", "GESUND-KRANK"},
                                {"MUTTER", "VATER", "ICH SELBST", "ARBEIT"});
    d.Name = "Anna Muster";
    d.TestDate = "12.03.2024";
    korva::CaseComplete = true;
    korva::ResultsReady = korva::Fanal::RunAnalysis(d);
    return korva::ResultsReady;
}

} // namespace tables_test

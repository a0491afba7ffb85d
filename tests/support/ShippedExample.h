#pragma once
// The shipped example (examples/beispiel.csv: the 13 default concepts rated on the 13 default scales) as
// the complete case of a participant.

#include "analysis/CaseRecord.h"
#include "io/CsvRatings.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdint>

namespace korva::test {

inline responce ShippedExample() {
    responce r;
    EXPECT_FALSE(io::ReadRatingsCsv(QStringLiteral(KORVA_SOURCE_DIR "/examples/beispiel.csv"), r));
    r.Name = "Anna Beispiel";
    r.BirthDate = "01.02.1990";
    r.TestDate = "15.12.2026";
    r.CurConcept = static_cast<std::uint8_t>(r.ConceptCount + 1);
    r.CurScale = static_cast<std::uint8_t>(r.ScaleCount + 1);
    return r;
}

} // namespace korva::test

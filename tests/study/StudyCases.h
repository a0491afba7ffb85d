#pragma once
// Small cases for the tests of many cases: a case under a file name, built from a table of answers.

#include "CaseFixtures.h"

#include "study/StudyCase.h"

#include <QStringList>

#include <vector>

namespace korva::test {

// A complete case of `scales` and `concepts` with answers[c - 1][s - 1], filed as `file`.
inline study::StudyCase StudyCaseOf(const QString& file, const QStringList& scales, const QStringList& concepts,
                                    const std::vector<std::vector<int>>& answers) {
    study::StudyCase c;
    c.file = file;
    c.record = BuildCase(
        scales, concepts,
        [&](int i, int s) { return answers[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(s - 1)]; },
        static_cast<int>(scales.size() * concepts.size()));
    return c;
}

} // namespace korva::test

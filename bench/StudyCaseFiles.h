#pragma once
// Case files of a made-up study for the benchmarks of many cases: `count` complete cases of
// `scales` x `concepts`, the same lists in each, answers that vary from case to case.

#include "study/StudyCase.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>

namespace korva::bench {

inline void WriteStudyCaseFiles(const QString& folder, int count, int scales = 40, int concepts = 40) {
    std::mt19937 rng(20261216);
    std::uniform_int_distribution<int> noise(-15, 15);
    responce r;
    r.ScaleCount = static_cast<std::uint8_t>(scales);
    r.ConceptCount = static_cast<std::uint8_t>(concepts);
    r.CurConcept = static_cast<std::uint8_t>(concepts + 1);
    r.CurScale = static_cast<std::uint8_t>(scales + 1);
    r.BirthDate = "01.02.1990";
    r.TestDate = "16.12.2026";
    for (int s = 1; s <= scales; ++s) {
        r.ScaleNames[s] = "LINKS" + std::to_string(s) + "-RECHTS" + std::to_string(s);
    }
    for (int c = 1; c <= concepts; ++c) {
        r.ConceptNames[c] = "BEGRIFF " + std::to_string(c);
    }
    for (int k = 1; k <= count; ++k) {
        r.Name = "Teilnehmer " + std::to_string(k);
        for (int c = 1; c <= concepts; ++c) {
            for (int s = 1; s <= scales; ++s) {
                // A profile per concept that the cases share, and each case's own deviation from it.
                const int profile = (c * 37 + s * 11) % 101;
                r.Ratings[c][s] = static_cast<std::uint8_t>(std::clamp(profile + noise(rng), 0, 100));
            }
        }
        const QString path = QDir(folder).filePath(QStringLiteral("fall%1.sed").arg(k, 4, 10, QLatin1Char('0')));
        if (const std::optional<io::WriteError> failed = study::WriteStudyCase(path, r)) {
            throw std::runtime_error(failed->message.toStdString());
        }
    }
}

// A folder of 1,000 such cases of 40 x 40, written once per run and removed at its end.
inline QString ThousandCaseFolder() {
    static QTemporaryDir dir;
    static const bool written = [] {
        WriteStudyCaseFiles(dir.path(), 1000);
        return true;
    }();
    (void)written;
    return dir.path();
}

} // namespace korva::bench

#pragma once
// Cases for the tests of case files, of many cases and of the command line: building a case and
// writing it to a file.

#include "WriteFailure.h"
#include "analysis/CaseRecord.h"
#include "io/CaseFile.h"
#include "io/CaseInvitation.h"

#include <QByteArray>
#include <QDir>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace korva::test {

// A case of `scales` and `concepts` whose concept c has the answer answer(c, s) on scale s (both
// 1-based), with the first `answered` answers given (all of them: the case is complete).
inline responce BuildCase(const QStringList& scales, const QStringList& concepts,
                          const std::function<int(int, int)>& answer, int answered) {
    responce r;
    const int scaleCount = static_cast<int>(scales.size());
    const int conceptCount = static_cast<int>(concepts.size());
    r.ScaleCount = static_cast<std::uint8_t>(scaleCount);
    r.ConceptCount = static_cast<std::uint8_t>(conceptCount);
    for (int s = 1; s <= scaleCount; ++s) {
        r.ScaleNames[s] = scales[s - 1].toStdString();
    }
    for (int c = 1; c <= conceptCount; ++c) {
        r.ConceptNames[c] = concepts[c - 1].toStdString();
        for (int s = 1; s <= scaleCount; ++s) {
            r.Ratings[c][s] = static_cast<std::uint8_t>(answer(c, s));
        }
    }
    const bool complete = answered == scaleCount * conceptCount;
    r.CurConcept = static_cast<std::uint8_t>(complete ? conceptCount + 1 : answered / scaleCount + 1);
    r.CurScale = static_cast<std::uint8_t>(complete ? scaleCount + 1 : answered % scaleCount + 1);
    return r;
}

// Writes `record` as the case file `name` in `dir`; returns its path.
inline QString WriteCase(const QDir& dir, const QString& name, const responce& record) {
    const QString path = dir.filePath(name);
    QString error;
    EXPECT_EQ(test::WriteFailure(io::WriteCaseFile(path, record)), "");
    return path;
}

// Writes `record` as an invitation to answer in a browser, whose token has the hash `tokenSha256` and
// whose answers came from the browser with the ids "id-C-S"; returns its path.
inline QString WriteInvitation(const QDir& dir, const QString& name, const responce& record,
                               const std::string& tokenSha256 = std::string(64, 'a')) {
    io::CaseInvitation invitation{tokenSha256, {}};
    for (int c = 1; c <= record.ConceptCount; ++c) {
        for (int s = 1; s <= record.ScaleCount; ++s) {
            if (io::ItemAnswered(record, c, s)) {
                invitation.AnswerIds.push_back({c, s, "id-" + std::to_string(c) + "-" + std::to_string(s)});
            }
        }
    }
    const QString path = dir.filePath(name);
    QString error;
    EXPECT_EQ(test::WriteFailure(io::WriteInvitedCase(path, record, invitation)), "");
    return path;
}

// A ratings table (CSV with semicolons) of the scales "S1-T", "S2-T", ... and the concepts "B1", "B2",
// ..., with answers the analysis takes.
inline QByteArray RatingsTable(int scales, int concepts) {
    QByteArray table = "Begriff";
    for (int s = 1; s <= scales; ++s) {
        table += ";S" + QByteArray::number(s) + "-T";
    }
    table += "\r\n";
    for (int c = 1; c <= concepts; ++c) {
        table += "B" + QByteArray::number(c);
        for (int s = 1; s <= scales; ++s) {
            table += ";" + QByteArray::number((c * 37 + s * s * 11) % 101);
        }
        table += "\r\n";
    }
    return table;
}

} // namespace korva::test

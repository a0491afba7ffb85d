// Case files: the reader never crashes, accepts only what fits the record, and what it accepts is
// written back and read again unchanged.
#include "FuzzCheck.h"
#include "io/CaseFile.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

using namespace korva;

// Input that is refused must come with a usable error and ends there. Input that is accepted is
// first checked for ranges, then written and parsed into a second record that is compared field by
// field.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    responce record;
    if (const std::optional<io::ReadError> failed = io::ParseCaseJson(bytes, QStringLiteral("fuzz.sed"), record)) {
        FUZZ_CHECK(!failed->message.isEmpty() && failed->file == QStringLiteral("fuzz.sed"));
        return 0;
    }
    const int n = record.ConceptCount;
    const int m = record.ScaleCount;
    // Checked before the loops below, which index the 1-based tables up to n and m.
    FUZZ_CHECK(m >= 1 && m <= MaxScales && n >= 1 && n <= MaxConcepts);
    // A case read is complete exactly when its file says so.
    const bool complete = IsComplete(record);
    // toBool gives false for a missing key or one that is no boolean, so such a file must read as
    // unfinished.
    FUZZ_CHECK(QJsonDocument::fromJson(bytes).object().value(QStringLiteral("complete")).toBool() == complete);
    if (complete) {
        // IsComplete looks at the concept alone, so the scale is checked here: a complete case of
        // 40 x 40 stands at 41 and 41.
        FUZZ_CHECK(record.CurScale == m + 1);
    } else {
        // Unfinished progress is either not started, with both at 0, or on an existing item. A
        // mixture such as concept 3 with scale 0 is refused.
        FUZZ_CHECK((record.CurConcept == 0 && record.CurScale == 0) ||
                   (record.CurConcept >= 1 && record.CurConcept <= n && record.CurScale >= 1 && record.CurScale <= m));
    }
    for (int c = 1; c <= n; ++c) {
        for (int s = 1; s <= m; ++s) {
            FUZZ_CHECK(record.Ratings[c][s] <= MaxRating);
            const ResponseTime& t = record.ResponseTimes[c][s];
            // A time of 0 ms is allowed, but a time without an answer is not.
            FUZZ_CHECK(!t || (*t >= 0 && *t <= MaxResponseTimeMs && io::ItemAnswered(record, c, s)));
        }
    }

    responce again;
    FUZZ_CHECK(!io::ParseCaseJson(io::CaseToJson(record), QStringLiteral("fuzz.sed"), again));
    FUZZ_CHECK(IsComplete(again) == complete);
    FUZZ_CHECK(again.Name == record.Name && again.BirthDate == record.BirthDate && again.TestDate == record.TestDate);
    FUZZ_CHECK(again.ScaleCount == m && again.ConceptCount == n);
    FUZZ_CHECK(again.CurConcept == record.CurConcept && again.CurScale == record.CurScale);
    for (int s = 1; s <= m; ++s) {
        FUZZ_CHECK(again.ScaleNames[s] == record.ScaleNames[s]);
    }
    for (int c = 1; c <= n; ++c) {
        FUZZ_CHECK(again.ConceptNames[c] == record.ConceptNames[c]);
        for (int s = 1; s <= m; ++s) {
            // The stored rating of an unanswered item carries no meaning, so it may differ after
            // the round trip. Its time is still compared below.
            FUZZ_CHECK(!io::ItemAnswered(record, c, s) || again.Ratings[c][s] == record.Ratings[c][s]);
            FUZZ_CHECK(again.ResponseTimes[c][s] == record.ResponseTimes[c][s]);
        }
    }
    return 0;
}

// Ratings tables: the reader never crashes, accepts only what fits the record, and a table it accepts,
// written out again, reads back to the same texts and answers.
#include "FuzzCheck.h"
#include "io/CsvExport.h"
#include "io/CsvRatings.h"

#include <cstddef>
#include <cstdint>

using namespace korva;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    responce record;
    if (const std::optional<io::ReadError> failed = io::ParseRatingsCsv(bytes, QStringLiteral("fuzz.csv"), record)) {
        FUZZ_CHECK(!failed->message.isEmpty() && failed->line >= 0);
        return 0;
    }
    const int m = record.ScaleCount;
    const int n = record.ConceptCount;
    FUZZ_CHECK(m >= 1 && m <= MaxScales && n <= MaxConcepts);
    for (int c = 1; c <= n; ++c) {
        for (int s = 1; s <= m; ++s) {
            FUZZ_CHECK(record.Ratings[c][s] <= MaxRating);
        }
    }

    QByteArray csv;
    QString error;
    if (!io::RatingsToCsv(record, csv, error)) {
        // Only a table too large for the reader may be refused: every text it took has content.
        FUZZ_CHECK(error.contains(QStringLiteral("KiB")));
        return 0;
    }
    responce again;
    FUZZ_CHECK(!io::ParseRatingsCsv(csv, QStringLiteral("again.csv"), again));
    FUZZ_CHECK(again.ScaleCount == m && again.ConceptCount == n);
    for (int s = 1; s <= m; ++s) {
        FUZZ_CHECK(again.ScaleNames[s] == record.ScaleNames[s]);
    }
    for (int c = 1; c <= n; ++c) {
        FUZZ_CHECK(again.ConceptNames[c] == record.ConceptNames[c]);
        for (int s = 1; s <= m; ++s) {
            FUZZ_CHECK(again.Ratings[c][s] == record.Ratings[c][s]);
        }
    }
    return 0;
}

// Scale and concept lists: the reader never crashes and gives at most the asked number of entries,
// each one line and never empty.
#include "FuzzCheck.h"
#include "io/ListFile.h"

#include <cstddef>
#include <cstdint>

using namespace korva;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const int maxEntries : {io::MaxListEntries, 1}) {
        io::ListEntries read;
        if (const std::optional<io::ReadError> failed =
                io::ParseList(bytes, QStringLiteral("fuzz.ska"), read, maxEntries)) {
            FUZZ_CHECK(!failed->message.isEmpty() && failed->file == QStringLiteral("fuzz.ska"));
            FUZZ_CHECK(read.entries.isEmpty() && read.total == 0);
            continue;
        }
        FUZZ_CHECK(read.entries.size() <= maxEntries);
        FUZZ_CHECK(read.total == read.entries.size() + read.dropped);
        FUZZ_CHECK(read.dropped >= 0 && read.total >= 1);
        for (const QString& entry : read.entries) {
            FUZZ_CHECK(!entry.isEmpty());
            FUZZ_CHECK(!entry.contains(QLatin1Char('\n')));
        }
    }
    return 0;
}

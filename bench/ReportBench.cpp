// Time of the case report against the length of one text: the example case with its participant's
// name, or its first scale, made 1 kB to 1 MB long. Every text is wrapped onto the pages, so the time
// should grow in proportion to the length; a 1 MB name should take well under 2 s.
#include "analysis/Fanal.h"
#include "io/CaseFile.h"
#include "report/CaseReport.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace korva;

namespace {

// A text of `length` bytes: words of a thousand letters, each wider than a line, between blanks; with
// `hyphen`, split in the middle into two poles.
std::string LongText(std::int64_t length, bool hyphen) {
    std::string text;
    for (std::int64_t i = 0; i < length; ++i) {
        text += i % 1000 == 999 ? ' ' : static_cast<char>('a' + i % 26);
    }
    if (hyphen) {
        text[text.size() / 2] = '-';
    }
    return text;
}

// The report of the example case, whose name (0) or first scale (1) is state.range(1) bytes long.
void BM_Report(benchmark::State& state) {
    responce record;
    if (const auto failed = io::ReadCaseFile(QStringLiteral(KORVA_SOURCE_DIR "/examples/beispiel.sed"), record)) {
        state.SkipWithError(failed->message.toStdString().c_str());
        return;
    }
    const bool scale = state.range(0) == 1;
    (scale ? record.ScaleNames[1] : record.Name) = LongText(state.range(1), scale);
    const auto result = std::make_unique<const Fanal::AnalysisResult>(Fanal::Analyse(record));
    if (!result->Successful()) {
        state.SkipWithError("analysis failed");
        return;
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bericht.pdf"));
    for (auto _ : state) {
        QString error;
        if (!report::WriteCaseReport(record, *result, {}, pdf, error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
    }
    state.SetLabel(std::string(scale ? "scale " : "name ") + std::to_string(state.range(1) / 1000) + " kB");
}
BENCHMARK(BM_Report)
    ->ArgsProduct({{0, 1}, {1000, 10000, 100000, 1000000}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

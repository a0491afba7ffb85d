// Time of the case report against the length of one text: the example case with its participant's
// name, or its first scale, made 1 kB to 1 MB long. A long text stands shortened in the tables and
// charts and whole once (up to 20,000 characters) at the end, so the time stays far below a second;
// and the largest cases a case file can hold, in words of three letters (the most places to wrap),
// report in under 5 s.
#include "analysis/Fanal.h"
#include "io/CaseFile.h"
#include "report/CaseReport.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace korva;

namespace {

// A text of `length` bytes: words of `word` - 1 letters (by default a thousand, each wider than a line)
// between blanks; with `hyphen`, split in the middle into two poles.
std::string LongText(std::int64_t length, bool hyphen, int word = 1000) {
    std::string text;
    for (std::int64_t i = 0; i < length; ++i) {
        text += i % word == word - 1 ? ' ' : static_cast<char>('a' + i % 26);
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
        if (const std::optional<io::WriteError> failed = report::WriteCaseReport(record, *result, {}, pdf)) {
            state.SkipWithError(failed->message.toStdString().c_str());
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

// The largest cases the reader takes (a case file holds at most 4 MiB): 40 concepts of 90 kB each (0),
// one scale of 200 kB (1), and 40 scales and 40 concepts of 1,000 characters each, the longest texts
// that stand whole in every table and chart (2). Each must report in under 5 s.
void BM_ReportOfTheLargestCases(benchmark::State& state) {
    responce record;
    if (const auto failed = io::ReadCaseFile(QStringLiteral(KORVA_SOURCE_DIR "/examples/beispiel.sed"), record)) {
        state.SkipWithError(failed->message.toStdString().c_str());
        return;
    }
    const int kind = static_cast<int>(state.range(0));
    if (kind == 2) {
        record.ScaleCount = 40;
        for (int s = 1; s <= 40; ++s) {
            record.ScaleNames[s] = LongText(1'000, true, 4);
            record.ScaleNames[s][0] = static_cast<char>('A' + s % 26);
        }
    }
    if (kind != 1) {
        record.ConceptCount = 40;
        for (int c = 1; c <= 40; ++c) {
            record.ConceptNames[c] = std::to_string(c) + LongText(kind == 0 ? 90'000 : 997, false, 4);
            for (int s = 1; s <= record.ScaleCount; ++s) {
                record.Ratings[c][s] = static_cast<std::uint8_t>((c * 37 + s * s * 11) % 101);
                record.ResponseTimes[c][s].reset();
            }
        }
        record.CurConcept = 41;
        record.CurScale = static_cast<std::uint8_t>(record.ScaleCount + 1);
    } else {
        record.ScaleNames[1] = LongText(200'000, true, 4);
    }
    // Only what the reader takes counts: write the case and read it back.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("gross.sed"));
    responce read;
    if (io::WriteCaseFile(file, record) || io::ReadCaseFile(file, read)) {
        state.SkipWithError("the reader does not take the case");
        return;
    }
    const auto result = std::make_unique<const Fanal::AnalysisResult>(Fanal::Analyse(read));
    if (!result->Successful()) {
        state.SkipWithError("analysis failed");
        return;
    }
    const QString pdf = dir.filePath(QStringLiteral("bericht.pdf"));
    for (auto _ : state) {
        if (const std::optional<io::WriteError> failed = report::WriteCaseReport(read, *result, {}, pdf)) {
            state.SkipWithError(failed->message.toStdString().c_str());
            break;
        }
    }
    static const char* const Labels[] = {"40 concepts of 90 kB (target: < 5 s)", "a scale of 200 kB (target: < 5 s)",
                                         "40 x 40 texts of 1,000 characters (target: < 5 s)"};
    state.SetLabel(Labels[kind]);
}
BENCHMARK(BM_ReportOfTheLargestCases)
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

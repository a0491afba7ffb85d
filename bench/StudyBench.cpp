// Timing of the work on many cases: listing a folder of 1,000 case files of 40 x 40 (the case library
// must list them in under one second), the long table of 1,000 such cases, the comparison of 100.
#include "StudyCaseFiles.h"

#include "study/CaseListing.h"
#include "study/Comparison.h"
#include "study/LongTable.h"
#include "study/MeanCase.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <vector>

using namespace korva;

namespace {

// Takes the first `count` files of the folder's listing, or as many as there are. An unreadable
// file throws, so no benchmark runs on a study with empty records in it.
std::vector<study::StudyCase> ReadCases(int count) {
    const QStringList files = study::CaseFilesInFolder(bench::ThousandCaseFolder()).mid(0, count);
    std::vector<study::StudyCase> cases(static_cast<std::size_t>(files.size()));
    for (qsizetype k = 0; k < files.size(); ++k) {
        if (const auto failed = study::ReadStudyCase(files[k], cases[static_cast<std::size_t>(k)])) {
            throw std::runtime_error(failed->message.toStdString());
        }
    }
    return cases;
}

void BM_ListCaseFolder(benchmark::State& state) {
    // Fetched before the loop: the first call of a run writes the 1,000 files, and that must not
    // count as listing time.
    const QString folder = bench::ThousandCaseFolder();
    for (auto _ : state) {
        const study::CaseListing listing = study::ListCaseFolder(folder);
        // A listing that left files out would pass for a faster one, so the count is held against
        // the number of files written.
        if (listing.cases.size() != 1000) {
            state.SkipWithError("not every case listed");
        }
        benchmark::DoNotOptimize(listing);
    }
}
BENCHMARK(BM_ListCaseFolder)->Unit(benchmark::kMillisecond);

void BM_ReadAndWriteLongTable(benchmark::State& state) {
    QTemporaryDir out;
    const QString path = out.filePath("lang.csv");
    for (auto _ : state) {
        // Read anew in every pass, so the figure covers parsing the 1,000 files as well as writing
        // the table. Each pass writes to the same path.
        const std::vector<study::StudyCase> cases = ReadCases(1000);
        if (const std::optional<io::WriteError> failed = study::WriteLongTableFile(cases, path)) {
            state.SkipWithError(failed->reason.toStdString().c_str());
        }
    }
}
BENCHMARK(BM_ReadAndWriteLongTable)->Unit(benchmark::kMillisecond);

void BM_Compare(benchmark::State& state) {
    // Reading stays outside the loop here; matching and comparing are what is timed.
    const std::vector<study::StudyCase> cases = ReadCases(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Made afresh in each pass because CompareCases is given the match by std::move below, and
        // a moved-from match cannot be used again.
        study::CaseMatch match;
        QString error;
        if (!study::MatchCases(cases, match, error)) {
            state.SkipWithError(error.toStdString().c_str());
        }
        benchmark::DoNotOptimize(study::CompareCases(cases, std::move(match)));
    }
}
BENCHMARK(BM_Compare)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_MeanCase(benchmark::State& state) {
    const std::vector<study::StudyCase> cases = ReadCases(1000);
    for (auto _ : state) {
        study::CaseMatch match;
        QString error;
        if (!study::MatchCases(cases, match, error)) {
            state.SkipWithError(error.toStdString().c_str());
        }
        // A fixed date, the test date of the made-up cases, keeps the input the same on whichever
        // day the benchmark runs.
        benchmark::DoNotOptimize(study::MeanCase(cases, match, QDate(2026, 12, 16)));
    }
}
BENCHMARK(BM_MeanCase)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

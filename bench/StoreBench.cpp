// What the case library's first screen needs of a database (every case's name, dates, size and
// progress, without the answers), timed on the study that bench/database.sh puts into a database
// (KORVA_BENCH_DATABASE); and the same of a folder of as many case files (KORVA_BENCH_FOLDER), beside it.
#include "store/CaseStore.h"

#include <QString>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace korva;

namespace {

void ListSummaries(benchmark::State& state, const char* variable) {
    const char* location = std::getenv(variable);
    if (location == nullptr || *location == '\0') {
        state.SkipWithError((std::string(variable) + " is not set (bench/database.sh sets it)").c_str());
        return;
    }
    QString error;
    const std::unique_ptr<store::CaseStore> cases = store::OpenStore(QString::fromUtf8(location), error);
    if (!cases) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    std::vector<store::CaseSummary> summaries;
    for (auto _ : state) {
        if (!cases->Summaries(summaries, error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(summaries.data());
    }
    state.counters["cases"] = static_cast<double>(summaries.size());
}

void BM_DatabaseSummaries(benchmark::State& state) {
    ListSummaries(state, "KORVA_BENCH_DATABASE");
}
BENCHMARK(BM_DatabaseSummaries)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FolderSummaries(benchmark::State& state) {
    ListSummaries(state, "KORVA_BENCH_FOLDER");
}
BENCHMARK(BM_FolderSummaries)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

// Times the analysis of the example case (13 x 13), of a full 40 x 40 case and of a 13 x 13 case whose
// fifth factor needs some 150,000 power iterations, and reports the iterations of each factor: through
// RunAnalysis, which computes in the module's arrays, and through Analyse, which makes its own working
// arrays, on one thread and on two at once.
#include "analysis/Fanal.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

namespace {

namespace Fanal = korva::Fanal;

using Table13 = int[13][13];

// examples/beispiel.csv
const Table13 Example = {
    {16, 77, 78, 10, 53, 25, 40, 27, 23, 58, 22, 83, 14}, {36, 84, 63, 36, 45, 38, 44, 35, 14, 59, 29, 83, 25},
    {33, 72, 55, 35, 39, 31, 33, 40, 35, 57, 44, 55, 44}, {20, 56, 76, 34, 61, 21, 43, 29, 34, 61, 38, 74, 16},
    {14, 81, 92, 18, 47, 18, 34, 18, 21, 59, 18, 76, 12}, {89, 80, 0, 68, 21, 64, 36, 80, 54, 27, 98, 4, 96},
    {29, 81, 75, 15, 51, 29, 25, 17, 16, 69, 23, 89, 22}, {59, 75, 53, 49, 31, 35, 13, 47, 43, 35, 57, 75, 50},
    {88, 25, 15, 90, 65, 86, 66, 91, 88, 44, 52, 17, 76}, {11, 77, 83, 25, 48, 25, 23, 17, 26, 64, 21, 82, 9},
    {42, 89, 60, 49, 56, 44, 56, 49, 31, 52, 51, 54, 33}, {30, 85, 76, 36, 67, 38, 60, 41, 18, 63, 47, 75, 30},
    {33, 64, 78, 21, 50, 39, 42, 45, 33, 63, 38, 62, 43}};

// Two eigenvalues of nearly equal size in the deflated matrix: the fifth factor converges slowly.
const Table13 Slow = {
    {77, 17, 12, 44, 59, 9, 55, 56, 38, 48, 24, 46, 35},  {34, 65, 81, 67, 38, 77, 60, 52, 52, 74, 58, 38, 71},
    {16, 51, 54, 92, 62, 55, 71, 41, 75, 70, 54, 20, 23}, {86, 32, 31, 38, 68, 25, 52, 51, 39, 38, 24, 70, 49},
    {62, 30, 26, 49, 59, 20, 64, 51, 50, 31, 52, 64, 22}, {81, 28, 50, 27, 50, 20, 45, 55, 43, 48, 19, 73, 55},
    {15, 46, 72, 87, 53, 62, 72, 31, 50, 52, 50, 19, 50}, {61, 83, 31, 38, 37, 71, 41, 48, 58, 42, 66, 71, 47},
    {47, 48, 35, 10, 34, 39, 45, 58, 47, 29, 56, 71, 67}, {36, 100, 54, 53, 53, 75, 41, 44, 62, 53, 76, 61, 47},
    {100, 36, 6, 40, 64, 18, 39, 64, 45, 31, 39, 81, 28}, {64, 59, 51, 29, 32, 53, 42, 51, 54, 50, 50, 67, 64},
    {33, 67, 47, 55, 38, 79, 44, 55, 65, 41, 61, 39, 30}};

std::unique_ptr<korva::responce> FromTable(const Table13& table) {
    auto record = std::make_unique<korva::responce>();
    record->ScaleCount = 13;
    record->ConceptCount = 13;
    for (int c = 1; c <= 13; ++c) {
        for (int s = 1; s <= 13; ++s) {
            record->Ratings[c][s] = static_cast<std::uint8_t>(table[c - 1][s - 1]);
        }
    }
    return record;
}

// 40 concepts on 40 scales: three common factors plus noise, from a fixed seed. Only the raw output
// of the generator is used, so the case is the same with every standard library.
std::unique_ptr<korva::responce> Full40() {
    std::mt19937 rng(40u);
    auto uniform = [&rng] { return static_cast<double>(rng() % 2001) / 1000.0 - 1.0; }; // -1..1
    double concepts[40][3];
    for (auto& c : concepts) {
        for (double& v : c) {
            v = uniform();
        }
    }
    auto record = std::make_unique<korva::responce>();
    record->ScaleCount = 40;
    record->ConceptCount = 40;
    for (int s = 1; s <= 40; ++s) {
        const double w[3] = {uniform(), uniform(), uniform()};
        for (int c = 1; c <= 40; ++c) {
            const double* f = concepts[c - 1];
            double x = 50.0 + 30.0 * (w[0] * f[0] + w[1] * f[1] + w[2] * f[2]) + 12.0 * uniform();
            x = x < 0.0 ? 0.0 : (x > 100.0 ? 100.0 : x);
            record->Ratings[c][s] = static_cast<std::uint8_t>(x + 0.5);
        }
    }
    return record;
}

void ReportIterations(benchmark::State& state, const Fanal::FactorRunArray& runs) {
    long total = 0;
    for (int f = 1; f <= Fanal::FactorCount; ++f) {
        const long iterations = runs[f].iterations;
        state.counters["it" + std::to_string(f)] = static_cast<double>(iterations);
        total += iterations;
    }
    state.counters["it_total"] = static_cast<double>(total);
}

void RunInModule(benchmark::State& state, const korva::responce& record) {
    Fanal::CreateState();
    bool success = false;
    for (auto _ : state) {
        success = Fanal::RunAnalysis(record);
        benchmark::DoNotOptimize(success);
    }
    if (!success) {
        state.SkipWithError("the analysis did not succeed");
        return;
    }
    ReportIterations(state, Fanal::LastFactorRuns());
}

void AnalyseAsValue(benchmark::State& state, const korva::responce& record) {
    auto result = std::make_unique<Fanal::AnalysisResult>();
    for (auto _ : state) {
        *result = Fanal::Analyse(record);
        benchmark::DoNotOptimize(result->status);
    }
    if (!result->Successful()) {
        state.SkipWithError("the analysis did not succeed");
        return;
    }
    ReportIterations(state, result->factorRuns);
}

const korva::responce& ExampleCase() {
    static const auto record = FromTable(Example);
    return *record;
}
const korva::responce& FullCase() {
    static const auto record = Full40();
    return *record;
}
const korva::responce& SlowCase() {
    static const auto record = FromTable(Slow);
    return *record;
}

void BM_Example13x13(benchmark::State& state) {
    RunInModule(state, ExampleCase());
}
void BM_Full40x40(benchmark::State& state) {
    RunInModule(state, FullCase());
}
void BM_Slow13x13(benchmark::State& state) {
    RunInModule(state, SlowCase());
}
void BM_Analyse_Example13x13(benchmark::State& state) {
    AnalyseAsValue(state, ExampleCase());
}
void BM_Analyse_Full40x40(benchmark::State& state) {
    AnalyseAsValue(state, FullCase());
}
void BM_Analyse_Slow13x13(benchmark::State& state) {
    AnalyseAsValue(state, SlowCase());
}

} // namespace

BENCHMARK(BM_Example13x13)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Full40x40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Slow13x13)->Unit(benchmark::kMillisecond);
// The cases are built before the threads start: the benchmark's threads share nothing else.
BENCHMARK(BM_Analyse_Example13x13)->Unit(benchmark::kMicrosecond)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(BM_Analyse_Full40x40)->Unit(benchmark::kMicrosecond)->Threads(1)->Threads(2)->UseRealTime();
BENCHMARK(BM_Analyse_Slow13x13)->Unit(benchmark::kMillisecond)->Threads(1)->Threads(2)->UseRealTime();

BENCHMARK_MAIN();

// Timing of the distances of the concepts for 40 concepts on 40 scales: D of every pair, the tree by
// average linkage, the order of its leaves, all three as the distances window and `korva analyse`
// compute them, and the chart of the window drawn at 1920 x 1080. Opening the window or choosing a
// pair costs one computation and one drawing; both together should stay well under a frame (16.7 ms).
#include "analysis/ConceptDistances.h"
#include "charts/DistanceChart.h"
#include "platform/Surface.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>

using namespace korva;

namespace {

std::unique_ptr<responce> FortyByForty() {
    auto r = std::make_unique<responce>();
    r->ScaleCount = 40;
    r->ConceptCount = 40;
    std::mt19937 rng(27u);
    for (int c = 1; c <= 40; ++c) {
        r->ConceptNames[c] = "BEGRIFF " + std::to_string(c);
        for (int s = 1; s <= 40; ++s) {
            r->Ratings[c][s] = static_cast<std::uint8_t>(rng() % 101);
        }
    }
    return r;
}

void Distances(benchmark::State& state) {
    const auto r = FortyByForty();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ConceptDistances(r->Ratings, 40, 40));
    }
}
BENCHMARK(Distances)->Unit(benchmark::kMicrosecond);

void Tree(benchmark::State& state) {
    const auto r = FortyByForty();
    const ConceptDistanceMatrix d = ConceptDistances(r->Ratings, 40, 40);
    for (auto _ : state) {
        benchmark::DoNotOptimize(AverageLinkage(d));
    }
}
BENCHMARK(Tree)->Unit(benchmark::kMicrosecond);

void DistancesTreeAndOrder(benchmark::State& state) {
    const auto r = FortyByForty();
    for (auto _ : state) {
        const ConceptDistanceMatrix d = ConceptDistances(r->Ratings, 40, 40);
        const std::vector<ConceptJoin> joins = AverageLinkage(d);
        benchmark::DoNotOptimize(LeafOrder(joins, 40));
    }
}
BENCHMARK(DistancesTreeAndOrder)->Unit(benchmark::kMicrosecond);

// Computing and drawing, as the window does when it opens.
void ChartOf1920x1080(benchmark::State& state) {
    const auto r = FortyByForty();
    platform::Surface surface;
    surface.resize(1344, 1047); // the chart's part of a window at 1920 x 1080
    surface.SetImageSize(surface.size());
    for (auto _ : state) {
        const charts::DistanceChartData data = charts::DistanceChartOf(*r, 1, 2);
        surface.Clear(Qt::white);
        const charts::DistanceChartGeometry g =
            charts::LayOutDistanceChart(surface.canvas(), surface.width(), surface.height(), data);
        charts::DrawDistanceChart(surface.canvas(), g, data);
        benchmark::DoNotOptimize(surface.image().constBits());
    }
}
BENCHMARK(ChartOf1920x1080)->Unit(benchmark::kMillisecond);

} // namespace

// Timing of the factor-space chart: one redraw (clear the surface, draw axes, labels and every
// concept, finish the painting) for 40 concepts on 40 scales at 1920 x 1080. Turning the chart by a
// mouse click costs one such redraw, so it should stay well under a frame at 60 Hz (16.7 ms).
#include "analysis/Fanal.h"
#include "case/CaseState.h"
#include "platform/Surface.h"
#include "views/fasForm.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

using namespace korva;
using cases::ResetCaseState;

namespace {

void LoadLargeCase() {
    ResetCaseState();
    CaseData->Name = "Benchmark";
    CaseData->ScaleCount = 40;
    CaseData->ConceptCount = 40;
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<double> loading(-1.0, 1.0);
    std::uniform_real_distribution<double> score(-2.0, 2.0);
    for (int s = 1; s <= 40; ++s) {
        CaseData->ScaleNames[s] = "LINKS" + std::to_string(s) + "-RECHTS" + std::to_string(s);
        for (int k = 1; k <= 3; ++k) {
            Fanal::Loadings[k][s] = loading(rng);
        }
    }
    for (int c = 1; c <= 40; ++c) {
        CaseData->ConceptNames[c] = "BEGRIFF " + std::to_string(c);
        for (int k = 1; k <= 3; ++k) {
            Fanal::FactorScores[c][k] = score(rng);
        }
    }
    ResultsReady = true;
}

// limit in hundredths: 0 labels every axis end with all 40 scales, 50 is the limit at start.
void BM_FasChartRedraw(benchmark::State& state) {
    LoadLargeCase();
    TfasForm form;
    form.resize(1920, 1080);
    FasUnit::SatLimit = static_cast<double>(state.range(0)) / 100.0;
    form.FormActivate();
    for (auto _ : state) {
        form.Redraw();
        benchmark::DoNotOptimize(form.surface->image().constBits()); // finishes the painting
    }
    state.SetLabel("40 concepts, 40 scales, 1920x1080, limit " + std::to_string(state.range(0)) + "/100");
}
BENCHMARK(BM_FasChartRedraw)->Arg(0)->Arg(50)->Unit(benchmark::kMillisecond);

// A turn by the right mouse button: the angle changes and the chart is drawn again.
void BM_FasChartTurn(benchmark::State& state) {
    LoadLargeCase();
    TfasForm form;
    form.resize(1920, 1080);
    FasUnit::SatLimit = 0.5;
    form.FormActivate();
    for (auto _ : state) {
        form.RotateButtonMouseUp(Qt::RightButton);
        benchmark::DoNotOptimize(form.surface->image().constBits());
    }
}
BENCHMARK(BM_FasChartTurn)->Unit(benchmark::kMillisecond);

} // namespace

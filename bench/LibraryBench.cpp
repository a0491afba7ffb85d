// The windows of many cases: the case library showing a folder of 1,000 cases of 40 x 40 (read, listed,
// sorted, filtered), its first screen over a database (KORVA_BENCH_DATABASE: the URI, as bench/database.sh
// sets it), and the comparison window redrawing its chart of 100 such cases with the mean band.
#include "StudyCaseFiles.h"
#include "library/CaseLibraryForm.h"
#include "library/ComparisonForm.h"
#include "study/CaseListing.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

#include <benchmark/benchmark.h>

using namespace korva;
using library::CaseLibraryForm;
using library::ComparisonForm;

namespace {

void BM_LibraryShowsAThousandCases(benchmark::State& state) {
    CaseLibraryForm form;
    const QString folder = bench::ThousandCaseFolder();
    for (auto _ : state) {
        form.SetFolder(folder);
        if (form.Grid->rowCount() != 1000) {
            state.SkipWithError("not every case listed");
        }
    }
}
BENCHMARK(BM_LibraryShowsAThousandCases)->Unit(benchmark::kMillisecond);

// From the command to the list on screen: the database opened, every case's summary read, the list filled,
// sorted, its columns fitted and painted.
void BM_LibraryFirstScreenFromADatabase(benchmark::State& state) {
    const QString uri = qEnvironmentVariable("KORVA_BENCH_DATABASE");
    if (uri.isEmpty()) {
        state.SkipWithError("KORVA_BENCH_DATABASE is not set (bench/database.sh sets it)");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        // The window is made before (with the program's other windows) and goes after.
        state.PauseTiming();
        auto form = std::make_unique<CaseLibraryForm>();
        form->resize(1920, 1080);
        form->SetFolder(uri); // hidden: read once shown
        state.ResumeTiming();
        form->show();
        QCoreApplication::processEvents();
        rows = form->Grid->rowCount();
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
        if (rows == 0) {
            state.SkipWithError("no case listed");
        }
    }
    state.counters["cases"] = rows;
}
BENCHMARK(BM_LibraryFirstScreenFromADatabase)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LibraryFilter(benchmark::State& state) {
    CaseLibraryForm form;
    form.SetFolder(bench::ThousandCaseFolder());
    for (auto _ : state) {
        form.FilterEdit->setText(QStringLiteral("Teilnehmer 99"));
        form.FilterEdit->clear();
    }
}
BENCHMARK(BM_LibraryFilter)->Unit(benchmark::kMillisecond);

void BM_ComparisonChartOfAHundredCases(benchmark::State& state) {
    ComparisonForm form;
    form.resize(1920, 1080);
    form.MeanCheck->setChecked(true);
    if (!form.LoadCases(study::CaseFilesInFolder(bench::ThousandCaseFolder()).mid(0, 100))) {
        state.SkipWithError("cases not compared");
        return;
    }
    int conceptNo = 1;
    for (auto _ : state) {
        conceptNo = conceptNo % 40 + 1;
        form.SetConceptNo(conceptNo); // redraws the chart and refills the 4,950 pairs
    }
}
BENCHMARK(BM_ComparisonChartOfAHundredCases)->Unit(benchmark::kMillisecond);

} // namespace

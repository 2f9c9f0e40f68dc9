// The band analysis of a 30-element array as the user waits for it: the
// model written and nec2c run once per frequency over the whole sweep,
// the engine's output read back. Needs nec2c on PATH.
#include <benchmark/benchmark.h>

#include "analysis/analysis.h"
#include "console/backend_script.h"
#include "console/screen.h"
#include "shell/headless.h"

namespace {

// 14 to 30 MHz, rear diameter 1 inch, TAU 0.965, SIGMA 0.18: thirty
// elements, entered and calculated for 200 ohms as a user would.
torva::Design thirtyElements() {
    return torva::runHeadless("nnd14\n30\n1\ny\n.965\n.18\n\nc\n\n200\nn\n").design;
}

void AnalyseThirtyElementBand(benchmark::State& state) {
    const torva::Design design = thirtyElements();
    if (design.N != 30 || design.CALCULATED != 1) {
        state.SkipWithError("the design did not come out with 30 elements");
        return;
    }
    const auto frequencies = torva::sweepFrequencies(design, torva::kSweepFrequencies);
    for (auto _ : state) {
        torva::ScriptBackend backend("");
        torva::Screen screen(backend);
        const torva::BandAnalysis band = torva::analyseBand(screen, design, frequencies);
        if (band.end != torva::AnalysisEnd::Done) {
            state.SkipWithError(band.problem.c_str());
            return;
        }
        benchmark::DoNotOptimize(band.points.data());
    }
    int segments = 0;
    for (int s : torva::modelSegments(design)) segments += s;
    state.counters["segments"] = segments;
    state.counters["frequencies"] = double(frequencies.size());
    state.SetItemsProcessed(state.iterations() * int64_t(frequencies.size()));
}
BENCHMARK(AnalyseThirtyElementBand)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

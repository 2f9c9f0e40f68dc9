// The feeder tuned in the engine as the user waits for it (key T of the
// band picture): the worked design of the calculation (14 to 30 MHz, 1 inch,
// TAU 0.90, SIGMA 0.16, feeder for 50 ohms), feeders from 50 to 600 ohms,
// each swept over the band with the refined sweep, one engine per online
// processor. Beside it the refined sweep of the one design alone, as the
// band picture runs it. Needs nec2c on PATH.
//
// The engines are child processes: their CPU time is the counter
// engine_cpu_s. One tuning takes tens of seconds, so each run is one
// tuning; ask for repetitions.
#include <benchmark/benchmark.h>

#include "analysis/analysis.h"
#include "engine/tune.h"
#include "bench_support.h"

namespace {

using namespace torva;
using bench::childrenCpu_s;

Design workedDesign() { return runHeadless("nnd14\n30\n1\ny\n.9\n.16\n\nc\n\n50\nn\n").design; }

bool designFits(benchmark::State& state, const Design& design) {
    if (design.CALCULATED == 1 && design.ZCHAR == 73) return true;
    state.SkipWithError("the worked design did not come out with its 73 ohm feeder");
    return false;
}

void TuneWorkedDesign(benchmark::State& state) {
    const Design design = workedDesign();
    if (!designFits(state, design)) return;
    const double cpuBefore_s = childrenCpu_s();
    size_t runs = 0, feeders = 0;
    float chosen = 0;
    for (auto _ : state) {
        const FeederTuning t = tuneFeeder(design, engineSlots(), kPlotRight - kPlotLeft, [](const TuneProgress&) { return true; });
        if (t.end != AnalysisEnd::Done || t.candidates.empty()) {
            state.SkipWithError(t.problem.c_str());
            return;
        }
        runs = t.engineRuns;
        feeders = t.candidates.size();
        chosen = t.candidates[t.chosen].ZCHAR;
    }
    state.counters["engine_cpu_s"] = (childrenCpu_s() - cpuBefore_s) / double(state.iterations());
    state.counters["frequencies"] = double(runs);
    state.counters["feeders"] = double(feeders);
    state.counters["chosen_ohms"] = chosen;
    state.counters["engines"] = engineSlots();
}
BENCHMARK(TuneWorkedDesign)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void RefinedSweepWorkedDesign(benchmark::State& state) {
    const Design design = workedDesign();
    if (!designFits(state, design)) return;
    const double cpuBefore_s = childrenCpu_s();
    size_t frequencies = 0;
    for (auto _ : state) {
        const auto sweeps = refinedSweeps({design}, engineSlots(), kPlotRight - kPlotLeft, [](const RefineProgress&) { return true; });
        if (sweeps.at(0).end != AnalysisEnd::Done) {
            state.SkipWithError(sweeps[0].problem.c_str());
            return;
        }
        frequencies = sweeps[0].points.size();
    }
    state.counters["engine_cpu_s"] = (childrenCpu_s() - cpuBefore_s) / double(state.iterations());
    state.counters["frequencies"] = double(frequencies);
}
BENCHMARK(RefinedSweepWorkedDesign)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

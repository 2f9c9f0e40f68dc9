// The band analysis of a 30-element array as the user waits for it: the
// model written and nec2c run over the whole sweep, a few frequencies a
// process (at most kFrequenciesPerRun), the engine's output read back; with
// one engine at a time and with one engine per online processor. Beside
// them the floor: the same model run by one nec2c process over all the
// frequencies (one FR card), which pays for starting a process and reading
// a model only once. Needs nec2c on PATH.
//
// The benchmark's own CPU time leaves out the engines, which are child
// processes; their CPU time (user + system, from the collected children)
// is the counter engine_cpu_s, per sweep. One sweep takes seconds, so each
// run of a benchmark is one sweep: ask for repetitions (and, on a shared
// machine, --benchmark_enable_random_interleaving=true, so that the three
// meet the same load).
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "analysis/analysis.h"
#include "bench_support.h"
#include "engine/nec/ground.h"
#include "engine/processes/process.h"
#include "format/text.h"
#include "model/units.h"

namespace {

using namespace torva;
using bench::childrenCpu_s;

// 14 to 30 MHz, rear diameter 1 inch, TAU 0.965, SIGMA 0.18: thirty
// elements, entered and calculated for 200 ohms as a user would.
Design thirtyElements() { return runHeadless("nnd14\n30\n1\ny\n.965\n.18\n\nc\n\n200\nn\n").design; }

bool designFits(benchmark::State& state, const Design& design) {
    if (design.N == 30 && design.CALCULATED == 1) return true;
    state.SkipWithError("the design did not come out with 30 elements");
    return false;
}

void reportSweep(benchmark::State& state, const Design& design, size_t frequencies, double engineCpu_s) {
    int segments = 0;
    for (int s : modelSegments(design)) segments += s;
    state.counters["segments"] = segments;
    state.counters["frequencies"] = double(frequencies);
    state.counters["engine_cpu_s"] = engineCpu_s / double(state.iterations());
}

// The sweep with state.range(0) engines at once.
void AnalyseThirtyElementBand(benchmark::State& state) {
    const Design design = thirtyElements();
    if (!designFits(state, design)) return;
    const auto frequencies = sweepFrequencies(design, kSweepFrequencies);
    const unsigned engines = unsigned(state.range(0));
    const double cpuBefore_s = childrenCpu_s();
    for (auto _ : state) {
        const BandAnalysis band = runEngines(design, frequencies, engines, [](const SweepProgress&) { return true; });
        if (band.end != AnalysisEnd::Done || band.points.size() != frequencies.size()) {
            state.SkipWithError(band.problem.c_str());
            return;
        }
        benchmark::DoNotOptimize(band.points.data());
    }
    reportSweep(state, design, frequencies.size(), childrenCpu_s() - cpuBefore_s);
    state.counters["engines"] = engines;
}
BENCHMARK(AnalyseThirtyElementBand)
    ->Arg(1)
    ->Arg(engineSlots())
    ->ArgName("engines")
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// The model of the sweep's first frequency with its one-frequency FR card
// replaced by one card for every frequency of the sweep (the same evenly
// spaced band).
std::string allFrequenciesModel(const Design& design, const std::vector<double>& frequencies) {
    std::string model = analysisModel(design, modelSegments(design), {frequencies.front()});
    const size_t card = model.find("FR 0 1 0 0");
    const size_t end = model.find('\n', card);
    if (card == std::string::npos || end == std::string::npos) return "";
    const double step = (double(frequencies.back()) - double(frequencies.front())) / double(frequencies.size() - 1);
    return model.replace(card, end - card,
                         cat("FR 0 ", float(frequencies.size()), " 0 0", frequencies.front(), step));
}

size_t occurrences(const std::string& text, const std::string& word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
    return n;
}

void OneProcessAllFrequencies(benchmark::State& state) {
    const Design design = thirtyElements();
    if (!designFits(state, design)) return;
    const auto frequencies = sweepFrequencies(design, kSweepFrequencies);
    const std::string model = allFrequenciesModel(design, frequencies);
    bench::ScratchDir dir;
    if (!dir.ok() || model.empty()) {
        state.SkipWithError("no scratch folder or no FR card in the model");
        return;
    }
    std::ofstream("all.nec", std::ios::binary) << model;
    const double cpuBefore_s = childrenCpu_s();
    for (auto _ : state) {
        ChildProcess engine;
        if (engine.start({"nec2c", "-i", "all.nec", "-o", "all.out"}, "all.log") != 0) {
            state.SkipWithError("nec2c could not be started");
            return;
        }
        std::optional<int> status;
        while (!status) status = engine.waitFor(std::chrono::seconds(60));
        std::ifstream in("all.out", std::ios::binary);
        const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The run counts only when the engine ended cleanly with every
        // frequency's impedance table.
        if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0 ||
            occurrences(out, "ANTENNA INPUT PARAMETERS") != frequencies.size()) {
            state.SkipWithError("nec2c did not analyse every frequency");
            return;
        }
    }
    reportSweep(state, design, frequencies.size(), childrenCpu_s() - cpuBefore_s);
}
BENCHMARK(OneProcessAllFrequencies)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The refined sweep of the worked design (14 to 30 MHz, 1 inch, TAU 0.9,
// SIGMA 0.16, 73-ohm feeder) as the band picture runs it, in free space
// (state.range(0) 0) and over average ground with the boom at 50 ft (1):
// real ground by the Sommerfeld-Norton method recomputes the ground's
// tables at every frequency. Compare the two from one run, the repetitions
// interleaved (--benchmark_enable_random_interleaving=true): the machine's
// speed drifts between minutes.
void RefinedSweepOverGround(benchmark::State& state) {
    const Design design = runHeadless("nnd14\n30\n1\ny\n.9\n.16\n\nc\n\n73\nn\n").design;
    if (design.CALCULATED != 1) {
        state.SkipWithError("the worked design was not calculated");
        return;
    }
    const Ground ground =
        state.range(0) == 0 ? Ground() : presetGround(kDefaultGroundPreset, feetToInches(50), false);
    const double cpuBefore_s = childrenCpu_s();
    size_t frequencies = 0;
    for (auto _ : state) {
        const std::vector<BandAnalysis> sweeps = refinedSweeps(
            {design}, engineSlots(), kBandPictureColumns, [](const RefineProgress&) { return true; }, {ground});
        if (sweeps.front().end != AnalysisEnd::Done) {
            state.SkipWithError(sweeps.front().problem.c_str());
            return;
        }
        frequencies = sweeps.front().points.size();
    }
    reportSweep(state, design, frequencies, childrenCpu_s() - cpuBefore_s);
    state.counters["ground"] = double(state.range(0));
}
BENCHMARK(RefinedSweepOverGround)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("ground")
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

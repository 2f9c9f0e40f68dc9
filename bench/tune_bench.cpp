// The feeder tuned in the engine as the user waits for it (key T of the
// band picture): the worked design of the calculation (14 to 30 MHz, 1 inch,
// TAU 0.90, SIGMA 0.16, feeder for 50 ohms) and the thirty-element design
// (14 to 30 MHz, 1 inch, TAU 0.965, SIGMA 0.18, feeder for 200 ohms),
// feeders from 73 to 600 ohms sharing one refined sweep of the array, one
// engine per online processor. Beside each the refined sweep of the one
// design alone, as the band picture runs it. Then what one more feeder
// costs at a frequency: the engine's solution of the array with its feeder
// (one process, one frequency), the solution of the array's response that
// every feeder shares, and one feeder solved from that response, for 11,
// 18 and 30 elements. Needs nec2c on PATH.
//
// The engines are child processes: their CPU time is the counter
// engine_cpu_s. One tuning takes tens of seconds, so each run is one
// tuning; ask for repetitions.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "engine/nec/deck.h"
#include "engine/processes/jobs.h"
#include "engine/searches/optimise.h"
#include "engine/searches/optimise_search.h"
#include "engine/nec/response.h"
#include "engine/searches/tune.h"
#include "bench_support.h"

namespace {

using namespace torva;
using bench::childrenCpu_s;

// 14 to 30 MHz, 1-inch rear element, TAU and SIGMA given, calculated for
// the wanted input impedance.
Design bandDesign(const char* tau, const char* sigma, const char* wantedZin) {
    return runHeadless(std::string("nnd14\n30\n1\ny\n") + tau + "\n" + sigma + "\n\nc\n\n" + wantedZin + "\nn\n").design;
}
Design workedDesign() { return bandDesign(".9", ".16", "50"); }
Design thirtyElements() { return bandDesign(".965", ".18", "200"); }
Design eighteenElements() { return bandDesign(".94", ".17", "100"); }

bool designFits(benchmark::State& state, const Design& design, float elements) {
    if (design.CALCULATED == 1 && design.N == elements) return true;
    state.SkipWithError("the design did not come out calculated with its element count");
    return false;
}

// The design of a benchmark's argument: 0 the worked design, 1 the
// thirty-element one.
Design designOf(int which) { return which == 0 ? workedDesign() : thirtyElements(); }
float elementsOf(int which) { return which == 0 ? 11 : 30; }

void Tune(benchmark::State& state) {
    const Design design = designOf(int(state.range(0)));
    if (!designFits(state, design, elementsOf(int(state.range(0))))) return;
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
BENCHMARK(Tune)->ArgName("thirty")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void RefinedSweep(benchmark::State& state) {
    const Design design = designOf(int(state.range(0)));
    if (!designFits(state, design, elementsOf(int(state.range(0))))) return;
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
BENCHMARK(RefinedSweep)->ArgName("thirty")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// An optimisation's counters: the engines' CPU time, the engine solutions
// (frequencies analysed over all the designs tried), the designs tried and
// the chosen design's figures.
void optimisationCounters(benchmark::State& state, const Optimisation& o, double cpuBefore_s) {
    const OptimiseCandidate& chosen = o.best.front();
    state.counters["engine_cpu_s"] = (childrenCpu_s() - cpuBefore_s) / double(state.iterations());
    state.counters["solutions"] = double(o.engineSolutions);
    state.counters["designs"] = double(o.tried);
    state.counters["elements"] = chosen.design.N;
    state.counters["feeder_ohms"] = chosen.design.ZCHAR;
    state.counters["worst_swr"] = chosen.balun.worstSwr;
    state.counters["lowest_gain_dBi"] = chosen.lowestGain;
    state.counters["lowest_fb_dB"] = chosen.lowestFrontToBack;
}

// The array optimised in the engine as key O runs it with the default
// limits: the worked design's boom, at most 40 elements, worst SWR 1.5,
// lowest front-to-back 15 dB. Counters: the engine solutions (frequencies
// analysed over all the designs tried), the designs tried and the chosen
// design's figures.
void OptimiseWorkedDesign(benchmark::State& state) {
    const Design design = workedDesign();
    if (!designFits(state, design, 11)) return;
    OptimiseLimits limits;
    limits.longestBoom = design.BL;
    const double cpuBefore_s = childrenCpu_s();
    Optimisation o;
    for (auto _ : state) {
        o = optimiseArray(design, limits, engineSlots(), kPlotRight - kPlotLeft, [](const OptimiseProgress&) { return true; });
        if (o.end != AnalysisEnd::Done || o.best.empty()) {
            state.SkipWithError(o.problem.empty() ? "the search found nothing" : o.problem.c_str());
            return;
        }
    }
    optimisationCounters(state, o, cpuBefore_s);
}
BENCHMARK(OptimiseWorkedDesign)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// The worked design optimised on a 35.08-ft boom for the five amateur bands
// of 14 to 30 MHz with the default limits, where it will hang: in free
// space (0) and over average ground at 10 m, horizontal (1), side by side
// in one run, so that their times compare (over ground the shapes are
// screened over the reflection-coefficient ground and the designs refined
// over Sommerfeld-Norton). Counters as OptimiseWorkedDesign's.
void OptimiseForThePlace(benchmark::State& state) {
    const Design design = workedDesign();
    if (!designFits(state, design, 11)) return;
    OptimiseLimits limits;
    limits.longestBoom = feetToInches(35.08f);
    BandsThatMatter bands;
    if (const std::string refusal = amateurBands(design, bands); !refusal.empty()) {
        state.SkipWithError(refusal.c_str());
        return;
    }
    const Ground place =
        state.range(0) == 0 ? Ground() : presetGround(kDefaultGroundPreset, metresToInches(10), false);
    const double cpuBefore_s = childrenCpu_s();
    Optimisation o;
    for (auto _ : state) {
        o = optimiseOver(design, limits, place, bands, engineSlots(), kPlotRight - kPlotLeft,
                         [](const OptimiseProgress&) { return true; });
        if (o.end != AnalysisEnd::Done || o.best.empty()) {
            state.SkipWithError(o.problem.empty() ? "the search found nothing" : o.problem.c_str());
            return;
        }
    }
    optimisationCounters(state, o, cpuBefore_s);
}
BENCHMARK(OptimiseForThePlace)->ArgName("ground")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// ---- What one more feeder costs at a frequency ----

constexpr double kFrequency = 20.55;  // MHz, a resonance of the worked design's feeder

Design designWith(int elements) {
    return elements == 11 ? workedDesign() : elements == 18 ? eighteenElements() : thirtyElements();
}

// One engine process on a model at one frequency, as the sweeps run it;
// the counter engine_cpu_s is its CPU time.
void runModel(benchmark::State& state, const std::string& model) {
    const double cpuBefore_s = childrenCpu_s();
    for (auto _ : state) {
        const EngineRun run = runEngineOnce(model, kFrequency, [] { return true; });
        if (run.end != AnalysisEnd::Done) {
            state.SkipWithError(run.problem.c_str());
            return;
        }
    }
    state.counters["engine_cpu_s"] = (childrenCpu_s() - cpuBefore_s) / double(state.iterations());
}

// The array with its feeder: one engine solution.
void EngineSolution(benchmark::State& state) {
    const Design d = designWith(int(state.range(0)));
    if (!designFits(state, d, float(state.range(0)))) return;
    runModel(state, analysisModel(d, modelSegments(d), {kFrequency}));
}
BENCHMARK(EngineSolution)->ArgName("elements")->Arg(11)->Arg(18)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();

// The array's response that every feeder shares: each element driven in
// turn on the one matrix.
void SharedSolution(benchmark::State& state) {
    const Design d = designWith(int(state.range(0)));
    if (!designFits(state, d, float(state.range(0)))) return;
    runModel(state, responseModel(d, modelSegments(d), {kFrequency}));
}
BENCHMARK(SharedSolution)->ArgName("elements")->Arg(11)->Arg(18)->Arg(30)->Unit(benchmark::kMillisecond)->UseRealTime();

// One more feeder: its lines solved from the shared response, and the
// response read from the engine's output beside it (once a frequency).
void OneMoreFeeder(benchmark::State& state) {
    const Design d = designWith(int(state.range(0)));
    if (!designFits(state, d, float(state.range(0)))) return;
    const EngineRun run = runEngineOnce(responseModel(d, modelSegments(d), {kFrequency}), kFrequency, [] { return true; });
    const std::vector<ArrayResponse> responses = readArrayResponses(run.output, size_t(d.N), {kFrequency});
    if (run.end != AnalysisEnd::Done || responses.size() != 1) {
        state.SkipWithError("the array's response was not read");
        return;
    }
    const std::vector<double> lines = feederLines(d);
    float zchar = 50;
    for (auto _ : state) {
        benchmark::DoNotOptimize(feederPoint(responses[0], lines, zchar));
        zchar = zchar < 600 ? zchar + 1 : 50;
    }
}
BENCHMARK(OneMoreFeeder)->ArgName("elements")->Arg(11)->Arg(18)->Arg(30)->Unit(benchmark::kMicrosecond);

void ReadResponse(benchmark::State& state) {
    const Design d = designWith(int(state.range(0)));
    if (!designFits(state, d, float(state.range(0)))) return;
    const EngineRun run = runEngineOnce(responseModel(d, modelSegments(d), {kFrequency}), kFrequency, [] { return true; });
    for (auto _ : state) {
        const std::vector<ArrayResponse> responses = readArrayResponses(run.output, size_t(d.N), {kFrequency});
        if (responses.size() != 1) {
            state.SkipWithError("the array's response was not read");
            return;
        }
    }
}
BENCHMARK(ReadResponse)->ArgName("elements")->Arg(11)->Arg(18)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace

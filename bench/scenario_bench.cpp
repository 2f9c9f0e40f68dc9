// A whole session of the program on a virtual screen, as torva-headless runs
// it: start-up, the 65-element design entered and calculated, its report
// viewed on the screen, all five files written, quit. tools/perf-figures.sh
// types the same session into the window.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"

namespace {

using namespace torva;
using namespace torva::bench;

const std::string kSession =
    kEnter65 + "c" + kCalculate65 +
    "pv\n\n\n"  // the report on the screen: three pages
    "sdLPD65\n\n"
    "snNEC65\n65 elements\nbenchmark\ny20\nny50\n13\n0.005\n60\n10\n3\n31\n\n"
    "saANT65\n65 elements\n10\n2.5\n0.5\nY\n20\n\n"
    "s4N4W65\n65 elements\nsecond line\n10\n2.5\n0.5\n5\nY\n20\n\n"
    "swNW65\n65 elements\n10\nY\n30\nY\n20\n\n"
    "qe";

// The files of the session and their line counts (see writers_bench.cpp).
const struct {
    const char* name;
    long lines;
} kFiles[] = {
    {"LPD65.LPD", 1}, {"NEC65.NEC", 147}, {"ANT65.ANT", 339}, {"N4W65.N4W", 272}, {"NW65.ANT", 271},
};

void HeadlessSession65(benchmark::State& state) {
    ScratchDir dir;
    if (!dir.ok()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const HeadlessRun first = runHeadless(kSession);
    bool whole = first.quit && first.design.CALCULATED == 1 && first.design.N == 65.0f && dir.fileCount() == 5;
    for (const auto& f : kFiles) whole = whole && crlfLineCount(f.name) == f.lines;
    if (!whole) {
        state.SkipWithError("the session did not reach the quit screen with all five files written");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(runHeadless(kSession).quit);
}
BENCHMARK(HeadlessSession65)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

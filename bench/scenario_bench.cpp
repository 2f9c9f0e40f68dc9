// A whole session of the program on a virtual screen, as torva-headless runs
// it: start-up, the 65-element design entered and calculated, its report
// viewed on the screen, all five files written, quit. The keys are in
// session65.keys beside this file; tools/perf-figures.sh types the same file
// into the window.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench_support.h"

namespace {

using namespace torva;
using namespace torva::bench;

// The session's key script, read from beside this source file (the build
// compiles it by its full path); empty when it cannot be read.
std::string readSession() {
    std::ifstream in(std::filesystem::path(__FILE__).parent_path() / "session65.keys", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files of the session and their line counts (see writers_bench.cpp).
const struct {
    const char* name;
    long lines;
} kFiles[] = {
    {"LPD65.LPD", 1}, {"NEC65.NEC", 147}, {"ANT65.ANT", 339}, {"N4W65.N4W", 272}, {"NW65.ANT", 271},
};

void HeadlessSession65(benchmark::State& state) {
    const std::string session = readSession();
    // The session starts with the design the other screen benchmarks use.
    if (!session.starts_with(kEnter65 + "c" + kCalculate65)) {
        state.SkipWithError("bench/session65.keys is missing or does not start with the 65-element design");
        return;
    }
    ScratchDir dir;
    if (!dir.ok()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const HeadlessRun first = runHeadless(session);
    bool whole = first.quit && first.design.CALCULATED == 1 && first.design.N == 65.0f && dir.fileCount() == 5;
    for (const auto& f : kFiles) whole = whole && crlfLineCount(f.name) == f.lines;
    if (!whole) {
        state.SkipWithError("the session did not reach the quit screen with all five files written");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(runHeadless(session).quit);
}
BENCHMARK(HeadlessSession65)->Unit(benchmark::kMillisecond);

}  // namespace

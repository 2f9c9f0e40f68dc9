// The calculation screen on the largest design the arrays hold: 64 spacing
// rows and 65 length rows printed (and scrolled) on the screen, then the
// feeder search up to 321 ohms.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_support.h"
#include "calc/screens.h"

namespace {

using namespace torva;
using namespace torva::bench;

// What every screen run below pays before the screen draws anything: the
// scripted keys, a 640x480 picture and one clear. Subtract it to see the
// screen's own work.
void FreshScreen(benchmark::State& state) {
    for (auto _ : state) {
        ScriptBackend backend(kCalculate65);
        Screen screen(backend);
        screen.setColours(15, 9);
        screen.clear();
        benchmark::DoNotOptimize(screen.picture().pixels.data());
    }
}
BENCHMARK(FreshScreen);

void CalculateDesign65(benchmark::State& state) {
    const Design entered = entered65();
    {
        Design d = entered;
        const ScreenRun run = runScreen(calculateDesign, d, kCalculate65);
        if (!run.returned || run.keysLeft != 0 || d.CALCULATED != 1 || d.ZCHAR != 321.0f ||
            d.L[65] != float(double(d.TAU) * double(d.L[64])) || d.CS[64] != d.BL) {
            state.SkipWithError("the calculation of the 65-element design did not run to its end");
            return;
        }
    }
    for (auto _ : state) {
        Design d = entered;
        runScreen(calculateDesign, d, kCalculate65);
        benchmark::DoNotOptimize(d.Zin);
    }
}
BENCHMARK(CalculateDesign65)->Unit(benchmark::kMicrosecond);

}  // namespace

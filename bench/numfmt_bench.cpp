// Both number formats over a mixed set of values: every screen line, report
// line and file value goes through them. The default format runs both ways
// side by side: as the program runs it, and from the whole exact expansion
// (the way it was first written, kept to prove the two agree).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "format/numfmt.h"
#include "format/numfmt_exact.h"

namespace {

std::vector<float> mixedValues() {
    std::mt19937 gen(1234);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-6, 8);
    std::vector<float> values = {0.0f, 1.0f, -1.0f, 0.5f, 12.5f, 430.14859f, 0.34867835f, 0.125f, 2.5f};
    for (int i = 0; i < 256; ++i) {
        const double v = mantissa(gen) * std::pow(10.0, exponent(gen));
        values.push_back(float(i % 3 == 0 ? -v : v));
    }
    return values;
}

// The singles as they are, the doubles a third of them (all 16 digits busy).
template <std::string (*format)(float)>
void DefaultSingles(benchmark::State& state) {
    const auto values = mixedValues();
    for (auto _ : state)
        for (float v : values) benchmark::DoNotOptimize(format(v));
    state.SetItemsProcessed(state.iterations() * int64_t(values.size()));
}

template <std::string (*format)(double)>
void DefaultDoubles(benchmark::State& state) {
    const auto values = mixedValues();
    for (auto _ : state)
        for (float v : values) benchmark::DoNotOptimize(format(double(v) / 3.0));
    state.SetItemsProcessed(state.iterations() * int64_t(values.size()));
}

BENCHMARK(DefaultSingles<torva::formatDefault>)->Name("DefaultSingle");
BENCHMARK(DefaultSingles<torva::formatDefaultExact>)->Name("DefaultSingleExact");
BENCHMARK(DefaultDoubles<torva::formatDefault>)->Name("DefaultDouble");
BENCHMARK(DefaultDoubles<torva::formatDefaultExact>)->Name("DefaultDoubleExact");

void Pattern(benchmark::State& state) {
    const auto values = mixedValues();
    const char* patterns[] = {"##", "#.##", "###.###", "####.###", "#####.#"};
    for (auto _ : state)
        for (size_t i = 0; i < values.size(); ++i)
            benchmark::DoNotOptimize(torva::formatPattern(patterns[i % 5], values[i]));
    state.SetItemsProcessed(state.iterations() * int64_t(values.size()));
}
BENCHMARK(Pattern);

}  // namespace

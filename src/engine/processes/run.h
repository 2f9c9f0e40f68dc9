#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/figures/band.h"

// What every sweep and every single run of the engine shares: how its work
// ends, where a sweep stands, and how many frequencies one engine process
// takes.

namespace torva {

// How an analysis ended.
enum class AnalysisEnd {
    Done,          // every frequency analysed
    Stopped,       // the user pressed Escape
    Failed,        // see `problem`
};

struct BandAnalysis {
    AnalysisEnd end = AnalysisEnd::Done;
    std::vector<BandPoint> points;  // one per frequency analysed
    std::string problem;            // the one line that says what went wrong (the engine's
                                    // words: a screen puts its blank in front)
};

// Where a sweep stands while the engines run.
struct SweepProgress {
    size_t done = 0;     // frequencies finished
    size_t running = 0;  // engines at work
    size_t first = 0;    // index of the lowest frequency an engine works on
    size_t last = 0;     // index of the highest one
};

// Looks at a sweep once a round: before every wait for the engines, which
// lasts at most 30 ms and ends as soon as one of them finishes. Returning
// false stops the sweep.
using SweepWatch = std::function<bool(const SweepProgress&)>;

// The most frequencies one engine process analyses, one after the other.
inline constexpr size_t kFrequenciesPerRun = 4;

}  // namespace torva

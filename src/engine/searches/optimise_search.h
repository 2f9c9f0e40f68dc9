#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/searches/feeder_sweep.h"
#include "engine/searches/optimise.h"
#include "engine/processes/pool.h"
#include "model/design.h"

// The optimiser's search over the array's shapes, in three steps: the
// shapes screened, a closer look around the best, the best refined.

namespace torva {

// Where the search stands, for its progress screen.
struct OptimiseProgress {
    int step = 1;         // 1: the shapes screened; 2: a closer look around the best; 3: the best refined
    int steps = 3;
    size_t tried = 0;     // designs analysed so far
    size_t share1000 = 0; // the search's share done, thousandths
    size_t frequencies = 0;  // engine solutions so far
    const OptimiseCandidate* best = nullptr;  // the best so far
};
using OptimiseWatch = std::function<bool(const OptimiseProgress&)>;

struct Optimisation {
    AnalysisEnd end = AnalysisEnd::Done;
    std::string problem;                   // when Failed
    std::vector<OptimiseCandidate> best;   // the best few, the chosen first
    size_t tried = 0;                      // designs analysed
    size_t engineSolutions = 0;            // frequencies analysed over all designs
};

// The frequencies of the cheap look at each design.
inline constexpr int kScreenFrequencies = 21;
// The designs refined at the end, and shown.
inline constexpr size_t kBestShown = 4;

// The sweep a shape of the array is analysed with, given the shape
// calculated: the engine's (engineSweep), or another in tests.
using SharedSweepMaker = std::function<std::unique_ptr<SharedSweep>(const Design& array)>;

// The search, over `engines` engine processes at once: the shapes entry
// can make on the boom screened on kScreenFrequencies even frequencies with
// every feeder from 73 to 600 ohms (bestFeeder), a closer look around the
// best, then the best few refined as the band picture would refine them
// (for the feeder that suits each, until the best feeder is one refined
// for). A watch returning false stops it with the best found so far; an
// engine's failure ends it with the engine's problem. Nothing found (and
// Done) when no shape entry can make fits the limits' boom and element
// count (noDesignFits).
// With `finalSweep`, the designs refined are measured on a sweep of their
// own that it makes (from the band picture's even frequencies, refined up
// to kMostFrequencies), not on the one they were screened with.
Optimisation optimiseArray(const Design& current, const OptimiseLimits& limits, unsigned engines, int columns,
                           const OptimiseWatch& watch, const SharedSweepMaker& makeSweep = engineSweep,
                           const SharedSweepMaker& finalSweep = SharedSweepMaker());

// The search where the array will hang, measured inside the bands that
// matter and a guard beyond their edges (guardedBands): in free space or over perfect ground as there; over real ground
// screened over the reflection-coefficient approximation of that ground
// (screeningGround) at nearly the cost of free space, every candidate
// ranked by its figures over the ground, and the designs refined measured
// over the Sommerfeld-Norton ground the band picture uses. Over ground the
// gains are those at the take-off angle.
Optimisation optimiseOver(const Design& current, const OptimiseLimits& limits, const Ground& ground,
                          const BandsThatMatter& bands, unsigned engines, int columns, const OptimiseWatch& watch);

}  // namespace torva

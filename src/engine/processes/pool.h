#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/figures/band.h"
#include "engine/figures/bands.h"
#include "engine/nec/ground.h"
#include "engine/processes/run.h"
#include "model/design.h"

// The NEC-2 engine at work over a band: the sweeps the engine processes
// share out (engine/jobs.h runs them) and their refinement.

namespace torva {

// How many engines run at once on this machine: one per processor the
// program may run on (all those online unless it is held to fewer).
unsigned engineSlots();

// The same over `ground`: one over real ground, where the engine computes
// the ground's tables anew for each frequency and a frequency costs it some
// twenty times starting and reading the model; one frequency a run then
// wastes little, and the few midpoints of a late round are shared evenly
// among the engines instead of waiting on the one given four.
size_t frequenciesPerRun(const Ground& ground);

// Runs the engine over the frequencies in a private temporary folder that
// is removed afterwards, however the sweep ends: up to `engines` child
// processes at once (at least one, never more than there are frequencies),
// each on a few consecutive frequencies (at most frequenciesPerRun) with
// its own model and output files, started in frequency order as others
// finish. The points come back in frequency order whatever order the
// engines finish in, the same as one engine at a time would give. An engine
// that fails stops the others, and the problem line names the first of its
// frequencies that it left without tables; a watch that returns false
// stops them all. The array is analysed over `ground` (free space unless
// given), a ground it can stand over (AnalysisContext::takeGround).
BandAnalysis runEngines(const Design& design, const std::vector<double>& frequencies, unsigned engines,
                        const SweepWatch& watch, const Ground& ground = Ground());

// Where refined sweeps stand, summed over the designs being swept.
struct RefineProgress {
    size_t done = 0;           // frequencies finished
    size_t total = 0;          // frequencies known so far; grows as midpoints are added
    size_t expected = 0;       // frequencies the whole analysis is expected to take (see refinedSweeps)
    bool refining = false;     // some sweep still at work is past its first, even frequencies
    size_t designsDone = 0;    // designs whose sweep is complete
    size_t designAtWork = 0;   // the lowest design index still being swept
    SweepProgress engines;     // that design's finished frequencies and engines at work
                               // (indices into its frequencies in the order they were found)
    // Beside the above:
    size_t added = 0;          // midpoints added to the even frequencies so far
    size_t running = 0;        // engines at work on all the designs
    double lowest = 0;         // MHz, the lowest and highest frequency the engines work
    double highest = 0;        // on for designAtWork (0 while none does)
    // One entry a design: its points in frequency order once its sweep is
    // complete, otherwise null. Valid only during the watch's call.
    std::vector<const std::vector<BandPoint>*> complete;
};
using RefineWatch = std::function<bool(const RefineProgress&)>;

// Refined sweeps of one or more designs (one array with other feeders),
// sharing up to `engines` engine processes: each design starts from
// kSweepFrequencies even frequencies, then takes rounds of
// refinementFrequencies (no interval narrower than oneColumn of a plot of
// `columns` columns) until no interval qualifies or kMostFrequencies of its
// frequencies are done. One analysis per design, points in frequency order.
// An engine that fails stops every sweep (each then ends Failed with the
// problem); a watch that returns false stops them all (Stopped). Either way
// the points found so far are kept, and a design whose sweep was already
// complete ends Done. The watch's expected total counts, for a sweep still
// at work, its frequencies known so far and twice the round at work again
// (a round's midpoints can make at most twice as many intervals change
// fast), never more than kMostFrequencies; for a complete sweep, its
// frequencies. A complete sweep of which the engine solved no frequency
// (BandPoint::solved) ends Failed, saying so. Every design is analysed
// over `ground` (free space unless given), a ground the arrays can stand
// over (AnalysisContext::takeGround).
// With bands that matter (`bands`), the first frequencies are those of
// bandPictureGrid (each band's edges and at least every 0.025 MHz inside
// it, and the whole band's even frequencies between the bands); the
// midpoints are looked for inside each band alone (splitsInBands, no
// interval narrower than narrowestSplit), up to mostFrequencies.
std::vector<BandAnalysis> refinedSweeps(const std::vector<Design>& designs, unsigned engines, int columns,
                                        const RefineWatch& watch, const Ground& ground = Ground(),
                                        const BandsThatMatter& bands = BandsThatMatter());

// A band over ground and its free-space twin: the refined sweep of the
// design over `ground` and, beside it on the same engines, the same design
// swept in free space, so that what the ground does can be seen against
// free space. The watch sees them as refinedSweeps' designs 0 (over the
// ground) and 1 (the twin); each ends as refinedSweeps says, and comes out
// as its sweep alone does.
struct BandWithTwin {
    BandAnalysis overGround;
    BandAnalysis freeSpace;
};
BandWithTwin refinedSweepWithFreeSpaceTwin(const Design& design, const Ground& ground, unsigned engines, int columns,
                                           const RefineWatch& watch,
                                           const BandsThatMatter& bands = BandsThatMatter());

// Sweeps of one design over several grounds (the same array hung at
// several heights, say), every sweep at the same frequencies and none
// refined, sharing up to `engines` engine processes: one analysis a ground,
// its points in frequency order. The watch sees the frequencies finished
// over all the sweeps against their total; returning false stops them all.
// A sweep already complete then ends Done, the others Stopped; an engine
// that fails ends every sweep not complete Failed with its problem.
using GroundsWatch = std::function<bool(size_t done, size_t total)>;
std::vector<BandAnalysis> sweepsOverGrounds(const Design& design, const std::vector<Ground>& grounds,
                                            const std::vector<double>& frequencies, unsigned engines,
                                            const GroundsWatch& watch);

// How much of an analysis its progress bar shows done, 0 to 1: finished
// frequencies against the expected total, and never less than `shown`, the
// share shown at the report before, so that the bar never goes back when the
// refinement adds more midpoints than expected (it waits for them instead).
double progressShare(const RefineProgress& progress, double shown);

}  // namespace torva

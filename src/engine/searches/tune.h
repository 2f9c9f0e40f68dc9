#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/figures/band.h"
#include "engine/searches/feeder_search.h"
#include "engine/figures/figures.h"
#include "engine/nec/ground.h"
#include "engine/processes/pool.h"
#include "model/design.h"

// Tuning the feeder in the engine: the array analysed over its band with
// other feeder impedances, each measured as the builder will use it, on
// 50-ohm coax through the best of the program's three baluns, and chosen
// for what it gives over the whole band.

namespace torva {

// The feeders of the coarse search: the feeder grid (feederGrid) in 7
// steps, eight feeders each about 1.35 times the last.
inline constexpr int kTuningGridSteps = 7;

// The feeders of the next, finer step: half way (on the logarithmic scale)
// between the best candidate so far and each of its nearest neighbours
// tried; none when those are whole ohms apart no more.
std::vector<float> finerFeeders(const std::vector<FeederCandidate>& tried);

// The choice among the candidates, as a builder weighs them: a worst SWR
// up to acceptableSwr on the coax is good enough; of those, the ones whose
// lowest gain is within kGainMargin of the highest; of those, the highest
// lowest front-to-back (then the smaller worst SWR). The index of the one
// chosen.
inline constexpr double kAcceptableSwr = 2;
inline constexpr double kGainMargin = 0.5;  // dB

// kAcceptableSwr, or when no candidate reaches it, 5 % above the smallest
// worst SWR (every candidate when none has a finite one).
double acceptableSwr(const std::vector<FeederCandidate>& tried);
size_t bestCandidate(const std::vector<FeederCandidate>& tried);

// Where the tuning stands, for its progress screen.
struct TuneProgress {
    int step = 0;                // 0: the coarse grid; 1 on: the finer steps
    int steps = 0;               // steps at the most
    float lowestFeeder = 0;      // the feeders of the step at work, ohms
    float highestFeeder = 0;
    size_t candidatesDone = 0;   // candidates finished (those of the steps before)
    size_t candidatesKnown = 0;  // candidates started or finished so far
    size_t inStep = 0;           // candidates of the step at work
    size_t frequenciesDone = 0;      // frequencies the engines have analysed
    size_t frequenciesExpected = 0;  // of those the tuning is now expected to take
    // The best of the feeders tried, by the frequencies analysed so far.
    const FeederCandidate* best = nullptr;
};
using TuneWatch = std::function<bool(const TuneProgress&)>;

struct FeederTuning {
    AnalysisEnd end = AnalysisEnd::Done;
    std::string problem;                     // when Failed
    std::vector<FeederCandidate> candidates;  // every one finished, by feeder impedance
    size_t chosen = 0;                        // index of the best (when there are any)
    size_t engineRuns = 0;                    // frequencies analysed in all (each serves every feeder)
};

// The tuning of a calculated array: the coarse grid, then finer steps
// around the best, all on one sweep of the array shared by its feeders
// (FeederSweep) over `engines` engine processes: each step refines it for
// a plot of `columns` columns wherever a feeder tried so far needs it,
// and every candidate is measured at all its frequencies. A watch
// returning false stops it with the candidates of the steps finished.
// Over ground, every candidate's gains are those at the take-off angle.
// When every feeder finished has a frequency the engine could not solve,
// the tuning fails, saying so: no feeder is a result for the whole band.
// With bands that matter, every candidate is measured inside them only
// (FeederSweep).
FeederTuning tuneFeeder(const Design& design, unsigned engines, int columns, const TuneWatch& watch,
                        const Ground& ground = Ground(), const BandsThatMatter& bands = BandsThatMatter());

}  // namespace torva

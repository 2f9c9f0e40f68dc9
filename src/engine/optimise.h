#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/band.h"
#include "engine/figures.h"
#include "engine/pool.h"
#include "model/design.h"
#include "model/entry.h"

// The array's shape optimised in the engine: TAU, SIGMA (hence the element
// count and the spacings) and the feeder impedance searched for the most
// forward gain where the band is weakest, within the SWR and front-to-back
// the builder allows and the boom and element count the builder has. The
// band and the rear element stay. Every design tried is one parameter
// entry could make, by TAU and SIGMA or by element count and boom length,
// calculated as the calculation would with its feeder.

namespace torva {

// What the builder allows.
struct OptimiseLimits {
    float longestBoom = 0;          // inches
    int mostElements = 40;
    double worstSwr = 1.5;          // on 50-ohm coax through the best of the baluns
    double lowestFrontToBack = 15;  // dB
};

inline constexpr int kDefaultMostElements = 40;
// Parameter entry takes up to 65 elements by element count, up to 60 by
// TAU and SIGMA.
inline constexpr int kMostElementsAccepted = int(kMostElementsByCount);
inline constexpr int kFewestElementsAccepted = int(kFewestElements);
inline constexpr double kDefaultWorstSwr = 1.5;
inline constexpr double kDefaultLowestFrontToBack = 15;  // dB

// The way parameter entry makes a design.
enum class EntryWay { TauSigma, ElementCount };

// A design the search analysed, with the feeder that suits it best.
struct OptimiseCandidate {
    Design design;                   // as parameter entry and the calculation make it, with its feeder
    EntryWay way = EntryWay::TauSigma;
    std::vector<BandPoint> points;   // the frequencies analysed for it
    BalunFit balun;                  // the best of the three baluns for it (searchBalun: no worst SWR
                                     // when the engine could not solve one of its frequencies)
    double lowestGain = 0;           // dBi
    double meanGain = 0;             // dBi
    double lowestFrontToBack = 0;    // dB
    bool refined = false;            // analysed as the band picture analyses a design, refined
    bool within = false;             // within the limits, with the margins to spare
    double shortfall = 0;            // how far outside them; 0 within
};

// The measure of a design with a feeder against the limits: within them
// with 0.02 of SWR and 0.5 dB of front-to-back to spare (what a model
// segmented otherwise may find beside this one), or how far outside (the
// SWR above that, plus a tenth of the dB of front-to-back below: 0.1 in
// SWR counts as 1 dB).
OptimiseCandidate measureCandidate(const Design& design, EntryWay way, std::vector<BandPoint> points,
                                   const OptimiseLimits& limits);

// True when `a` is the better: within the limits beats outside them;
// outside, the nearer to them; then the higher lowest gain.
bool betterCandidate(const OptimiseCandidate& a, const OptimiseCandidate& b);

// The design parameter entry makes by TAU and SIGMA, or by element count
// and boom length (`first`, `second`), from the current design's band and
// rear element, calculated with the feeder of `zchar` ohms; nothing when
// entry or the calculation would refuse it, the engine could not model it
// or it breaks the limits' boom or element count.
struct MadeDesign {
    bool made = false;
    Design design;
};
MadeDesign makeDesign(const Design& current, EntryWay way, float first, float second, float zchar,
                      const OptimiseLimits& limits);

// Why no design for the band fits the boom: one line, or "" when one does.
std::string boomRefusal(const Design& current, float longestBoom);

// What a search that found no design to analyse says, in lower case and
// without a full stop, for the screen and the command line alike: "no
// design of this band with at most 4 elements fits on the boom".
std::string noDesignFits(const OptimiseLimits& limits);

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

// The search, over `engines` engine processes at once: the shapes entry
// can make on the boom screened on kScreenFrequencies even frequencies with
// every feeder from 50 to 600 ohms, a closer look around the best, then
// the best few refined as the band picture would refine them (for the
// feeder that suits each, until the best feeder is one refined for). A
// watch returning false stops it with the best found so far.
Optimisation optimiseArray(const Design& current, const OptimiseLimits& limits, unsigned engines, int columns,
                           const OptimiseWatch& watch);

}  // namespace torva

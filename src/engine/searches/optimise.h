#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/figures/band.h"
#include "engine/searches/feeder_search.h"
#include "engine/searches/feeder_sweep.h"
#include "engine/figures/figures.h"
#include "engine/processes/pool.h"
#include "model/design.h"
#include "model/entry.h"
#include "model/units.h"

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

// A design the search analysed, with the feeder that suits it best: that
// feeder's figures (ZCHAR and Zin those of the design) and the design.
struct OptimiseCandidate : FeederCandidate {
    Design design;                   // as parameter entry and the calculation make it, with its feeder
    EntryWay way = EntryWay::TauSigma;
    bool refined = false;            // analysed as the band picture analyses a design, refined
    bool within = false;             // within the limits, with the margins to spare
    double shortfall = 0;            // how far outside them; 0 within
};

// The measure of a design with a feeder against the limits: within them
// with 0.02 of SWR and 0.5 dB of front-to-back to spare (what a model
// segmented otherwise may find beside this one), or how far outside (the
// SWR above that, plus a tenth of the dB of front-to-back below: 0.1 in
// SWR counts as 1 dB).
// With bands that matter, `points` are those in them (candidateOf).
OptimiseCandidate measureCandidate(const Design& design, EntryWay way, std::vector<BandPoint> points,
                                   const OptimiseLimits& limits, const BandsThatMatter& bands = BandsThatMatter());

// True when `a` is the better: within the limits beats outside them;
// outside, the nearer to them; then the higher lowest gain.
bool betterCandidate(const OptimiseCandidate& a, const OptimiseCandidate& b);

// The feeders each shape is tried with: the feeder grid (feederGrid) in 47
// steps, 48 feeders each about 4.5 % above the last, then halvings of that
// step around the best.
inline constexpr int kOptimiserGridSteps = 47;

// The feeder that suits the calculated `array` best by the frequencies its
// shared sweep has analysed: of the grid, the better candidate; of the
// feeders as good as that one for gain (within 0.05 dB) and within the
// limits, the one farthest inside both (the smaller of its SWR margin and
// its front-to-back margin, 0.1 in SWR counting as 1 dB, the largest), so
// that what a model of other segments finds does not take the design out
// of them; then three halvings of the grid's step around it, a feeder
// taken when it is preferable by the same rule.
OptimiseCandidate bestFeeder(const Design& array, EntryWay way, SharedSweep& sweep, const OptimiseLimits& limits);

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

// Three decimals, down: how the search writes a TAU or a SIGMA.
float thousandthsDown(double value);

// The largest SIGMA (in thousandths) whose boom by TAU and SIGMA, from the
// current design's band and rear element, fits on `boom` inches; 0 when
// none from parameter entry's lowest does.
float sigmaForBoom(const Design& current, float TAU, float boom);

// Why no design for the band fits the boom: one line, or "" when one does.
// The boom is said in `unit` as given where a command line gave one, in the
// display's unit otherwise.
std::string boomRefusal(const Design& current, float longestBoom, std::optional<LengthUnit> unit = std::nullopt);

// What a search that found no design to analyse says, in lower case and
// without a full stop, for the screen and the command line alike: "no
// design of this band with at most 4 elements fits on the boom".
std::string noDesignFits(const OptimiseLimits& limits);

}  // namespace torva

#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/figures/band.h"
#include "engine/figures/bands.h"
#include "engine/nec/ground.h"
#include "engine/processes/pool.h"
#include "engine/processes/run.h"
#include "model/design.h"

// What height to hang the array at: the design swept over its ground at a
// range of boom heights, each measured by its lowest gain at the take-off
// angle over the bands that matter and by the take-off angle at each band's
// centre. Over ground the gain at the take-off angle swings with the height
// as the ground's reflection adds to or takes from the direct wave, band by
// band; the height where the weakest band is strongest is the one marked.

namespace torva {

// The heights of the boom a scan runs over, inches, lowest first.
struct HeightRange {
    double from_in = 0;
    double to_in = 0;
};

// The scan's steps, inches: the first round's at most a tenth of a
// wavelength at FH apart; around the best heights the steps are halved
// until they are at most a fortieth of that wavelength.
double coarseHeightStep(const Design& design);
double finestHeightStep(const Design& design);

// The heights scanned unless others are asked for: from the larger of a
// quarter wavelength at F1 and a finest step above the lowest height the
// ground accepts (lowestBoomHeight), to two wavelengths at F1 (at least a
// first step above the lowest).
HeightRange defaultHeightRange(const Design& design, bool vertical);

// Why the array cannot be scanned over `ground` from `from_in` to `to_in`
// inches, in one line; empty when it can: the lowest not below the
// highest, or either end refused as a height of the ground (groundRefusal).
std::string heightRangeRefusal(const Design& design, const Ground& ground, double from_in, double to_in);

// The frequencies analysed at every height: bandGrid of
// kHeightScanEvenFrequencies (each band's edges and at least every 0.1 MHz
// inside it; for the whole band that many even frequencies) and the centre
// of each band, in rising order, none twice.
inline constexpr int kHeightScanEvenFrequencies = 11;
std::vector<double> heightScanFrequencies(const Design& design, const BandsThatMatter& bands);

// The bands a scan measures in, MHz: the bands that matter, or the whole
// band F1 to FH as one.
std::vector<FrequencyRange> scannedBands(const Design& design, const BandsThatMatter& bands);

// The centre of each band that matters (scannedBands), MHz, as a frequency
// of the analysis.
std::vector<double> bandCentres(const Design& design, const BandsThatMatter& bands);

// One height scanned.
struct HeightPoint {
    float height_in = 0;
    // Over the bands: the lowest gain at the take-off angle, dBi; not a
    // number when a frequency there could not be solved (no result).
    double lowestGain = NAN;
    // The take-off angle at each band's centre (bandCentres), degrees of
    // elevation; not a number where unsolved.
    std::vector<double> takeOff;
    // The lowest gain at the take-off angle in each band (one for the whole
    // band), dBi; not a number for a band with a frequency unsolved.
    std::vector<double> bandLowest;
    size_t unsolved = 0;  // frequencies the engine could not solve
    bool solved() const { return unsolved == 0 && std::isfinite(lowestGain); }
};

// The figures of one height from its points, in the bands `ranges`
// (scannedBands) with their centres: the lowest gain is the lowest of the
// bands'.
HeightPoint heightFigures(float height_in, const std::vector<BandPoint>& points,
                          const std::vector<FrequencyRange>& ranges, const std::vector<double>& centres);

// The index of the height with the most lowest gain (of equals the lower
// height), or npos when none was solved.
size_t bestHeight(const std::vector<HeightPoint>& heights);

// The heights the next round looks at: the midpoints either side of the
// best few heights (kRefinedAround, by lowestGain) wherever the interval
// is wider than `finest_in`; in rising order, none already scanned.
inline constexpr size_t kRefinedAround = 3;
std::vector<float> heightsAround(const std::vector<HeightPoint>& heights, double finest_in);

// Where a scan stands.
struct HeightScanProgress {
    size_t heightsDone = 0;
    size_t heightsKnown = 0;   // grows as rounds add heights around the best
    size_t solutionsDone = 0;  // frequencies solved over all heights
    double share = 0;          // 0 to 1, never going back
    const HeightPoint* best = nullptr;
};
using HeightScanWatch = std::function<bool(const HeightScanProgress&)>;

struct HeightScan {
    AnalysisEnd end = AnalysisEnd::Done;
    std::string problem;               // when Failed
    std::vector<FrequencyRange> bands;  // the bands measured in (scannedBands)
    std::vector<double> centres;       // MHz, their centres, where the take-off angles are
    std::vector<HeightPoint> heights;  // every height finished, lowest first
    size_t best = std::string::npos;   // index into heights, npos when none was solved
    size_t frequencies = 0;            // frequencies a height
    size_t engineSolutions = 0;
};

// The engine's sweeps of one design over several grounds, or a test's.
using HeightSweeper = std::function<std::vector<BandAnalysis>(
    const Design& design, const std::vector<Ground>& grounds, const std::vector<double>& frequencies,
    unsigned engines, const GroundsWatch& watch)>;

// The scan of `design` over `ground` (its height is replaced by each of
// the scan's) from `range.from_in` to `range.to_in`: even heights at most
// coarseHeightStep apart first, then rounds of heightsAround until none is
// left, each height swept at heightScanFrequencies. A watch returning
// false stops it with the heights finished so far (Stopped); an engine's
// failure ends it Failed with the heights finished before. A scan that
// finishes with no height solved fails, saying so.
HeightScan scanHeights(const Design& design, const Ground& ground, const BandsThatMatter& bands,
                       const HeightRange& range, unsigned engines, const HeightScanWatch& watch,
                       const HeightSweeper& sweep = sweepsOverGrounds);

}  // namespace torva

/*
 * Turns analysed points into a feeder's record and supplies the whole-ohm feeders a search steps
 * through. The overload taking an impedance only fits the feeder and passes on to the other. The
 * refinement loop reaches the sweep through its two callbacks alone, and refinedFor is its memory
 * from round to round.
 */
#include "engine/searches/feeder_search.h"

#include <algorithm>
#include <cmath>

#include "model/feeder.h"

namespace torva {

FeederCandidate candidateOf(const Design& withIt, std::vector<BandPoint> points, const BandsThatMatter& bands) {
    FeederCandidate c;
    c.ZCHAR = withIt.ZCHAR;
    c.Zin = withIt.Zin;
    c.balun = searchBalun(points);
    const BandFigures band = figuresInBands(points, bands);
    c.lowestGain = band.lowestGain;
    c.meanGain = band.meanGain;
    c.lowestFrontToBack = band.lowestFrontToBack;
    c.points = std::move(points);
    return c;
}

FeederCandidate candidateOf(const Design& array, float zchar, std::vector<BandPoint> points,
                            const BandsThatMatter& bands) {
    return candidateOf(withFeeder(array, zchar), std::move(points), bands);
}

std::vector<float> feederGrid(int steps) {
    const double lowest = double(kLowestKeptFeeder), highest = double(kHighestFeeder);
    std::vector<float> out;
    for (int i = 0; i <= steps; ++i) {
        // Rounding can make neighbouring steps equal; the values never fall, so comparing with the
        // last one is enough. With zero steps the exponent would be 0/0.
        const float z = float(std::nearbyint(lowest * std::pow(highest / lowest, double(i) / steps)));
        if (out.empty() || z != out.back()) out.push_back(z);
    }
    return out;
}

// The geometric mean, rounded: 100 and 400 give 200, but 100 and 101 give 100 again.
float feederHalfway(float a, float b) { return float(std::nearbyint(std::sqrt(double(a) * double(b)))); }

AnalysisEnd refineUntilBestRefined(std::vector<float>& refinedFor, size_t mostRounds,
                                   const std::function<float()>& best,
                                   const std::function<AnalysisEnd(const std::vector<float>&)>& refine) {
    for (size_t round = 0; round < mostRounds; ++round) {
        const float z = best();
        if (std::find(refinedFor.begin(), refinedFor.end(), z) != refinedFor.end()) break;
        // Listed before refining, so it stays listed even when refine ends early.
        refinedFor.push_back(z);
        const AnalysisEnd end = refine(refinedFor);
        if (end != AnalysisEnd::Done) return end;
    }
    return AnalysisEnd::Done;
}

}  // namespace torva

#include "engine/searches/optimise.h"

#include <algorithm>
#include <cmath>

#include "engine/nec/deck.h"
#include "format/text.h"
#include "model/array.h"
#include "model/calculation.h"
#include "model/entry.h"
#include "model/feeder.h"
#include "model/units.h"

// The designs the search tries and their measure: each is one parameter
// entry could make, calculated with its feeder, and measured against the
// builder's limits with the feeder that suits it best.

namespace torva {

namespace {

// Halvings of the feeder grid's step around the best feeder of a shape.
constexpr int kFeederHalvings = 3;

// A tenth of an SWR above its limit counts as much as a dB of
// front-to-back below its.
constexpr double kFrontToBackPerSwr = 10;

// A design counts as within the limits only with this much to spare: an
// independent model of the same array, segmented otherwise, finds its
// worst SWR a few hundredths and its lowest front-to-back some tenths of a
// dB away, and a design the search pushes right against a limit would then
// be outside it.
constexpr double kSwrToSpare = 0.02;
constexpr double kFrontToBackToSpare = 0.5;  // dB

// Feeders whose lowest gain is this close to the best one's count as
// equally good: of those within the limits, the one farthest inside both
// (the smaller of its SWR margin and its front-to-back margin, 0.1 in SWR
// counting as 1 dB, the largest), so that what a model of other segments
// finds does not take the design out of them.
constexpr double kEqualGain = 0.05;  // dB

// The design parameter entry starts from: the current one, with the
// design upper frequency entry derives from FH (a recalled design has
// none; the parameter files do not hold it).
Design entryStart(const Design& current) {
    Design d = current;
    d.FA = designUpperFrequency(d.FH);
    return d;
}

}  // namespace

float thousandthsDown(double value) { return float(std::floor(value * 1000.0 + 1e-9) / 1000.0); }

float sigmaForBoom(const Design& current, float TAU, float boom) {
    Design probe = entryStart(current);
    enterByTauSigma(probe, TAU, 0.1f);  // the boom is proportional to SIGMA
    if (!(probe.BL > 0)) return 0;
    float sigma = std::min(kHighestSigma, thousandthsDown(0.1 * double(boom) / double(probe.BL)));
    for (int i = 0; i < 5 && sigma >= kLowestSigma; ++i) {
        probe = entryStart(current);
        enterByTauSigma(probe, TAU, sigma);
        if (probe.BL <= boom) return sigma;
        sigma = float(double(sigma) - 0.001);
    }
    return 0;
}

OptimiseCandidate bestFeeder(const Design& array, EntryWay way, SharedSweep& sweep, const OptimiseLimits& limits) {
    auto measure = [&](float z) {
        return measureCandidate(withFeeder(array, z), way, sweep.points(z), limits, sweep.bands());
    };
    const std::vector<float> grid = feederGrid(kOptimiserGridSteps);
    std::vector<OptimiseCandidate> tried;
    size_t best = 0;
    for (const float z : grid) {
        tried.push_back(measure(z));
        if (betterCandidate(tried.back(), tried[best])) best = tried.size() - 1;
    }
    // Of the feeders as good as the best for gain and within the limits, the
    // one farthest inside them.
    const double topGain = tried[best].lowestGain;
    auto margin = [&](const OptimiseCandidate& c) {
        return std::min((limits.worstSwr - kSwrToSpare - c.balun.worstSwr) * kFrontToBackPerSwr,
                        c.lowestFrontToBack - limits.lowestFrontToBack - kFrontToBackToSpare);
    };
    auto preferable = [&](const OptimiseCandidate& a, const OptimiseCandidate& b) {
        const bool aEqual = a.within && a.lowestGain >= topGain - kEqualGain;
        const bool bEqual = b.within && b.lowestGain >= topGain - kEqualGain;
        if (aEqual && bEqual) return margin(a) > margin(b);
        return betterCandidate(a, b);
    };
    for (size_t i = 0; i < tried.size(); ++i)
        if (preferable(tried[i], tried[best])) best = i;
    // The bracket around the winner, halved on the logarithmic scale.
    float low = best > 0 ? grid[best - 1] : grid[best];
    float high = best + 1 < grid.size() ? grid[best + 1] : grid[best];
    OptimiseCandidate winner = tried[best];
    for (int h = 0; h < kFeederHalvings; ++h) {
        const float z = winner.design.ZCHAR;
        const float below = feederHalfway(z, low);
        const float above = feederHalfway(z, high);
        bool moved = false;
        if (below != z && below != low) {
            OptimiseCandidate c = measure(below);
            if (preferable(c, winner)) {
                winner = std::move(c);
                high = z;
                moved = true;
            }
        }
        if (!moved && above != z && above != high) {
            OptimiseCandidate c = measure(above);
            if (preferable(c, winner)) {
                winner = std::move(c);
                low = z;
                moved = true;
            }
        }
        if (!moved) {
            low = below;
            high = above;
        }
    }
    return winner;
}

OptimiseCandidate measureCandidate(const Design& design, EntryWay way, std::vector<BandPoint> points,
                                   const OptimiseLimits& limits, const BandsThatMatter& bands) {
    OptimiseCandidate c;
    static_cast<FeederCandidate&>(c) = candidateOf(design, std::move(points), bands);
    c.design = design;
    c.way = way;
    const double swrOver = c.balun.worstSwr - (limits.worstSwr - kSwrToSpare);
    const double frontToBackShort = limits.lowestFrontToBack + kFrontToBackToSpare - c.lowestFrontToBack;
    c.within = swrOver <= 0 && frontToBackShort <= 0;
    c.shortfall = std::max(0.0, swrOver) + std::max(0.0, frontToBackShort) / kFrontToBackPerSwr;
    if (std::isnan(c.shortfall)) c.shortfall = INFINITY;
    if (!std::isfinite(c.lowestGain)) c.lowestGain = -INFINITY;
    return c;
}

bool betterCandidate(const OptimiseCandidate& a, const OptimiseCandidate& b) {
    if (a.within != b.within) return a.within;
    if (!a.within && a.shortfall != b.shortfall) return a.shortfall < b.shortfall;
    return a.lowestGain > b.lowestGain;
}

MadeDesign makeDesign(const Design& current, EntryWay way, float first, float second, float zchar,
                      const OptimiseLimits& limits) {
    MadeDesign out;
    Design d = entryStart(current);
    d.CALCULATED = 0;
    if (way == EntryWay::TauSigma) {
        const float TAU = first, SIGMA = second;
        if (!(TAU >= kLowestTau && TAU <= kHighestTau && SIGMA >= kLowestSigma && SIGMA <= kHighestSigma)) return out;
        const float N = elementCountForTau(d.F1, d.FA, TAU);
        if (!(N <= kMostElementsByTau && N <= float(limits.mostElements) && N >= kFewestElements)) return out;
        enterByTauSigma(d, TAU, SIGMA);
    } else {
        const float N = first, BL = second;
        if (!(N >= kFewestElements && N <= float(kMostElementsAccepted) && N <= float(limits.mostElements) &&
              elementCountFits(N) && BL > 0))
            return out;
        enterByElementCount(d, N, BL);
        // Elements packed closer than the TAU and SIGMA way ever puts them
        // are no design of the band, however many fit on the boom.
        if (!(d.TAU >= kLowestTau && d.TAU <= kHighestTau && d.SIGMA >= kLowestSigma)) return out;
    }
    if (!(d.BL <= limits.longestBoom)) return out;
    // Whatever the calculation refuses (the element count, the front
    // element, the feeder formula) is no design.
    const Calculation calculated = calculateArray(d, FeederRule::given(zchar));
    if (!calculated.done() || !modelRefusal(calculated.design).empty()) return out;
    out.made = true;
    out.design = calculated.design;
    return out;
}

std::string boomRefusal(const Design& current, float longestBoom, std::optional<LengthUnit> unit) {
    std::string boom = unit ? formatShortest(inchesToLength(longestBoom, *unit)) + " " + lengthUnitName(*unit)
                       : metricDisplay(current) ? cat(pat("###.###", inchesToMetres(longestBoom)), " m")
                                                : cat(pat("####.##", inchesToFeet(longestBoom)), " ft");
    boom.erase(0, std::min(boom.find_first_not_of(' '), boom.size()));
    // A typed length too large for a number arrives as infinity.
    if (std::isinf(longestBoom) && longestBoom > 0) return "That boom is too large a number: try a shorter one.";
    if (std::isnan(longestBoom)) return "The boom must be a number: try again.";
    if (!(longestBoom > 0)) return "The boom must be longer than 0: try again.";
    OptimiseLimits limits;
    limits.longestBoom = longestBoom;
    limits.mostElements = kMostElementsAccepted;
    for (int n = int(kFewestElements); n <= kMostElementsAccepted; ++n)
        if (makeDesign(current, EntryWay::ElementCount, float(n), longestBoom, 100, limits).made) return "";
    for (int t = int(kLowestTau * 100 + 0.5f); t <= int(kHighestTau * 100 + 0.5f); ++t) {
        const float TAU = float(t) / 100.0f;
        const float sigma = sigmaForBoom(current, TAU, longestBoom);
        if (sigma >= kLowestSigma && makeDesign(current, EntryWay::TauSigma, TAU, sigma, 100, limits).made) return "";
    }
    return cat("No design of this band fits on a boom of ", boom, ": try a longer one.");
}

std::string noDesignFits(const OptimiseLimits& limits) {
    return cat("no design of this band with at most", float(limits.mostElements), " elements fits on the boom");
}

}  // namespace torva

#include "engine/processes/refine.h"

#include <algorithm>
#include <cmath>

#include "engine/figures/reflection.h"

// Where a refined sweep looks next. The anomalous resonances of a log
// periodic feeder are narrower than the step of the first, even sweep; they
// show as a fast change of SWR, gain or front-to-back between two
// neighbouring frequencies, and the midpoint between them is analysed next.

namespace torva {

namespace {

constexpr double kSwrStep = 0.3;
constexpr double kGainStep = 0.5;         // dB
constexpr double kFrontToBackStep = 3.0;  // dB
// Over real ground, the bend in steps an interval inside the band needs as
// well. A straight line drawn across a bend of two steps misses the curve by
// about half a step at most (a quarter of the bend), the most the free-space
// rule leaves between neighbours it does not split.
constexpr double kRealGroundBend = 2.0;

// An SWR of a load the engine gave with negative resistance is infinite;
// for comparing neighbours it counts as very large.
double comparable(double swr) { return std::isfinite(swr) ? swr : 1e9; }

}  // namespace

double curveChange(const BandPoint& a, const BandPoint& b, double reference) {
    const double swr = std::abs(comparable(standingWaveRatio(a.R, a.X, reference)) -
                                comparable(standingWaveRatio(b.R, b.X, reference))) / kSwrStep;
    const double gain = std::abs(a.gain - b.gain) / kGainStep;
    const double frontToBack = std::abs(a.frontToBack() - b.frontToBack()) / kFrontToBackStep;
    const double most = std::max({swr, gain, frontToBack});
    return std::isnan(most) ? INFINITY : most;
}

double sweepReference(const Design& d) { return zinKnown(d) ? double(d.Zin) : 50.0; }

double oneColumn(const Design& d, int columns) {
    return (highestFrequency(d) - lowestFrequency(d)) / double(columns);
}

namespace {

// The three curves of a point in steps of their thresholds.
struct Steps {
    double swr, gain, frontToBack;
};

Steps inSteps(const BandPoint& p, double reference) {
    return {comparable(standingWaveRatio(p.R, p.X, reference)) / kSwrStep, p.gain / kGainStep,
            p.frontToBack() / kFrontToBackStep};
}

// How far, in steps, the straight line from a to b leaves the line of the
// interval beside it (from `side` to a, or b to `side`), carried over the
// width of a to b: the bend of the curves there. A curve that only climbs
// or falls steadily has none, whatever its slope.
double bendBeside(const BandPoint& a, const BandPoint& b, const BandPoint& side, double reference) {
    const Steps x = inSteps(a, reference), y = inSteps(b, reference), z = inSteps(side, reference);
    const double width = b.F - a.F;
    const bool left = side.F < a.F;
    const double otherWidth = left ? a.F - side.F : side.F - b.F;
    auto bend = [&](double va, double vb, double vs) {
        const double slope = (vb - va) / width;
        const double beside = left ? (va - vs) / otherWidth : (vs - vb) / otherWidth;
        return std::abs(slope - beside) * width;
    };
    const double most = std::max({bend(x.swr, y.swr, z.swr), bend(x.gain, y.gain, z.gain),
                                  bend(x.frontToBack, y.frontToBack, z.frontToBack)});
    return std::isnan(most) ? INFINITY : most;
}

}  // namespace

std::vector<Split> refinementSplits(const Design& d, const std::vector<BandPoint>& points, double narrowest,
                                    bool realGround) {
    std::vector<Split> splits;
    const double reference = sweepReference(d);
    for (size_t i = 1; i < points.size(); ++i) {
        const BandPoint& a = points[i - 1];
        const BandPoint& b = points[i];
        if (!(b.F - a.F >= narrowest)) continue;
        // Beside a frequency the engine could not solve there is no curve
        // to follow: the gap stays as the sweep found it, and the
        // placeholder values split nothing.
        if (!a.solved() || !b.solved()) continue;
        const double by = curveChange(a, b, reference);
        if (!(by > 1.0)) continue;
        // Over real ground a frequency costs the engine some five times as
        // much (the ground's tables are computed anew for each), so an interval
        // inside the band is split only where the curves also bend there:
        // a resonance bends them, a steady climb of the front-to-back ratio
        // or the gain does not, and its straight line is already drawn true.
        // The intervals at the band's ends have a neighbour on one side only
        // and are split by their change alone, as are those beside a gap.
        if (realGround && i >= 2 && i + 1 < points.size() && points[i - 2].solved() && points[i + 1].solved() &&
            !(std::max(bendBeside(a, b, points[i - 2], reference), bendBeside(a, b, points[i + 1], reference)) >
              kRealGroundBend))
            continue;
        const double midpoint = analysisFrequency((a.F + b.F) / 2.0);
        // Neighbours one step of the seventh digit apart have no frequency
        // between them.
        if (!(midpoint > a.F && midpoint < b.F)) continue;
        splits.push_back({by, midpoint});
    }
    return splits;
}

std::vector<double> largestSplits(std::vector<Split> splits, size_t room) {
    // One midpoint once, by its largest change, the order by midpoint kept.
    std::stable_sort(splits.begin(), splits.end(), [](const Split& x, const Split& y) { return x.midpoint < y.midpoint; });
    std::vector<Split> once;
    for (const Split& s : splits) {
        if (!once.empty() && once.back().midpoint == s.midpoint)
            once.back().change = std::max(once.back().change, s.change);
        else
            once.push_back(s);
    }
    if (once.size() > room) {
        std::stable_sort(once.begin(), once.end(), [](const Split& x, const Split& y) { return x.change > y.change; });
        once.resize(room);
    }
    std::vector<double> out;
    out.reserve(once.size());
    for (const Split& s : once) out.push_back(s.midpoint);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<double> refinementFrequencies(const Design& d, const std::vector<BandPoint>& points, size_t room,
                                         double narrowest, bool realGround) {
    return largestSplits(refinementSplits(d, points, narrowest, realGround), room);
}

}  // namespace torva

#include "engine/refine.h"

#include <algorithm>
#include <cmath>

#include "engine/reflection.h"

// Where a refined sweep looks next. The anomalous resonances of a log
// periodic feeder are narrower than the step of the first, even sweep; they
// show as a fast change of SWR, gain or front-to-back between two
// neighbouring frequencies, and the midpoint between them is analysed next.

namespace torva {

namespace {

constexpr double kSwrStep = 0.3;
constexpr double kGainStep = 0.5;         // dB
constexpr double kFrontToBackStep = 3.0;  // dB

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

std::vector<Split> refinementSplits(const Design& d, const std::vector<BandPoint>& points, double narrowest) {
    std::vector<Split> splits;
    const double reference = sweepReference(d);
    for (size_t i = 1; i < points.size(); ++i) {
        const BandPoint& a = points[i - 1];
        const BandPoint& b = points[i];
        if (!(b.F - a.F >= narrowest)) continue;
        const double by = curveChange(a, b, reference);
        if (!(by > 1.0)) continue;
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
                                         double narrowest) {
    return largestSplits(refinementSplits(d, points, narrowest), room);
}

}  // namespace torva

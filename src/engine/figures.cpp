/*
 * Reduces a band's analysed points to single figures: worst standing wave ratio, best balun,
 * lowest gains and mean gain. The balun choice is built on worstSwr, run once per candidate over
 * the same points.
 */
#include "engine/figures.h"

#include <algorithm>
#include <cmath>

#include "engine/reflection.h"

namespace torva {

namespace {

// The mean gain over the band, weighing each point by the part of the band
// around it (the points are in frequency order).
double meanGain(const std::vector<BandPoint>& points) {
    if (points.empty()) return 0;
    const double span = double(points.back().F) - double(points.front().F);
    // One point, or several at one frequency, has no width to divide by.
    if (!(span > 0)) return points.front().gain;
    double area = 0;
    // Trapezoids: gains 6, 8, 8 at 10, 11, 14 MHz give (7 + 24) / 4 = 7.75, where a plain average
    // gives 7.33.
    for (size_t i = 1; i < points.size(); ++i)
        area += (points[i - 1].gain + points[i].gain) / 2 * (double(points[i].F) - double(points[i - 1].F));
    return area / span;
}

}  // namespace

double worstSwr(const std::vector<BandPoint>& points, double reference) {
    double worst = 1.0;
    for (const BandPoint& p : points) {
        const double swr = standingWaveRatio(p.R, p.X, reference);
        // std::max would silently drop a NaN here, so it counts as infinitely bad instead.
        worst = std::isnan(swr) ? INFINITY : std::max(worst, swr);
        if (std::isinf(worst)) break;
    }
    return worst;
}

BalunFit throughBalun(const std::vector<BandPoint>& points, Balun balun) {
    return {balun, worstSwr(points, double(balunReference(balun)))};
}

BalunFit bestBalun(const std::vector<BandPoint>& points) {
    BalunFit best = throughBalun(points, kBaluns[0]);
    for (Balun b : kBaluns) {
        const BalunFit fit = throughBalun(points, b);
        // Strictly less, so on a tie the earlier balun in kBaluns stays.
        if (fit.worstSwr < best.worstSwr) best = fit;
    }
    return best;
}

BandFigures bandFigures(const std::vector<BandPoint>& points) {
    BandFigures f;
    for (const BandPoint& p : points) {
        f.lowestGain = std::min(f.lowestGain, p.gain);
        f.lowestFrontToBack = std::min(f.lowestFrontToBack, p.frontToBack());
    }
    f.meanGain = meanGain(points);
    return f;
}

}  // namespace torva

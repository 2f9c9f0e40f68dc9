#include "engine/figures/figures.h"

#include <algorithm>
#include <cmath>

#include "engine/figures/reflection.h"
#include "format/text.h"

namespace torva {

namespace {

bool allSolved(const std::vector<BandPoint>& points) {
    return std::all_of(points.begin(), points.end(), [](const BandPoint& p) { return p.solved(); });
}

// The mean gain over the band, weighing each point by the part of the band
// around it (the points are in frequency order). Where the engine could not
// solve a frequency, the intervals beside it are left out: the mean is that
// of the stretches of the band with a result at both ends (of the solved
// points alike, when no two are neighbours).
double meanGain(const std::vector<BandPoint>& points) {
    if (points.empty()) return 0;
    if (allSolved(points)) {
        const double span = double(points.back().F) - double(points.front().F);
        if (!(span > 0)) return points.front().gain;
        double area = 0;
        for (size_t i = 1; i < points.size(); ++i)
            area += (points[i - 1].gain + points[i].gain) / 2 * (double(points[i].F) - double(points[i - 1].F));
        return area / span;
    }
    double area = 0, span = 0, sum = 0;
    size_t solved = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (!points[i].solved()) continue;
        sum += points[i].gain;
        ++solved;
        if (i == 0 || !points[i - 1].solved()) continue;
        const double width = double(points[i].F) - double(points[i - 1].F);
        area += (points[i - 1].gain + points[i].gain) / 2 * width;
        span += width;
    }
    if (span > 0) return area / span;
    return solved > 0 ? sum / double(solved) : 0;
}

}  // namespace

double worstSwr(const std::vector<BandPoint>& points, double reference) {
    double worst = 1.0;
    for (const BandPoint& p : points) {
        if (!p.solved()) continue;
        const double swr = standingWaveRatio(p.R, p.X, reference);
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
        if (fit.worstSwr < best.worstSwr) best = fit;
    }
    return best;
}

BandFigures bandFigures(const std::vector<BandPoint>& points) {
    BandFigures f;
    for (const BandPoint& p : points) {
        if (!p.solved()) continue;
        f.lowestGain = std::min(f.lowestGain, p.gain);
        f.lowestFrontToBack = std::min(f.lowestFrontToBack, p.frontToBack());
    }
    f.meanGain = meanGain(points);
    return f;
}

std::vector<double> unsolvedFrequencies(const std::vector<BandPoint>& points) {
    std::vector<double> out;
    for (const BandPoint& p : points)
        if (!p.solved()) out.push_back(p.F);
    return out;
}

std::string unsolvedNote(const std::vector<BandPoint>& points, size_t width) {
    const std::vector<double> unsolved = unsolvedFrequencies(points);
    if (unsolved.empty()) return "";
    std::string note = cat(float(unsolved.size()), unsolved.size() == 1 ? " frequency" : " frequencies",
                           " the engine could not solve:");
    note.erase(0, 1);  // the count's leading blank
    constexpr std::string_view kUnit = " MHz", kMore = ", ...";
    for (size_t i = 0; i < unsolved.size(); ++i) {
        const std::string f = (i == 0 ? "" : ",") + cat(unsolved[i]);
        // Room for this frequency, and for ", ..." after it unless it is the last.
        const size_t after = i + 1 == unsolved.size() ? kUnit.size() : kMore.size() + kUnit.size();
        if (width != std::string::npos && note.size() + f.size() + after > width) {
            note += i == 0 ? kMore.substr(1) : kMore;
            break;
        }
        note += f;
    }
    return note + std::string(kUnit);
}

BalunFit searchBalun(const std::vector<BandPoint>& points) {
    BalunFit fit = bestBalun(points);
    if (!allSolved(points)) fit.worstSwr = INFINITY;
    return fit;
}

}  // namespace torva

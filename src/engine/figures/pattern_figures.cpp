/*
 * Reduces sampled gain patterns to the lobe directions, widths and ratios a designer reads.
 * Free-space planes are treated as closed circles whose indices wrap round, while the elevation
 * over ground is an open arc from the horizon ahead to the horizon behind. In both, a 3 dB edge is
 * found by walking away from the peak and interpolating between the last sample at or above the
 * level and the first one below it.
 */
#include "engine/figures/pattern_figures.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace torva {

namespace {

// How wide the rear is that the front-to-rear ratio looks at, either side of
// straight back.
constexpr double kRearHalfWidth_deg = 60;

}  // namespace

MainLobe mainLobe(const std::vector<double>& cut) {
    MainLobe lobe;
    const size_t n = cut.size();
    if (n < 2) return lobe;
    const double step_deg = 360.0 / double(n);
    const size_t peak = size_t(std::max_element(cut.begin(), cut.end()) - cut.begin());
    lobe.gain = cut[peak];
    // Samples run all the way round, so a peak past halfway is measured the other way: sample 300
    // of 360 lies 60 degrees from straight ahead.
    lobe.direction = step_deg * double(std::min(peak, n - peak));
    const double level = lobe.gain - 3.0;
    // Degrees from the peak to where the gain first falls below the level,
    // walking counter-clockwise (+1) or clockwise (-1).
    auto edge = [&](int way) -> double {
        // The clockwise index adds n before subtracting, since an unsigned index below zero would
        // wrap to a huge value.
        auto gain = [&](size_t i) { return cut[way > 0 ? (peak + i) % n : (peak + n - i % n) % n]; };
        for (size_t i = 1; i < n; ++i) {
            const double before = gain(i - 1), here = gain(i);
            // The sample before is at or above the level, so the divisor is positive. With
            // 1-degree steps, a level of 7 and gains of 7.5 at 29 and 6.5 at 30 degrees, the edge
            // lies at 29.5.
            if (here < level) return step_deg * (double(i - 1) + (before - level) / (before - here));
        }
        return NAN;
    };
    // If no edge is found, the NAN carries through the sum and the width is not a number.
    lobe.width = edge(+1) + edge(-1);
    return lobe;
}

double beamwidth(const std::vector<double>& cut) { return mainLobe(cut).width; }

PatternFigures patternFigures(const RadiationPattern& pattern) {
    PatternFigures f;
    const std::vector<double>& elements = pattern.elements;
    f.forwardGain = elements.front();
    f.maximum = std::max(*std::max_element(elements.begin(), elements.end()),
                         *std::max_element(pattern.boom.begin(), pattern.boom.end()));
    f.elementsLobe = mainLobe(elements);
    f.boomLobe = mainLobe(pattern.boom);
    f.frontToBack = f.forwardGain - elements[elements.size() / 2];
    double rear = -INFINITY;
    for (const std::vector<double>* cut : {&elements, &pattern.boom}) {
        const double step_deg = 360.0 / double(cut->size());
        // The small allowance keeps samples at exactly 120 and 240 degrees inside the rear when
        // the multiplication rounds.
        for (size_t k = 0; k < cut->size(); ++k)
            if (std::abs(double(k) * step_deg - 180.0) <= kRearHalfWidth_deg + 1e-9) rear = std::max(rear, (*cut)[k]);
    }
    f.frontToRear = f.forwardGain - rear;
    return f;
}

GroundPatternFigures groundPatternFigures(const GroundPattern& pattern) {
    GroundPatternFigures f;
    const std::vector<double>& cut = pattern.elevation;
    // The peak search reads samples 0 to 90, so a shorter elevation cut returns the default
    // figures.
    if (cut.size() < 91 || pattern.azimuth.empty()) return f;
    size_t peak = 0;
    // The strict comparison keeps the lowest of equally strong elevations, and stopping at 90
    // leaves out the radiation behind.
    for (size_t k = 1; k <= 90; ++k)
        if (cut[k] > cut[peak]) peak = k;
    f.takeOff = double(peak);
    f.gain = cut[peak];
    // The mirrored index has the same elevation behind: with 181 samples, a peak at 30 is compared
    // with sample 150.
    f.frontToBack = f.gain - cut[cut.size() - 1 - peak];
    f.maximum = std::max(*std::max_element(cut.begin(), cut.end()),
                         *std::max_element(pattern.azimuth.begin(), pattern.azimuth.end()));
    const double level = f.gain - 3.0;
    // Walking from the peak down to the horizon (-1) or up over the top (+1):
    // where the gain first falls below the level.
    auto edge = [&](int way) -> double {
        for (size_t i = 1;; ++i) {
            // This test ends the otherwise unbounded loop, and it must come before the index is
            // formed, because peak - i is unsigned.
            if (way < 0 ? i > peak : peak + i >= cut.size()) return NAN;
            const size_t at = way < 0 ? peak - i : peak + i, before = way < 0 ? at + 1 : at - 1;
            // Indices are degrees here. Walking down with a level of 9, gains of 9.5 at 21 and 8.5
            // at 20 give 21 - 0.5 = 20.5.
            if (cut[at] < level)
                return double(before) + double(way) * (cut[before] - level) / (cut[before] - cut[at]);
        }
    };
    f.spanLow = edge(-1);
    f.spanHigh = edge(+1);
    return f;
}

}  // namespace torva

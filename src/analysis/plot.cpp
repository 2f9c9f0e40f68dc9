/*
 * Maps values and frequencies to pixels and draws the frame they are read against. valueAxis
 * chooses a round scale, and a Panel holding that Axis places its curves and its labels by the
 * same lo and step, so the two agree. drawFrame reuses valueAxis to space the horizontal ticks.
 */
#include "analysis/plot.h"

#include <algorithm>
#include <cmath>

#include "format/text.h"

namespace torva {

Axis valueAxis(double lo, double hi, double minSpan, bool keepLo) {
    if (!std::isfinite(lo) || !std::isfinite(hi)) return {0, 1};
    if (hi - lo < minSpan) {
        if (keepLo) {
            hi = lo + minSpan;
        } else {
            const double mid = (lo + hi) / 2;
            lo = mid - minSpan / 2;
            hi = mid + minSpan / 2;
        }
    }
    // Starts a decade below a quarter of the span, so the first step that fits is the smallest.
    // For 1.3 to 9.7, step 2 starts at 0 and reaches only 8; 2.5 reaches 10 and is taken.
    const double first = std::floor(std::log10((hi - lo) / 4)) - 1;
    for (double power = first; power < first + 30; power += 1) {
        for (double m : {1.0, 2.0, 2.5, 5.0}) {
            const double step = m * std::pow(10.0, power);
            const double start = keepLo ? lo : std::floor(lo / step) * step;
            if (start + 4 * step >= hi - 1e-9 * step) return {start, step};
        }
    }
    return {lo, (hi - lo) / 4};
}

int FrequencyScale::x(double f) const {
    // An empty or NaN span would divide by zero or give no usable column.
    if (!(FH > F1)) return kPlotLeft;
    const double at = kPlotLeft + (f - F1) / (FH - F1) * (kPlotRight - kPlotLeft);
    return int(std::nearbyint(at));
}

int Panel::y(double value) const {
    // clamp passes NaN through, and converting NaN to int is undefined, so it is drawn on the
    // bottom line.
    if (std::isnan(value)) value = axis.lo;
    const double at = bottom() - (value - axis.lo) / (4 * axis.step) * (bottom() - top());
    return int(std::nearbyint(std::clamp(at, double(top()), double(bottom()))));
}

void drawFrame(Screen& s, const Panel& p, const FrequencyScale& scale, const std::string& heading,
               bool frequencyLabels, const std::string& unit) {
    s.locate(p.heading, 1);
    s.print(heading.substr(0, size_t(kColumns)), false);
    s.line(kPlotLeft, p.top(), kPlotLeft, p.bottom());
    s.line(kPlotLeft, p.bottom(), kPlotRight, p.bottom());
    // Five value labels, right-aligned to column 9, each with its tick.
    for (int i = 0; i <= 4; ++i) {
        const int row = p.heading + 5 - i;
        const std::string text = axisLabel(p.axis.lo + i * p.axis.step);
        s.locate(row, std::max(1, 10 - int(text.size())));
        s.print(text, false);
        const int y = (row - 1) * 16 + 8;
        s.line(kPlotLeft - 4, y, kPlotLeft, y);
    }
    // Ticks of the horizontal scale, at most eight steps of a round size, labelled below.
    const double span = double(scale.FH) - double(scale.F1);
    // Four steps cover half the span, so eight cover it all: 14.0 to 14.35 gives 0.05.
    const double step = valueAxis(0, span / 2, 1e-6, true).step;  // eight steps at the most
    const double first = span > 0 ? std::ceil(double(scale.F1) / step - 1e-9) * step : double(scale.F1);
    const int labelRow = p.heading + 6;
    for (int i = 0; i <= 8; ++i) {
        const double f = first + i * step;
        // The first tick is drawn even when the span is zero.
        if (i > 0 && !(f <= double(scale.FH) + 1e-9 * step)) break;
        const int x = scale.x(f);
        s.line(x, p.bottom(), x, p.bottom() + 4);
        if (!frequencyLabels) continue;
        const std::string text = axisLabel(f);
        const int centreColumn = (x - 4) / 8 + 1;
        // The upper limit keeps labels clear of a three-letter unit at the row's end.
        s.locate(labelRow, std::clamp(centreColumn - int(text.size() - 1) / 2, 1, kColumns - 4 - int(text.size())));
        s.print(text, false);
    }
    if (!frequencyLabels) return;
    s.locate(labelRow, kColumns - int(unit.size()));
    s.print(unit, false);
}

std::string fitted(std::string_view pattern, double value) {
    std::string wider(pattern);
    std::string text = cat(pat(wider, value));
    // Each '#' adds one place; after 24 the text is returned even if '%' remains.
    for (int i = 0; i < 24 && text.find('%') != std::string::npos; ++i) {
        wider.insert(0, 1, '#');
        text = cat(pat(wider, value));
    }
    return text;
}

void drawMarker(Screen& s, const Panel& p, int x, int colour) {
    const int ink = s.foreground(), paper = s.background();
    s.setColours(colour, paper);
    // Stops one pixel short so the horizontal axis keeps its colour.
    s.line(x, p.top(), x, p.bottom() - 1);
    s.setColours(ink, paper);
}

}  // namespace torva

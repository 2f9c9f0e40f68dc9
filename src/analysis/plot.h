#pragma once
#include <string>
#include <string_view>

#include "analysis/analysis.h"
#include "console/screen.h"

// The panels the analysis screens plot in: a value scale of four steps on
// five label rows, a horizontal scale of frequencies or heights from pixel
// column kPlotLeft to kPlotRight, ticks and labels below.

namespace torva {

// A value scale of four equal steps from lo.
struct Axis {
    double lo = 0;
    double step = 1;
    double hi() const { return lo + 4 * step; }
};

// The smallest step of 1, 2, 2.5 or 5 times a power of ten whose four steps
// cover lo to hi, starting at a whole number of steps (or at lo itself when
// keepLo is set). Spans narrower than minSpan are widened to it.
Axis valueAxis(double lo, double hi, double minSpan, bool keepLo);

// Pixel column of a value of the horizontal scale (a frequency, a height):
// lo at kPlotLeft, hi at kPlotRight.
struct FrequencyScale {
    double F1, FH;
    int x(double f) const;
};

// One panel: a heading row, five label rows and a row of labels of the
// horizontal scale.
struct Panel {
    int heading;  // text row of the heading
    Axis axis;
    int top() const { return heading * 16 + 8; }           // centre of the first label row
    int bottom() const { return (heading + 4) * 16 + 8; }  // centre of the fifth
    int y(double value) const;
};

// The panel's heading, axes, value labels and ticks; with `labels`, the
// horizontal scale's labels below it and `unit` at the row's end.
void drawFrame(Screen& s, const Panel& p, const FrequencyScale& scale, const std::string& heading,
               bool labels = true, const std::string& unit = "MHz");

// A figure of a row through its pattern; a value too wide for the pattern
// takes more digits before the point instead of the pattern's overflow
// form, so that no row shows "%" or an exponent.
std::string fitted(std::string_view pattern, double value);

// A marker's part of a vertical line through a panel, in `colour`.
void drawMarker(Screen& s, const Panel& p, int x, int colour);

}  // namespace torva

#include <algorithm>
#include <cmath>
#include <functional>

#include "analysis/analysis.h"
#include "analysis/colours.h"
#include "analysis/plot.h"
#include "format/text.h"
#include "model/units.h"

// The height scan's picture: the lowest gain at the take-off angle over the
// bands against the boom's height, and below it the take-off angle at each
// band's centre, one curve a band.

namespace torva {

namespace {

constexpr int kMarkerColour = palette::kLightMagenta;

// The colours of the bands' take-off curves, in the bands' order (again
// from the first past the eighth band); the marker's is not among them.
constexpr int kBandColours[] = {palette::kYellow, palette::kGreen, 11, palette::kRed, palette::kGrey, 6, 2, 5};
int bandColour(size_t band) { return kBandColours[band % (sizeof kBandColours / sizeof kBandColours[0])]; }

// A curve through the heights' values, joined only between heights both
// solved; a solved height between two that are not is a short dash.
void drawHeightTrace(Screen& s, const Panel& p, const FrequencyScale& scale, const std::vector<HeightPoint>& heights,
                     const std::function<double(const HeightPoint&)>& value, int colour) {
    const int ink = s.foreground(), paper = s.background();
    s.setColours(colour, paper);
    auto shown = [&](size_t i) { return i < heights.size() && heights[i].solved() && std::isfinite(value(heights[i])); };
    for (size_t i = 0; i < heights.size(); ++i) {
        if (!shown(i)) continue;
        const int x = scale.x(heights[i].height_in), y = p.y(value(heights[i]));
        const bool before = i > 0 && shown(i - 1);
        if (before) s.line(scale.x(heights[i - 1].height_in), p.y(value(heights[i - 1])), x, y);
        else if (!shown(i + 1)) s.line(x - 2, y, x + 2, y);
    }
    s.setColours(ink, paper);
}

// The best height's mark: a dashed vertical line through a panel.
void drawBestMark(Screen& s, const Panel& p, int x) {
    for (int y = p.top(); y < p.bottom(); y += 6) s.line(x, y, x, std::min(y + 2, p.bottom() - 1));
}

// A take-off angle as a row gives it: whole degrees, "-" where unsolved.
std::string angleText(double degrees) {
    return std::isfinite(degrees) ? spaced(cat(pat("##", degrees))) : std::string(" -");
}

// What a height found, in one row: its lowest gain and the take-off angle
// at each band's centre.
std::string heightRow(const std::string& lead, LengthUnit unit, const HeightPoint& h) {
    if (!h.solved())
        return oneRow(cat(lead, spaced(scanHeightText(unit, h.height_in)), ": a frequency the engine could not solve"));
    std::string angles;
    for (const double a : h.takeOff) angles += angleText(a);
    return oneRow(cat(lead, spaced(scanHeightText(unit, h.height_in)), ": lowest gain", spaced(fitted("###.##", h.lowestGain)),
                      " dBi, take-off", angles, " degrees"));
}

}  // namespace

std::string scanHeightText(LengthUnit unit, float height_in) {
    return spaced(fitted("####.##", inchesToLength(height_in, unit))).substr(1) + " " + lengthUnitName(unit);
}

void drawHeightScan(Screen& s, const Design& d, const Ground& ground, const BandsThatMatter& bands,
                    const HeightScan& scan, const HeightRange& range, size_t marker, bool stopped) {
    s.clear();
    const LengthUnit unit = heightUnit(d, ground);
    const FrequencyScale scale{double(inchesToLength(float(range.from_in), unit)),
                               double(inchesToLength(float(range.to_in), unit))};
    auto x = [&](float height_in) { return scale.x(double(inchesToLength(height_in, unit))); };
    // The curves are drawn on a scale of the unit shown.
    std::vector<HeightPoint> shown = scan.heights;
    for (HeightPoint& h : shown) h.height_in = inchesToLength(h.height_in, unit);

    s.locate(1, 1);
    const std::string lead = stopped ? " Stopped:" : "";
    std::string title = cat(lead, " Boom height scanned in nec2c ", groundWithoutHeight(ground), ",",
                            float(scan.heights.size()), " heights");
    // Elements vertical over a ground with its constants is too long for
    // the row: said shorter, the heights first and "vertical" alone.
    if (title.size() >= size_t(kColumns)) {
        Ground horizontal = ground;
        horizontal.vertical = false;
        title = cat(lead, float(scan.heights.size()), " heights scanned ", groundWithoutHeight(horizontal),
                    ground.vertical ? ", vertical" : "");
    }
    s.print(oneRow(title), false);

    double low = INFINITY, high = -INFINITY, angleLow = INFINITY, angleHigh = -INFINITY;
    for (const HeightPoint& h : scan.heights) {
        if (!h.solved()) continue;
        low = std::min(low, h.lowestGain);
        high = std::max(high, h.lowestGain);
        for (const double a : h.takeOff) {
            if (!std::isfinite(a)) continue;
            angleLow = std::min(angleLow, a);
            angleHigh = std::max(angleHigh, a);
        }
    }
    const bool marked = marker < scan.heights.size();
    const bool best = scan.best < scan.heights.size();
    const std::string unitName = lengthUnitName(unit);

    const Panel gainPanel{2, valueAxis(low, high, 1, false)};
    drawFrame(s, gainPanel, scale,
              cat(" Lowest gain at the take-off angle ", bands.whole() ? "over the band" : "in the bands",
                  ", dBi (yellow); dashed: best"),
              true, unitName);
    if (best) drawBestMark(s, gainPanel, x(scan.heights[scan.best].height_in));
    if (marked) drawMarker(s, gainPanel, x(scan.heights[marker].height_in), kMarkerColour);
    drawHeightTrace(s, gainPanel, scale, shown, [](const HeightPoint& h) { return h.lowestGain; }, palette::kYellow);

    const Panel anglePanel{10, valueAxis(angleLow, angleHigh, 4, false)};
    drawFrame(s, anglePanel, scale,
              bands.whole() ? " Take-off angle at the band's centre, degrees of elevation"
                            : " Take-off angle at each band's centre, degrees of elevation",
              true, unitName);
    if (best) drawBestMark(s, anglePanel, x(scan.heights[scan.best].height_in));
    if (marked) drawMarker(s, anglePanel, x(scan.heights[marker].height_in), kMarkerColour);
    for (size_t b = 0; b < scan.centres.size(); ++b)
        drawHeightTrace(s, anglePanel, scale, shown,
                        [b](const HeightPoint& h) { return b < h.takeOff.size() ? h.takeOff[b] : NAN; }, bandColour(b));

    // The bands' colours, each centre in the colour of its curve.
    s.locate(18, 1);
    s.print(" Centres, MHz:", false);
    const int ink = s.foreground(), paper = s.background();
    int column = 15;
    for (size_t b = 0; b < scan.centres.size(); ++b) {
        const std::string text = cat(" ", formatShortest(float(scan.centres[b])));
        if (column + int(text.size()) > kColumns) break;
        s.setColours(bandColour(b), paper);
        s.print(text, false);
        column += int(text.size());
    }
    s.setColours(ink, paper);

    s.locate(20, 1);
    if (best) s.print(heightRow(" Best:", unit, scan.heights[scan.best]), false);
    else s.print(" Best: none, the engine could not solve a frequency at any height", false);
    if (marked) {
        s.locate(21, 1);
        s.print(heightRow(" Marker:", unit, scan.heights[marker]), false);
    }
    s.locate(23, 1);
    s.print(oneRow(cat(" Each height is analysed at", float(scan.frequencies),
                       bands.whole() ? " frequencies evenly over the band and at its"
                                     : " frequencies: each band's edges and centre, and")),
            false);
    s.locate(24, 1);
    s.print(bands.whole() ? " centre. The band picture at the height kept (K) analyses the band in full."
                          : " steps of at most 0.1 MHz inside it. The band picture at the height kept (K)",
            false);
    if (!bands.whole()) {
        s.locate(25, 1);
        s.print(" analyses the bands in full.", false);
    }
    s.locate(26, 1);
    s.print(oneRow(cat(" Heights at most", spaced(scanHeightText(unit, float(finestHeightStep(d)))),
                       " apart near the best, at most", spaced(scanHeightText(unit, float(coarseHeightStep(d)))),
                       " elsewhere.")),
            false);
    size_t unsolved = 0;
    for (const HeightPoint& h : scan.heights) unsolved += h.solved() ? 0 : 1;
    if (unsolved > 0) {
        s.locate(27, 1);
        s.print(oneRow(cat(" ", float(unsolved), unsolved == 1 ? " height has" : " heights have",
                           " a frequency the engine could not solve: no figure there")),
                false);
    }
    s.locate(29, 1);
    s.print(" Left/Right/Home/End marker  B best  K hang the boom at the marker's height", false);
    s.locate(30, 1);
    s.print(" Any other key returns to the band picture", false);
}

}  // namespace torva

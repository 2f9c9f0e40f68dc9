#include <algorithm>
#include <cmath>
#include <functional>

#include "analysis/analysis.h"
#include "analysis/colours.h"
#include "analysis/plot.h"
#include "format/text.h"
#include "model/feeder.h"

namespace torva {

namespace {

using palette::kGreen;
using palette::kYellow;
constexpr int kMarkerColour = palette::kLightMagenta;
// The bands that matter, shaded behind the curves.
constexpr int kBandShade = palette::kCyan;

// Curves are drawn within these limits; a value beyond is drawn at the edge.
constexpr double kSwrShown = 10;
constexpr double kFrontToBackShown = 60;

// True when the points on both sides of i - 1 to i are results: a curve
// is drawn between them, and leaves a gap beside a frequency the engine
// could not solve. A curve of points analysed only in `bands` (none: the
// whole band) leaves a gap between two bands too, where nothing was
// analysed.
bool joined(const std::vector<BandPoint>& points, size_t i, const BandsThatMatter* bands = nullptr) {
    return i > 0 && i < points.size() && points[i - 1].solved() && points[i].solved() &&
           (!bands || bands->oneBandHolds(points[i - 1].F, points[i].F));
}

void drawTrace(Screen& s, const Panel& p, const FrequencyScale& scale, const std::vector<BandPoint>& points,
               const std::function<double(const BandPoint&)>& value, int colour,
               const BandsThatMatter* bands = nullptr) {
    const int ink = s.foreground(), paper = s.background();
    s.setColours(colour, paper);
    for (size_t i = 0; i < points.size(); ++i) {
        if (!points[i].solved()) continue;
        const int x = scale.x(points[i].F), y = p.y(value(points[i]));
        // A point with no neighbour to join is a short dash of its own.
        if (!joined(points, i, bands) && !joined(points, i + 1, bands)) s.line(x - 2, y, x + 2, y);
        if (joined(points, i, bands)) s.line(scale.x(points[i - 1].F), p.y(value(points[i - 1])), x, y);
    }
    s.setColours(ink, paper);
}

// A curve drawn in dashes: every other stretch of about five pixels along
// the lines between the points.
void drawDashedTrace(Screen& s, const Panel& p, const FrequencyScale& scale, const std::vector<BandPoint>& points,
                     const std::function<double(const BandPoint&)>& value) {
    double along = 0;  // pixels along the curve so far
    for (size_t i = 1; i < points.size(); ++i) {
        if (!joined(points, i)) continue;
        const double x0 = scale.x(points[i - 1].F), y0 = p.y(value(points[i - 1]));
        const double x1 = scale.x(points[i].F), y1 = p.y(value(points[i]));
        const double length = std::hypot(x1 - x0, y1 - y0);
        for (double t = 0; t < length; t += 1.0) {
            if (std::fmod(along + t, 10.0) < 5.0) {
                const double u = t / length, v = std::min(t + 1.0, length) / length;
                s.line(int(std::lround(x0 + u * (x1 - x0))), int(std::lround(y0 + u * (y1 - y0))),
                       int(std::lround(x0 + v * (x1 - x0))), int(std::lround(y0 + v * (y1 - y0))));
            }
        }
        along += length;
    }
}

void drawDashed(Screen& s, const Panel& p, double value) {
    const int y = p.y(value);
    for (int x = kPlotLeft; x <= kPlotRight; x += 10) s.line(x, y, std::min(x + 5, kPlotRight), y);
}

// The bands that matter shaded in a panel, behind its frame and curves;
// nothing for the whole band.
void shadeBands(Screen& s, const Panel& p, const FrequencyScale& scale, const BandsThatMatter& bands) {
    if (bands.whole()) return;
    const int ink = s.foreground(), paper = s.background();
    s.setColours(kBandShade, paper);
    for (const FrequencyRange& r : bands.ranges)
        for (int x = scale.x(r.low); x <= scale.x(r.high); ++x) s.line(x, p.top(), x, p.bottom() - 1);
    s.setColours(ink, paper);
}

// The marker row at a frequency the engine could not solve.
std::string unsolvedMarkerRow(const BandPoint& p) {
    return oneRow(cat(p.F, " MHz: the engine could not solve this frequency (no pattern there)"));
}

// One row of what the engine found at the marker, each label before its
// value: frequency, impedance, SWR against Zin (when known) and on 50-ohm
// coax through the band's balun, gain (dBi) and front-to-back (dB).
std::string markerRow(const Design& d, const BandPoint& p, bool withZin, Balun balun) {
    if (!p.solved()) return unsolvedMarkerRow(p);
    std::string frequency = cat(p.F, " MHz");
    frequency.resize(std::max<size_t>(frequency.size(), 11), ' ');
    const std::string swrZin =
        withZin ? aligned(fitted("###.##", standingWaveRatio(p.R, p.X, double(d.Zin)))) : std::string("     -");
    return oneRow(cat(frequency, " R", aligned(fitted("####.#", p.R)), " X", aligned(fitted("####.#", p.X)), " SWR/Zin",
                      swrZin, " SWR/", balunName(balun),
                      aligned(fitted("###.##", standingWaveRatio(p.R, p.X, double(balunReference(balun))))), " gain",
                      aligned(fitted("###.##", p.gain)), " F/B", aligned(fitted("###.#", p.frontToBack()))));
}

// The marker row over ground: the free-space row with the take-off angle
// added.
std::string groundMarkerRow(const Design& d, const BandPoint& p, bool withZin, Balun balun) {
    if (!p.solved()) return unsolvedMarkerRow(p);
    std::string frequency = cat(p.F, " MHz");
    frequency.resize(std::max<size_t>(frequency.size(), 10), ' ');
    const std::string swrZin =
        withZin ? aligned(fitted("###.##", standingWaveRatio(p.R, p.X, double(d.Zin)))) : std::string("     -");
    return oneRow(cat(frequency, " R", aligned(fitted("####.#", p.R)), " X", aligned(fitted("####.#", p.X)), " SWR",
                      swrZin, " ", balunName(balun),
                      aligned(fitted("###.##", standingWaveRatio(p.R, p.X, double(balunReference(balun))))), " TO",
                      aligned(fitted("##", p.takeOff)), " gain", aligned(fitted("###.##", p.gain)), " F/B",
                      aligned(fitted("###.#", p.frontToBack()))));
}

// What the band picture's panels must show of the points: the highest SWR
// of either curve (held to kSwrShown), the gains and the front-to-back
// (held to kFrontToBackShown).
struct ValueRanges {
    double swrTop = 1;
    double gainLow = INFINITY, gainHigh = -INFINITY;
    double fbLow = INFINITY, fbHigh = -INFINITY;
};
ValueRanges valueRanges(const Design& d, const std::vector<BandPoint>& points, double coax) {
    ValueRanges r;
    for (const BandPoint& p : points) {
        if (!p.solved()) continue;
        const double onCoax = standingWaveRatio(p.R, p.X, coax);
        const double reference = zinKnown(d) ? standingWaveRatio(p.R, p.X, double(d.Zin)) : onCoax;
        r.swrTop = std::max({r.swrTop, std::min(onCoax, kSwrShown), std::min(reference, kSwrShown)});
        r.gainLow = std::min(r.gainLow, p.gain);
        r.gainHigh = std::max(r.gainHigh, p.gain);
        const double fb = std::clamp(p.frontToBack(), -kFrontToBackShown, kFrontToBackShown);
        r.fbLow = std::min(r.fbLow, fb);
        r.fbHigh = std::max(r.fbHigh, fb);
    }
    return r;
}

// The SWR panel on rows 2 to 7 (8 with the frequency labels): against Zin
// (yellow, when known) and on 50-ohm coax through the band's best balun
// (green), and the marker at pixel column markerX (none below 0).
void drawBandSwrPanel(Screen& s, const Design& d, const FrequencyScale& scale, const std::vector<BandPoint>& points,
                      const BalunFit& balun, double swrTop, int markerX, bool frequencyLabels,
                      const BandsThatMatter& bands) {
    const bool withZin = zinKnown(d);
    const double coax = double(balunReference(balun.balun));
    const Panel swrPanel{2, valueAxis(1, swrTop, 0.5, true)};
    shadeBands(s, swrPanel, scale, bands);
    const std::string throughBalun = cat("50-ohm coax through a ", balunName(balun.balun), " balun (green)");
    drawFrame(s, swrPanel, scale,
              withZin ? cat(" SWR against Zin =", spaced(pat("####", d.Zin)), " ohms (yellow); ", throughBalun)
                      : cat(" SWR on ", throughBalun, "; the design's Zin is unknown"),
              frequencyLabels);
    if (markerX >= 0) drawMarker(s, swrPanel, markerX, kMarkerColour);
    if (withZin)
        drawTrace(s, swrPanel, scale, points,
                  [&d](const BandPoint& p) { return standingWaveRatio(p.R, p.X, double(d.Zin)); }, kYellow);
    drawTrace(s, swrPanel, scale, points, [coax](const BandPoint& p) { return standingWaveRatio(p.R, p.X, coax); },
              kGreen);
}

// The rows below the panels: on `row` the worst SWR of each curve (named
// as the curve's label and the marker row name it), the mean gain and the
// lowest front-to-back, all over the frequencies the engine solved; with
// bands that matter, " In bands:" and the worst SWR, the lowest and the
// mean gain and the lowest front-to-back over the frequencies in them
// (units as the panels' headings say). On the next row the marker's row,
// when there is one; then the keys on rows 29 and 30. When the engine
// could not solve some frequencies, the keys take row 29 alone but Enter
// (and over ground H), and row 30 after them counts and names those
// frequencies (as many as fit).
void drawBandFooter(Screen& s, const Design& d, const std::vector<BandPoint>& points, const BalunFit& balun,
                    bool withZin, int row, const std::string& markerText, const BandsThatMatter& bands,
                    bool overGround) {
    s.locate(row, 1);
    const std::vector<BandPoint> measured = inBands(points, bands);
    const BandFigures band = figuresInBands(points, bands);
    const std::string onCoax = cat(" ", balunName(balun.balun), spaced(fitted("###.##", balun.worstSwr)));
    if (bands.whole()) {
        const std::string onZin =
            withZin ? cat(" Zin", spaced(fitted("###.##", worstSwr(measured, double(d.Zin)))), ",") : "";
        s.print(oneRow(cat(" Worst SWR:", onZin, onCoax, "; mean gain", spaced(fitted("###.##", band.meanGain)),
                           " dBi, lowest F/B", spaced(fitted("###.#", band.lowestFrontToBack)), " dB")),
                false);
    } else {
        const std::string onZin = withZin ? cat(" Zin", spaced(fitted("###.##", worstSwr(measured, double(d.Zin))))) : "";
        s.print(oneRow(cat(" In bands: worst SWR", onZin, onCoax, ", gain low", spaced(fitted("###.##", band.lowestGain)),
                           " mean", spaced(fitted("###.##", band.meanGain)), ", F/B low",
                           spaced(fitted("###.#", band.lowestFrontToBack)))),
                false);
    }
    if (!markerText.empty()) {
        s.locate(row + 1, 1);
        s.print(markerText, false);
    }
    // Over ground, H scans the boom's height.
    const std::string_view kEnter = overGround ? " H height  Enter menu  " : " Enter menu  ";
    const std::string unsolved = unsolvedNote(points, size_t(kColumns) - 1 - kEnter.size());
    s.locate(29, 1);
    if (!unsolved.empty()) {
        s.print(" Left/Right  P pattern  Z Smith  S save  T tune  O optimise  G ground  B bands", false);
        s.locate(30, 1);
        s.print(cat(kEnter, unsolved), false);
        return;
    }
    s.print(" Left/Right/Home/End marker  P pattern  Z Smith  S save  T tune  O optimise", false);
    s.locate(30, 1);
    s.print(overGround ? " G ground  B bands  H height  Enter menu" : " G ground  B bands  Enter menu", false);
}

}  // namespace

std::string spaced(const std::string& text) {
    return " " + text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

std::string aligned(std::string text) {
    if (text.empty() || text.front() != ' ') text.insert(0, 1, ' ');
    return text;
}

std::string axisLabel(double value) {
    std::string text = formatDefault(float(value));
    if (!text.empty() && text.front() == ' ') text.erase(0, 1);
    return text;
}

void drawSwrPanel(Screen& s, const Design& d, int headingRow, const std::string& heading,
                  const std::vector<SwrCurve>& curves) {
    const FrequencyScale scale{d.F1, d.FH};
    double swrTop = 1;
    for (const SwrCurve& c : curves)
        for (const BandPoint& p : *c.points)
            if (p.solved()) swrTop = std::max(swrTop, std::min(standingWaveRatio(p.R, p.X, c.reference), kSwrShown));
    const Panel panel{headingRow, valueAxis(1, swrTop, 0.5, true)};
    drawFrame(s, panel, scale, heading);
    for (const SwrCurve& c : curves) {
        const double reference = c.reference;
        drawTrace(s, panel, scale, *c.points, [reference](const BandPoint& p) {
            return standingWaveRatio(p.R, p.X, reference);
        }, c.colour, c.within);
    }
}

void drawGainPanel(Screen& s, const Design& d, int headingRow, const std::string& heading,
                   const std::vector<GainCurve>& curves) {
    const FrequencyScale scale{d.F1, d.FH};
    double low = INFINITY, high = -INFINITY;
    for (const GainCurve& c : curves)
        for (const BandPoint& p : *c.points) {
            if (!p.solved()) continue;
            low = std::min(low, p.gain);
            high = std::max(high, p.gain);
        }
    const Panel panel{headingRow, valueAxis(low, high, 1, false)};
    drawFrame(s, panel, scale, heading);
    for (const GainCurve& c : curves)
        drawTrace(s, panel, scale, *c.points, [](const BandPoint& p) { return p.gain; }, c.colour, c.within);
}

void drawBandAnalysis(Screen& s, const Design& d, const std::vector<BandPoint>& points, size_t marker,
                      bool stopped, const BandsThatMatter& bands) {
    s.clear();
    const FrequencyScale scale{d.F1, d.FH};
    const bool withZin = zinKnown(d);
    const BalunFit balun = bestBalun(inBands(points, bands));
    auto gain = [](const BandPoint& p) { return p.gain; };
    auto frontToBack = [](const BandPoint& p) { return p.frontToBack(); };
    ValueRanges range = valueRanges(d, points, double(balunReference(balun.balun)));
    double& gainLow = range.gainLow;
    double& gainHigh = range.gainHigh;
    const bool tableGain = std::isfinite(d.GAIN);
    if (tableGain) {
        gainLow = std::min(gainLow, double(d.GAIN));
        gainHigh = std::max(gainHigh, double(d.GAIN));
    }

    s.locate(1, 1);
    s.print(cat(stopped ? " Stopped:" : "", " NEC-2 analysis in free space (nec2c),", float(points.size()),
                " frequencies from", d.F1, " to", d.FH, " MHz").substr(0, size_t(kColumns)), false);

    const bool marked = marker < points.size();
    const int markerX = marked ? scale.x(points[marker].F) : 0;

    drawBandSwrPanel(s, d, scale, points, balun, range.swrTop, marked ? markerX : -1, true, bands);

    const Panel gainPanel{10, valueAxis(gainLow, gainHigh, 1, false)};
    shadeBands(s, gainPanel, scale, bands);
    drawFrame(s, gainPanel, scale,
              tableGain ? cat(" Forward gain, dBi (yellow); dashed: table estimate", d.GAIN, " dBi")
                        : std::string(" Forward gain, dBi (yellow)"));
    if (marked) drawMarker(s, gainPanel, markerX, kMarkerColour);
    if (tableGain) drawDashed(s, gainPanel, double(d.GAIN));
    drawTrace(s, gainPanel, scale, points, gain, kYellow);

    const Panel fbPanel{18, valueAxis(range.fbLow, range.fbHigh, 1, false)};
    shadeBands(s, fbPanel, scale, bands);
    drawFrame(s, fbPanel, scale, " Front-to-back ratio, dB (yellow)");
    if (marked) drawMarker(s, fbPanel, markerX, kMarkerColour);
    drawTrace(s, fbPanel, scale, points, frontToBack, kYellow);

    drawBandFooter(s, d, points, balun, withZin, 26,
                   marked ? markerRow(d, points[marker], withZin, balun.balun) : std::string(), bands, false);
}

void drawGroundBandAnalysis(Screen& s, const Design& d, const Ground& ground, const std::vector<BandPoint>& points,
                            const std::vector<BandPoint>& freeSpace, size_t marker, bool stopped,
                            const BandsThatMatter& bands) {
    s.clear();
    const FrequencyScale scale{d.F1, d.FH};
    const bool withZin = zinKnown(d);
    const BalunFit balun = bestBalun(inBands(points, bands));
    auto gain = [](const BandPoint& p) { return p.gain; };
    auto takeOff = [](const BandPoint& p) { return p.takeOff; };
    auto frontToBack = [](const BandPoint& p) { return p.frontToBack(); };
    // The free-space gain only from a complete sweep: part of one would draw
    // its gaps as a curve.
    const bool withFreeSpace = freeSpace.size() >= bandPictureGrid(d, bands).size();

    ValueRanges range = valueRanges(d, points, double(balunReference(balun.balun)));
    double& gainLow = range.gainLow;
    double& gainHigh = range.gainHigh;
    double angleLow = INFINITY, angleHigh = -INFINITY;
    for (const BandPoint& p : points) {
        if (!p.solved()) continue;
        angleLow = std::min(angleLow, p.takeOff);
        angleHigh = std::max(angleHigh, p.takeOff);
    }
    if (withFreeSpace)
        for (const BandPoint& p : freeSpace) {
            if (!p.solved()) continue;
            gainLow = std::min(gainLow, p.gain);
            gainHigh = std::max(gainHigh, p.gain);
        }

    // The headline: where, and how many frequencies when that fits.
    const std::string where = rowWithPlace(cat(stopped ? " Stopped:" : "", " NEC-2 (nec2c) "), d, ground);
    const std::string headline = cat(where, ",", float(points.size()), " frequencies");
    s.locate(1, 1);
    s.print(oneRow(headline.size() < size_t(kColumns) ? headline : where), false);

    const bool marked = marker < points.size();
    const int markerX = marked ? scale.x(points[marker].F) : 0;

    // Four panels of a heading and five label rows each; the frequencies
    // are labelled below the last.
    drawBandSwrPanel(s, d, scale, points, balun, range.swrTop, marked ? markerX : -1, false, bands);

    const Panel gainPanel{8, valueAxis(gainLow, gainHigh, 1, false)};
    shadeBands(s, gainPanel, scale, bands);
    drawFrame(s, gainPanel, scale,
              withFreeSpace ? " Gain at the take-off angle, dBi (yellow); dashed: in free space"
                            : " Gain at the take-off angle, dBi (yellow)",
              false);
    if (marked) drawMarker(s, gainPanel, markerX, kMarkerColour);
    if (withFreeSpace) drawDashedTrace(s, gainPanel, scale, freeSpace, gain);
    drawTrace(s, gainPanel, scale, points, gain, kYellow);

    const Panel anglePanel{14, valueAxis(angleLow, angleHigh, 4, false)};
    shadeBands(s, anglePanel, scale, bands);
    drawFrame(s, anglePanel, scale, " Take-off angle, degrees of elevation (yellow)", false);
    if (marked) drawMarker(s, anglePanel, markerX, kMarkerColour);
    drawTrace(s, anglePanel, scale, points, takeOff, kYellow);

    const Panel fbPanel{20, valueAxis(range.fbLow, range.fbHigh, 1, false)};
    shadeBands(s, fbPanel, scale, bands);
    drawFrame(s, fbPanel, scale, " Front-to-back ratio at the take-off angle, dB (yellow)");
    if (marked) drawMarker(s, fbPanel, markerX, kMarkerColour);
    drawTrace(s, fbPanel, scale, points, frontToBack, kYellow);

    drawBandFooter(s, d, points, balun, withZin, 27,
                   marked ? groundMarkerRow(d, points[marker], withZin, balun.balun) : std::string(), bands, true);
}

}  // namespace torva

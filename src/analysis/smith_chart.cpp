#include "analysis/smith_chart.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <numeric>
#include <string>

#include "analysis/colours.h"
#include "format/text.h"

namespace torva {

namespace {

// Colours on the light blue screen: the grid in grey under the rim and the
// real axis in the screen's ink, the locus yellow as in the band picture,
// the marker red.
using palette::kGrey;
using palette::kRed;
using palette::kYellow;

// The normalised resistances and reactances of the grid.
constexpr double kGridValues[] = {0.2, 0.5, 1, 2, 5};

// Points per grid line: a segment of a few pixels on the largest circle.
constexpr int kGridSamples = 360;

// The screen's text rows around the chart.
constexpr int kHeadingRow = 1;
constexpr int kMarkerRow = 2;
constexpr int kLegendRow = 29;
constexpr int kKeysRow = 30;

SmithPixel reflectionPixel(std::complex<double> reflection) {
    bool onChart = true;
    if (!std::isfinite(reflection.real()) || !std::isfinite(reflection.imag())) {
        reflection = 1;  // an endless impedance: the open circuit
        onChart = false;
    } else if (std::abs(reflection) > 1) {
        reflection /= std::abs(reflection);  // a negative resistance: on the rim
        onChart = false;
    }
    return {int(std::nearbyint(kSmithCentreX + reflection.real() * kSmithRadius)),
            int(std::nearbyint(kSmithCentreY - reflection.imag() * kSmithRadius)), onChart};
}

// A line of the chart: the normalised impedance along t from 0 to 1,
// mapped point by point through the reflection coefficient, so a line of
// constant reactance ends where it meets the rim.
void drawImpedanceLine(Screen& s, const std::function<std::complex<double>(double)>& impedance) {
    SmithPixel last;
    for (int i = 0; i <= kGridSamples; ++i) {
        const std::complex<double> z = impedance(double(i) / kGridSamples);
        const SmithPixel p = smithPixel(z.real(), z.imag(), 1);
        if (i > 0) s.line(last.x, last.y, p.x, p.y);
        last = p;
    }
}

void drawGrid(Screen& s) {
    const int ink = s.foreground(), paper = s.background();
    constexpr double kQuarterTurn = 1.5707963267948966;
    s.setColours(kGrey, paper);
    for (double r : kGridValues) {
        // Resistance r: the reactance runs over all values; (1 + r) tan
        // spaces the points evenly round the circle.
        drawImpedanceLine(s, [r](double t) {
            return std::complex<double>(r, (1 + r) * std::tan((2 * t - 1) * kQuarterTurn));
        });
    }
    for (double x : kGridValues) {
        for (double sign : {1.0, -1.0}) {
            // Reactance x: the resistance runs from 0 at the rim to no end
            // at the open circuit, evenly spaced along the arc.
            const double start = std::atan(x);
            drawImpedanceLine(s, [x, sign, start](double t) {
                const double angle = start * (1 - t);
                const double r = t >= 1 ? INFINITY : std::max(0.0, x / std::tan(angle) - 1);
                return std::complex<double>(r, sign * x);
            });
        }
    }
    s.setColours(ink, paper);
    s.circle(kSmithCentreX, kSmithCentreY, kSmithRadius);
    s.line(kSmithCentreX - kSmithRadius, kSmithCentreY, kSmithCentreX + kSmithRadius, kSmithCentreY);
}

// Prints text centred on a pixel, kept within the chart's rows.
void printNear(Screen& s, double x, double y, const std::string& text) {
    const int row = std::clamp(int(std::floor(y / kCellHeight)) + 1, kMarkerRow + 1, kLegendRow - 1);
    const double left = x - double(text.size()) * kCellWidth / 2;
    const int column = std::clamp(int(std::nearbyint(left / kCellWidth)) + 1, 1, kColumns - int(text.size()));
    s.locate(row, column);
    s.print(text, false);
}

// The resistances just above the real axis, right of where their circles
// cross it; the reactances just outside the rim where their arcs meet it.
void labelGrid(Screen& s) {
    s.locate(kSmithCentreY / kCellHeight, (kSmithCentreX - kSmithRadius) / kCellWidth + 2);
    s.print("0", false);
    for (double r : kGridValues) {
        const SmithPixel crossing = smithPixel(r, 0, 1);
        s.locate(kSmithCentreY / kCellHeight, crossing.x / kCellWidth + 2);
        s.print(axisLabel(r), false);
    }
    for (double x : kGridValues) {
        for (double sign : {1.0, -1.0}) {
            const std::complex<double> z(0, sign * x);
            const std::complex<double> rim = reflectionCoefficient(z, 1.0);
            const double outside = kSmithRadius + 14;
            printNear(s, kSmithCentreX + rim.real() * outside, kSmithCentreY - rim.imag() * outside,
                      axisLabel(sign * x));
        }
    }
}

// The order in which the locus joins the points: by frequency.
std::vector<size_t> frequencyOrder(const std::vector<BandPoint>& points) {
    std::vector<size_t> order(points.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return points[a].F < points[b].F; });
    return order;
}

// The same without the frequencies the engine could not solve: the ends of
// the locus are results.
std::vector<size_t> solvedOrder(const std::vector<BandPoint>& points) {
    std::vector<size_t> order = frequencyOrder(points);
    order.erase(std::remove_if(order.begin(), order.end(), [&](size_t i) { return !points[i].solved(); }),
                order.end());
    return order;
}

// "F1" and "FH" beside the ends of the locus, outward from the centre.
void labelEnds(Screen& s, const std::vector<BandPoint>& points, const std::vector<size_t>& order, double reference) {
    if (order.size() < 2) return;
    const int ink = s.foreground(), paper = s.background();
    s.setColours(kYellow, paper);
    for (const auto& [index, text] : {std::pair{order.front(), "F1"}, std::pair{order.back(), "FH"}}) {
        const SmithPixel p = smithPixel(points[index].R, points[index].X, reference);
        double dx = p.x - kSmithCentreX, dy = p.y - kSmithCentreY;
        if (std::hypot(dx, dy) < 1) dx = 1, dy = -1;  // at the centre: up and to the right
        const double scale = 16 / std::hypot(dx, dy);
        printNear(s, p.x + dx * scale, p.y + dy * scale, text);
    }
    s.setColours(ink, paper);
}

void drawLocus(Screen& s, const std::vector<BandPoint>& points, const std::vector<size_t>& order, double reference) {
    const int ink = s.foreground(), paper = s.background();
    s.setColours(kYellow, paper);
    // A frequency the engine could not solve leaves a gap in the locus.
    auto joined = [&](size_t i) { return i > 0 && i < order.size() && points[order[i - 1]].solved() && points[order[i]].solved(); };
    for (size_t i = 0; i < order.size(); ++i) {
        if (!points[order[i]].solved()) continue;
        const SmithPixel p = smithPixel(points[order[i]].R, points[order[i]].X, reference);
        if (!joined(i) && !joined(i + 1)) s.line(p.x - 2, p.y, p.x + 2, p.y);
        if (joined(i)) {
            const SmithPixel q = smithPixel(points[order[i - 1]].R, points[order[i - 1]].X, reference);
            s.line(q.x, q.y, p.x, p.y);
        }
    }
    s.setColours(ink, paper);
}

void drawMarker(Screen& s, const BandPoint& point, double reference) {
    const int ink = s.foreground(), paper = s.background();
    s.setColours(kRed, paper);
    const SmithPixel p = smithPixel(point.R, point.X, reference);
    s.line(p.x - 10, p.y, p.x + 10, p.y);
    s.line(p.x, p.y - 10, p.x, p.y + 10);
    s.circle(p.x, p.y, 6);
    s.circle(p.x, p.y, 7);
    s.setColours(ink, paper);
}

void drawSmithChart(Screen& s, const Design& d, const std::vector<BandPoint>& points, size_t marker, bool toZin) {
    const double reference = toZin ? double(d.Zin) : 50.0;
    const std::vector<size_t> order = frequencyOrder(points);
    s.clear();

    // The text first, so that the lines drawn afterwards run through it
    // instead of being cut by its cells.
    s.locate(kHeadingRow, 1);
    if (toZin) s.print(cat(" Smith chart, normalised to Zin =", pat("####.#", d.Zin), " ohms"), false);
    else if (zinKnown(d)) s.print(" Smith chart, normalised to 50 ohms", false);
    else s.print(" Smith chart, normalised to 50 ohms (the design's Zin is unknown)", false);
    s.locate(kMarkerRow, 1);
    if (marker < points.size() && !points[marker].solved()) {
        s.print(cat(" Marker at", pat("###.###", points[marker].F), " MHz: the engine could not solve it"), false);
    } else if (marker < points.size()) {
        const BandPoint& p = points[marker];
        s.print(cat(" Marker at", pat("###.###", p.F), " MHz:  R =", pat("#####.##", p.R), "  X =",
                    pat("#####.##", p.X), " ohms,  SWR", pat("###.##", standingWaveRatio(p.R, p.X, reference))),
                false);
    } else if (points.empty()) {
        s.print(" No frequencies analysed.", false);
    }
    labelGrid(s);
    labelEnds(s, points, solvedOrder(points), reference);
    if (!points.empty()) {
        s.locate(kLegendRow, 1);
        s.print(cat(" Yellow: the impedance from", points[order.front()].F, " MHz (F1) to",
                    points[order.back()].F, " MHz (FH); red: the marker"), false);
    }
    s.locate(kKeysRow, 1);
    if (!zinKnown(d)) s.print(" Any key: back to the band picture", false);
    else if (toZin) s.print(" Z: normalise to 50 ohms     Any other key: back to the band picture", false);
    else s.print(" Z: normalise to Zin     Any other key: back to the band picture", false);

    drawGrid(s);
    drawLocus(s, points, order, reference);
    if (marker < points.size() && points[marker].solved()) drawMarker(s, points[marker], reference);
}

}  // namespace

SmithPixel smithPixel(double R, double X, double reference) {
    const std::complex<double> z(R / reference, X / reference);
    if (!std::isfinite(z.real()) || !std::isfinite(z.imag())) return reflectionPixel({NAN, NAN});
    return reflectionPixel(reflectionCoefficient(z, 1.0));
}

void smithChartScreen(Screen& screen, const Design& design, const std::vector<BandPoint>& points, size_t marker) {
    bool toZin = zinKnown(design);
    for (;;) {
        drawSmithChart(screen, design, points, marker, toZin);
        const Key key = screen.waitKey();
        if (!zinKnown(design) || (key != "Z" && key != "z")) return;
        toZin = !toZin;
    }
}

}  // namespace torva

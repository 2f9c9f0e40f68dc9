#include "analysis/pattern_screen.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

#include "analysis/analysis.h"
#include "analysis/colours.h"
#include "engine/figures/pattern.h"
#include "format/text.h"

// The radiation pattern at one frequency on the screen: two polar plots and
// the figures the engine's pattern gives.

namespace torva {

namespace {

// The polar plots: centres, radius and the dB scale, which is linear from
// kCentre_dB at the centre to 0 dB (the pattern's maximum) at the radius.
constexpr int kPlotY = 200;
constexpr int kElementsPlotX = 160;
constexpr int kBoomPlotX = 480;
constexpr int kRadius = 140;
constexpr double kCentre_dB = -40;
constexpr double kRings_dB[] = {0, -3, -10, -20, -30};
using palette::kYellow;

// Distance from a plot's centre of a gain, dB below the maximum; a gain
// below the centre's level is drawn at the centre.
double radiusOf(double below_dB) {
    return kRadius * std::clamp((below_dB - kCentre_dB) / -kCentre_dB, 0.0, 1.0);
}

// Pixel of a point at `radius` from the centre, at `angle_deg`
// counter-clockwise from the forward direction, which points up.
int pixelX(int centreX, double radius, double angle_deg) {
    return centreX - int(std::lround(radius * std::sin(angle_deg * std::numbers::pi / 180)));
}
int pixelY(double radius, double angle_deg) {
    return kPlotY - int(std::lround(radius * std::cos(angle_deg * std::numbers::pi / 180)));
}

// Text centred on a pixel column.
void printCentred(Screen& screen, int row, int centreX, const std::string& text) {
    screen.locate(row, std::max(1, centreX / kCellWidth + 1 - int(text.size()) / 2));
    screen.print(text, false);
}

// One polar plot: the rings and the axes in the screen's colour, then the
// pattern, relative to `maximum`, in yellow.
void drawPolarPlot(Screen& screen, int centreX, const std::vector<double>& cut, double maximum) {
    for (double ring : kRings_dB) screen.circle(centreX, kPlotY, int(std::lround(radiusOf(ring))));
    screen.line(centreX - kRadius, kPlotY, centreX + kRadius, kPlotY);
    screen.line(centreX, kPlotY - kRadius, centreX, kPlotY + kRadius);

    const int ink = screen.foreground(), paper = screen.background();
    screen.setColours(kYellow, paper);
    const double step_deg = 360.0 / double(cut.size());
    auto x = [&](size_t k) { return pixelX(centreX, radiusOf(cut[k % cut.size()] - maximum), double(k) * step_deg); };
    auto y = [&](size_t k) { return pixelY(radiusOf(cut[k % cut.size()] - maximum), double(k) * step_deg); };
    for (size_t k = 0; k < cut.size(); ++k) screen.line(x(k), y(k), x(k + 1), y(k + 1));
    screen.setColours(ink, paper);
}

// A beamwidth on the screen: whole degrees, or that there is none.
std::string widthText(double width_deg) {
    if (std::isnan(width_deg)) return "3 dB beamwidth: none, never 3 dB down";
    return cat("3 dB beamwidth", aligned(formatPattern("####", width_deg)), " degrees");
}

// Where a plane's main lobe points and how strong it is, when that is not
// straight ahead; nothing for a forward lobe, or for a plane that has no
// lobe (never 3 dB below its peak).
std::optional<std::string> lobeText(const MainLobe& lobe) {
    if (lobe.direction == 0 || std::isnan(lobe.width)) return std::nullopt;
    const std::string gain = cat(",", spaced(formatPattern("###.##", lobe.gain)), " dBi");
    if (lobe.direction == 180) return cat("main lobe straight back", gain);
    if (lobe.direction > 90)
        return cat("main lobe", spaced(formatPattern("###", 180 - lobe.direction)), " degrees off straight back",
                   gain);
    return cat("main lobe", spaced(formatPattern("###", lobe.direction)), " degrees off the boom", gain);
}

// The two plots, each titled above and with its beamwidth below, then the
// figures of the pattern and, for each plane whose main lobe does not
// point straight ahead, a row saying where it points. The figures start on
// row 26, or on row 25 when both planes have such a row, so that the prompt
// keeps the bottom row.
void drawPattern(Screen& screen, double frequency, const RadiationPattern& pattern, const PatternFigures& f) {
    screen.clear();
    screen.locate(1, 1);
    screen.print(cat(" Radiation pattern at", aligned(formatDefault(frequency)), " MHz, NEC-2 in free space (nec2c)"));
    printCentred(screen, 3, kElementsPlotX, "Plane of the elements");
    printCentred(screen, 3, kBoomPlotX, "Plane through the boom");
    drawPolarPlot(screen, kElementsPlotX, pattern.elements, f.maximum);
    drawPolarPlot(screen, kBoomPlotX, pattern.boom, f.maximum);
    printCentred(screen, 23, kElementsPlotX, widthText(f.elementsLobe.width));
    printCentred(screen, 23, kBoomPlotX, widthText(f.boomLobe.width));
    screen.locate(24, 1);
    screen.print(" Forward up. Rings at 0, -3, -10, -20, -30 dB below the maximum; centre -40 dB");

    std::vector<std::string> lobes;
    if (auto text = lobeText(f.elementsLobe)) lobes.push_back(" Plane of the elements: " + *text);
    if (auto text = lobeText(f.boomLobe)) lobes.push_back(" Plane through the boom: " + *text);
    screen.locate(lobes.size() == 2 ? 25 : 26, 1);
    screen.print(cat(" Forward gain", aligned(formatPattern("###.##", f.forwardGain)), " dBi at",
                     aligned(formatDefault(frequency)), " MHz"));
    screen.print(cat(" Front-to-back", aligned(formatPattern("###.#", f.frontToBack)), " dB (against straight back)"));
    screen.print(cat(" Front-to-rear", aligned(formatPattern("###.#", f.frontToRear)),
                     " dB (against the strongest lobe in the rear 120 degrees)"));
    for (const std::string& row : lobes) screen.print(row);
}

// The elevation plot over ground: a half plot above the ground line,
// forward to the right, straight up at the top.
constexpr int kGroundPlotY = 330;

void drawElevationPlot(Screen& screen, int centreX, const std::vector<double>& cut, double maximum) {
    auto x = [&](double radius, double angle_deg) {
        return centreX + int(std::lround(radius * std::cos(angle_deg * std::numbers::pi / 180)));
    };
    auto y = [&](double radius, double angle_deg) {
        return kGroundPlotY - int(std::lround(radius * std::sin(angle_deg * std::numbers::pi / 180)));
    };
    for (double ring : kRings_dB) {
        const double r = radiusOf(ring);
        for (int a = 0; a < 180; a += 3) screen.line(x(r, a), y(r, a), x(r, a + 3), y(r, a + 3));
    }
    screen.line(centreX - kRadius, kGroundPlotY, centreX + kRadius, kGroundPlotY);
    screen.line(centreX, kGroundPlotY, centreX, kGroundPlotY - kRadius);
    const int ink = screen.foreground(), paper = screen.background();
    screen.setColours(kYellow, paper);
    for (size_t k = 0; k + 1 < cut.size(); ++k) {
        const double r0 = radiusOf(cut[k] - maximum), r1 = radiusOf(cut[k + 1] - maximum);
        screen.line(x(r0, double(k)), y(r0, double(k)), x(r1, double(k + 1)), y(r1, double(k + 1)));
    }
    screen.setColours(ink, paper);
}

// An angle of elevation in whole degrees, as the figures show it.
std::string degrees(double angle_deg) { return spaced(formatPattern("###", angle_deg)); }

void drawGroundPattern(Screen& screen, const Design& d, const Ground& ground, double frequency,
                       const GroundPattern& pattern, const GroundPatternFigures& f) {
    screen.clear();
    screen.locate(1, 1);
    screen.print(rowWithPlace(cat(" Radiation pattern at", aligned(formatDefault(frequency)), " MHz "), d, ground));
    printCentred(screen, 3, kElementsPlotX, "Elevation through the boom");
    printCentred(screen, 3, kBoomPlotX, cat("Azimuth at", degrees(pattern.takeOff), " degrees"));
    drawElevationPlot(screen, kElementsPlotX, pattern.elevation, f.maximum);
    drawPolarPlot(screen, kBoomPlotX, pattern.azimuth, f.maximum);
    printCentred(screen, 23, kElementsPlotX, "forward to the right");
    printCentred(screen, 23, kBoomPlotX, "forward up");
    screen.locate(24, 1);
    screen.print(" Rings at 0, -3, -10, -20, -30 dB below the maximum; centre -40 dB");
    const std::string low = std::isnan(f.spanLow) ? std::string(" the horizon") : degrees(f.spanLow);
    const std::string high = std::isnan(f.spanHigh) ? std::string(" straight behind") : degrees(f.spanHigh);
    screen.locate(26, 1);
    screen.print(cat(" Take-off angle", degrees(f.takeOff), " degrees of elevation at", aligned(formatDefault(frequency)),
                     " MHz"));
    screen.print(cat(" -3 dB span of elevation from", low, " to", high, " degrees",
                     f.spanHigh > 90 ? " (over the top)" : ""));
    screen.print(cat(" Gain at the take-off angle", aligned(formatPattern("###.##", f.gain)), " dBi, front-to-back",
                     aligned(formatPattern("###.#", f.frontToBack)), " dB"));
}

// The watch of a pattern's engine run: the screen that says what is being
// computed (and, over ground, `placeRow`, where), drawn once the engine has
// started, so that a design the engine refuses goes straight to its line;
// Escape stops the run.
std::function<bool()> computingScreen(Screen& screen, double frequency, const std::string& placeRow = "") {
    return [&screen, frequency, placeRow, shown = false]() mutable {
        if (!shown) {
            shown = true;
            screen.clear();
            screen.locate(2, 1);
            screen.print(cat(" Computing the radiation pattern at", aligned(formatDefault(frequency)), " MHz in nec2c"));
            if (!placeRow.empty()) screen.print(placeRow);
            screen.locate(4, 1);
            screen.print(" Esc returns to the band picture");
            screen.present();
        }
        return !screen.escapePressed();
    };
}

// A pattern that could not be computed: the line why, then a key returns
// to the band picture.
void patternFailed(Screen& screen, const std::string& problem) {
    screen.clear();
    screen.locate(1, 1);
    printProblem(screen, problem);
    screen.print(" ");
    anyKeyReturnsToBandPicture(screen);
}

}  // namespace

void groundPatternScreen(Screen& screen, const Design& design, const Ground& ground, const BandPoint& point) {
    const double frequency = point.F;
    const PatternAnalysis analysis = analysePattern(design, ground, frequency, point.takeOff,
                                                    computingScreen(screen, frequency, rowWithPlace(" ", design, ground)));
    if (analysis.end == AnalysisEnd::Stopped) return;
    if (analysis.end == AnalysisEnd::Failed) return patternFailed(screen, analysis.problem);
    drawGroundPattern(screen, design, ground, frequency, analysis.overGround, analysis.overGroundFigures);
    screen.locate(30, 1);
    anyKeyReturnsToBandPicture(screen);
}

void patternScreen(Screen& screen, const Design& design, double frequency) {
    const PatternAnalysis analysis = analysePattern(design, Ground(), frequency, NAN, computingScreen(screen, frequency));
    if (analysis.end == AnalysisEnd::Stopped) return;
    if (analysis.end == AnalysisEnd::Failed) return patternFailed(screen, analysis.problem);
    drawPattern(screen, frequency, analysis.freeSpace, analysis.freeSpaceFigures);
    screen.locate(30, 1);
    anyKeyReturnsToBandPicture(screen);
}

}  // namespace torva

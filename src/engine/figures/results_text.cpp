#include "engine/figures/results_text.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>

#include "engine/figures/figures.h"
#include "engine/figures/reflection.h"
#include "format/numfmt.h"
#include "model/feeder.h"
#include "model/units.h"
#include "version.h"

namespace torva {

namespace {

// The Touchstone file's reference impedance, ohms.
constexpr double kTouchstoneReference = 50;

// S11 of the point's impedance referred to the Touchstone file's reference.
std::complex<double> touchstoneS11(const BandPoint& p) {
    return reflectionCoefficient({p.R, p.X}, kTouchstoneReference);
}

// The points in ascending frequency, as the files list them: each
// frequency once (the first point found at it), so they rise strictly.
std::vector<BandPoint> ascending(std::vector<BandPoint> points) {
    std::stable_sort(points.begin(), points.end(), [](const BandPoint& a, const BandPoint& b) { return a.F < b.F; });
    points.erase(std::unique(points.begin(), points.end(),
                             [](const BandPoint& a, const BandPoint& b) { return a.F == b.F; }),
                 points.end());
    return points;
}


// A shortest text written out plainly, without an exponent: "0.009675666"
// for "9.675666e-03", "10000000000000000" for "1e+16".
std::string plainDecimal(const std::string& text) {
    const size_t e = text.find('e');
    if (e == std::string::npos) return text;
    const size_t sign = text[0] == '-' ? 1 : 0;
    std::string digits = text.substr(sign, e - sign);
    const size_t point = digits.find('.');
    if (point != std::string::npos) digits.erase(point, 1);
    // How many digits stand before the point once the exponent is applied.
    const long whole = long(point == std::string::npos ? digits.size() : point) + std::stol(text.substr(e + 1));
    std::string out = text.substr(0, sign);
    if (whole <= 0) return out + "0." + std::string(size_t(-whole), '0') + digits;
    if (size_t(whole) >= digits.size()) return out + digits + std::string(size_t(whole) - digits.size(), '0');
    return out + digits.substr(0, size_t(whole)) + '.' + digits.substr(size_t(whole));
}

// A table cell of a value the program holds as it was given (a frequency,
// a ground's constants, Zin): its shortest text, written plainly; empty for
// one that is not finite.
template <class Number>
std::string shortestCell(Number value) {
    return std::isfinite(value) ? plainDecimal(formatShortest(value)) : std::string();
}

// An impedance's part to the five significant digits the engine prints it
// in ("137.84", "-9.2213", "0.00012346"), written plainly.
std::string engineCell(double value) {
    if (!std::isfinite(value)) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%.5g", value);
    std::string out = plainDecimal(text);
    if (out.find('.') != std::string::npos) {
        // %g keeps no trailing zeros, but the plain form of "1e-07" may.
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    if (out == "-0") out = "0";
    return out;
}

// A value of the design in a comment line: one blank, then its shortest
// text written plainly, or "unknown" for a value that is not finite.
template <class Number>
std::string commentValue(Number value) {
    return std::isfinite(value) ? ' ' + plainDecimal(formatShortest(value)) : std::string(" unknown");
}

// The design's title for a comment line: every control character (line
// feeds, tabs, escapes, and the C1 controls written as UTF-8) a blank, so
// the comment stays one line; then without the blanks around it.
std::string commentTitle(const Design& d) {
    std::string title;
    for (size_t i = 0; i < d.TITLE.size(); ++i) {
        const auto byte = static_cast<unsigned char>(d.TITLE[i]);
        if (byte < 0x20 || byte == 0x7F) {
            title += ' ';
        } else if (byte == 0xC2 && i + 1 < d.TITLE.size() && static_cast<unsigned char>(d.TITLE[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(d.TITLE[i + 1]) <= 0x9F) {
            title += ' ';
            ++i;
        } else {
            title += d.TITLE[i];
        }
    }
    const size_t first = title.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return title.substr(first, title.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string fixedCell(double value, int decimals) {
    if (!std::isfinite(value)) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    // No "-0.00": a value that rounds to nothing has no sign.
    if (text[0] == '-' && std::strspn(text + 1, "0.") == std::strlen(text + 1)) return text + 1;
    return text;
}

std::string balunRatio(Balun balun) {
    switch (balun) {
        case Balun::OneToOne: return "1";
        case Balun::TwoToOne: return "2";
        case Balun::FourToOne: return "4";
        case Balun::None: break;
    }
    return {};
}

std::string bandResultsCsv(const Design& d, const std::vector<BandPoint>& points, const Ground& ground,
                           const BandsThatMatter& bands) {
    const bool overGround = ground.overGround();
    // The SWR on 50-ohm coax through the balun that suits the bands that
    // matter best, as the band picture's second curve.
    const Balun balun = bestBalun(inBands(points, bands)).balun;
    const double coax = double(balunReference(balun));
    // What every row says of the design and the place: the same on each, so
    // that the tables of several designs and places stack.
    std::string design = ',' + (zinKnown(d) ? shortestCell(d.Zin) : std::string()) + ',' + balunRatio(balun) + ',';
    if (ground.kind == GroundKind::Real) design += shortestCell(ground.epsr) + ',' + shortestCell(ground.sigma);
    else design += ',';
    design += std::string(",") + (ground.kind == GroundKind::Perfect ? "1" : "0") + ',';
    if (overGround) design += fixedCell(double(ground.height_in) / double(kInchesPerMetre), 3);
    std::string text =
        "MHz,R ohms,X ohms,SWR against Zin,SWR against 50 ohms,Gain dBi,Front-to-back dB,"
        "SWR on 50-ohm coax through the best balun,Zin ohms,Balun ratio,Ground permittivity,"
        "Ground conductivity S/m,Perfect ground,Height m,Take-off angle degrees,In band\r\n";
    for (const BandPoint& p : ascending(points)) {
        text += formatShortest(p.F) + ',';
        // A frequency the engine could not solve keeps its row, the engine's
        // figures empty.
        if (p.solved()) {
            text += engineCell(p.R) + ',' + engineCell(p.X) + ',';
            if (zinKnown(d)) text += fixedCell(standingWaveRatio(p.R, p.X, double(d.Zin)), 4);
            text += ',' + fixedCell(standingWaveRatio(p.R, p.X, 50.0), 4) + ',' + fixedCell(p.gain, 2) + ',' +
                    fixedCell(p.frontToBack(), 2) + ',' + fixedCell(standingWaveRatio(p.R, p.X, coax), 4);
        } else {
            text += ",,,,,,";
        }
        text += design + ',' + (overGround && p.solved() ? shortestCell(p.takeOff) : std::string()) +
                (bands.holds(p.F) ? ",1\r\n" : ",0\r\n");
    }
    return text;
}

size_t leftOutOfTouchstone(const std::vector<BandPoint>& points) {
    return unsolvedFrequencies(ascending(points)).size();
}

std::string bandResultsTouchstone(const Design& d, const std::vector<BandPoint>& points, const Ground& ground,
                                  const BandsThatMatter& bands) {
    std::string text = std::string("! TORVA ") + kVersion +
                       " band analysis of a log-periodic dipole array, NEC-2 (nec2c) " + groundPlace(d, ground) +
                       "\r\n";
    if (const std::string title = commentTitle(d); !title.empty()) text += "! Design: " + title + "\r\n";
    text += "! Band" + commentValue(lowestFrequency(d)) + " to" + commentValue(highestFrequency(d)) + " MHz," +
            commentValue(d.N) + " elements, TAU" + commentValue(d.TAU) + ", SIGMA" + commentValue(d.SIGMA) + "\r\n";
    text += "! Feeder Z" + commentValue(d.ZCHAR) + " ohms, Zin" +
            (zinKnown(d) ? commentValue(d.Zin) + " ohms" : std::string(" unknown")) + "\r\n";
    if (!bands.whole()) text += "! Bands that matter: " + bandsText(bands) + "\r\n";
    text += "! S11 at the feed point, referred to 50 ohms\r\n";
    const std::vector<BandPoint> listed = ascending(points);
    if (const std::string note = unsolvedNote(listed); !note.empty()) text += "! Left out, " + note + "\r\n";
    text += "# MHZ S RI R 50\r\n";
    for (const BandPoint& p : listed) {
        if (!p.solved()) continue;
        const std::complex<double> s11 = touchstoneS11(p);
        text += formatShortest(p.F) + ' ' + formatShortest(s11.real()) + ' ' + formatShortest(s11.imag()) + "\r\n";
    }
    return text;
}

std::string patternCsv(double frequency, const PatternAnalysis& pattern, const Ground& ground) {
    // The cuts in their columns' order, each with its samples evenly spaced
    // all round (the elevation over ground: one a degree over the top).
    struct Cut {
        const std::vector<double>* gains;
        double step;
    };
    const std::vector<double> none;
    const bool overGround = ground.overGround();
    const auto allRound = [](const std::vector<double>& g) { return g.empty() ? 0.0 : 360.0 / double(g.size()); };
    const Cut cuts[] = {
        {overGround ? &none : &pattern.freeSpace.elements, allRound(pattern.freeSpace.elements)},
        {overGround ? &none : &pattern.freeSpace.boom, allRound(pattern.freeSpace.boom)},
        {overGround ? &pattern.overGround.elevation : &none, 1.0},
        {overGround ? &pattern.overGround.azimuth : &none, allRound(pattern.overGround.azimuth)},
    };
    // Every angle some cut has a sample at, rising, in whole thousandths of
    // a degree so that equal angles of two cuts meet.
    std::vector<long> angles;
    for (const Cut& c : cuts)
        for (size_t k = 0; k < c.gains->size(); ++k) angles.push_back(std::lround(double(k) * c.step * 1000.0));
    std::sort(angles.begin(), angles.end());
    angles.erase(std::unique(angles.begin(), angles.end()), angles.end());
    const std::string takeOff = overGround ? shortestCell(pattern.overGroundFigures.takeOff) : std::string();
    std::string text = "MHz,Angle degrees,Elements plane dBi,Boom plane dBi,Elevation dBi,Azimuth dBi,"
                       "Take-off angle degrees\r\n";
    for (const long angle : angles) {
        text += formatShortest(frequency) + ',' + shortestCell(double(angle) / 1000.0);
        for (const Cut& c : cuts) {
            text += ',';
            if (c.step <= 0) continue;
            const double k = double(angle) / 1000.0 / c.step;
            const long whole = std::lround(k);
            if (std::abs(k - double(whole)) < 1e-9 && whole >= 0 && size_t(whole) < c.gains->size()) {
                // No radiation at all (the horizon over perfect or real
                // ground) is the engine's placeholder gain, no figure.
                const double gain = (*c.gains)[size_t(whole)];
                if (gain > kEnginePlaceholderGain_dBi) text += fixedCell(gain, 2);
            }
        }
        text += ',' + takeOff + "\r\n";
    }
    return text;
}

std::string heightScanCsv(const HeightScan& scan) {
    const std::vector<FrequencyRange>& ranges = scan.bands;
    std::string text = "Height m,Lowest gain dBi,Band from MHz,Band to MHz,Band centre MHz,Lowest gain in band dBi,"
                       "Take-off angle degrees,Best height\r\n";
    for (size_t i = 0; i < scan.heights.size(); ++i) {
        const HeightPoint& h = scan.heights[i];
        const std::string height = fixedCell(double(h.height_in) / double(kInchesPerMetre), 3);
        const std::string lowest = h.solved() ? fixedCell(h.lowestGain, 2) : std::string();
        for (size_t b = 0; b < ranges.size(); ++b) {
            const auto figure = [&](const std::vector<double>& values, bool gain) {
                if (!h.solved() || b >= values.size()) return std::string();
                return gain ? fixedCell(values[b], 2) : shortestCell(values[b]);
            };
            text += height + ',' + lowest + ',' + formatShortest(ranges[b].low) + ',' + formatShortest(ranges[b].high) +
                    ',' + (b < scan.centres.size() ? formatShortest(scan.centres[b]) : std::string()) + ',' +
                    figure(h.bandLowest, true) + ',' + figure(h.takeOff, false) + ',' + (i == scan.best ? "1" : "0") +
                    "\r\n";
        }
    }
    return text;
}

}  // namespace torva

#pragma once
// The array as a NEC-2 model written here, for checking the program's
// analysis against the engine: from the design's element table, in metres,
// with segments of about a foot and nothing of the program's own model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/figures/reflection.h"
#include "model/array.h"
#include "model/design.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace torva::testing {

// The cards from the comment to the crossed feeder lines of impedance
// zchar, the source at the centre of the front element, free space, with
// segments of about `segment_in` inches; the frequency, pattern and end
// cards are the caller's.
inline std::string handWrittenArray(const Design& d, float zchar, double segment_in = 12) {
    const int elements = int(d.N);
    const ElementDiameters diameter = elementDiameters(d);
    auto segments = [&](int n) { return std::max(7, int(d.L[n] / segment_in) | 1); };
    std::ostringstream deck;
    deck.precision(9);
    deck << "CM hand-written model of the array\nCE\n";
    for (int n = 1; n <= elements; ++n) {
        const double x_m = d.CS[n - 1] * 0.0254, half_m = d.L[n] / 2 * 0.0254, radius_m = diameter[size_t(n)] / 2 * 0.0254;
        deck << "GW " << n << ' ' << segments(n) << ' ' << x_m << ' ' << -half_m << " 0 " << x_m << ' ' << half_m
             << " 0 " << radius_m << '\n';
    }
    deck << "GE 0\n";
    deck << "EX 0 " << elements << ' ' << (segments(elements) + 1) / 2 << " 0 1 0\n";
    for (int n = 1; n < elements; ++n)
        deck << "TL " << n << ' ' << (segments(n) + 1) / 2 << ' ' << n + 1 << ' ' << (segments(n + 1) + 1) / 2 << ' '
             << -zchar << " 0 0 0 0 0\n";
    return deck.str();
}

// The hand-written model with feeder zchar run by one nec2c process at
// `count` frequencies from `first` MHz in steps of `step`: the impedance
// and the gains straight ahead and straight back, read from the output
// here. The deck and the output are hand.nec and hand.out in the working
// folder.
struct HandSweep {
    std::vector<double> F, R, X, forward, back;
};
inline HandSweep handSweep(const Design& d, float zchar, double first, double step, int count,
                           double segment_in = 12) {
    std::ostringstream deck;
    deck.precision(9);
    deck << handWrittenArray(d, zchar, segment_in);
    deck << "FR 0 " << count << " 0 0 " << first << ' ' << step << '\n';
    deck << "PT -1 0 0 0\nRP 0 1 2 1000 90 0 0 180\nEN\n";
    std::ofstream("hand.nec") << deck.str();
    auto [status, out] = runCommand({"nec2c", "-i", "hand.nec", "-o", "hand.out"});
    EXPECT_EQ(status, 0) << out;
    HandSweep s;
    std::istringstream in(readFile("hand.out"));
    enum { Elsewhere, Input, Pattern } section = Elsewhere;
    for (std::string line; std::getline(in, line);) {
        if (line.find("FREQUENCY :") != std::string::npos) {
            s.F.push_back(std::stod(line.substr(line.find(':') + 1)));
            section = Elsewhere;
        } else if (line.find("ANTENNA INPUT PARAMETERS") != std::string::npos) {
            section = Input;
        } else if (line.find("RADIATION PATTERNS") != std::string::npos) {
            section = Pattern;
        } else {
            std::istringstream fields(line);
            double a, b, c, e, f, g, h, i;
            if (section == Input && fields >> a >> b >> c >> e >> f >> g >> h >> i) {
                s.R.push_back(h);
                s.X.push_back(i);
                section = Elsewhere;
            } else if (section == Pattern && fields >> a >> b >> c >> e >> f) {
                (std::abs(b) < 0.5 ? s.forward : s.back).push_back(f);
            }
        }
    }
    return s;
}

// The band's figures by the hand-written model, swept densely: 321 even
// frequencies from F1 to FH, then a tenth of that step for a step either
// side of the worst SWR (against `reference` ohms), the lowest gain and the
// lowest front-to-back.
struct HandFigures {
    double worstSwr = 1, lowestGain = INFINITY, lowestFrontToBack = INFINITY;
    size_t frequencies = 0;
};
inline HandFigures handFigures(const Design& d, float zchar, double reference) {
    HandFigures out;
    size_t worst = 0, weakest = 0, leastFrontToBack = 0;
    auto take = [&](const HandSweep& s, bool note) {
        EXPECT_EQ(s.R.size(), s.F.size());
        EXPECT_EQ(s.forward.size(), s.F.size());
        EXPECT_EQ(s.back.size(), s.F.size());
        for (size_t i = 0; i < s.F.size() && i < s.R.size() && i < s.back.size(); ++i) {
            const double swr = standingWaveRatio(s.R[i], s.X[i], reference);
            if (swr > out.worstSwr) {
                out.worstSwr = swr;
                if (note) worst = i;
            }
            if (s.forward[i] < out.lowestGain) {
                out.lowestGain = s.forward[i];
                if (note) weakest = i;
            }
            if (s.forward[i] - s.back[i] < out.lowestFrontToBack) {
                out.lowestFrontToBack = s.forward[i] - s.back[i];
                if (note) leastFrontToBack = i;
            }
        }
        out.frequencies += s.F.size();
    };
    const double step = (double(d.FH) - double(d.F1)) / 320.0;
    const HandSweep even = handSweep(d, zchar, d.F1, step, 321);
    take(even, true);
    for (const size_t i : {worst, weakest, leastFrontToBack})
        if (i < even.F.size()) take(handSweep(d, zchar, even.F[i] - step, step / 10.0, 21), false);
    return out;
}

// ---- Over ground ----

// The ground of a hand-written model: perfect (epsr 0), or real ground by
// the Sommerfeld-Norton method; the boom's height in metres.
struct HandGround {
    bool perfect = false;
    double epsr = 13, sigma = 0.005;
    double height_m = 10;
    bool vertical = false;  // elements upright, centred at the height
};

// The array over ground with its crossed feeder lines, written directly at
// its height (no moving card), horizontal along Y or upright along Z,
// with segments of about `segment_in` inches (8 unless told);
// its own pattern card: the vertical plane through the boom from the
// horizon to straight up in steps of a quarter degree, ahead and behind.
inline std::string handDeckOverGround(const Design& d, float zchar, const HandGround& g, double frequency,
                                      double segment_in = 8) {
    const int elements = int(d.N);
    const ElementDiameters diameter = elementDiameters(d);
    auto segments = [&](int n) { return std::max(9, int(d.L[n] / segment_in) | 1); };
    std::ostringstream deck;
    deck.precision(9);
    deck << "CM hand-written model of the array over ground\nCE\n";
    for (int n = 1; n <= elements; ++n) {
        const double x_m = d.CS[n - 1] * 0.0254, half_m = d.L[n] / 2 * 0.0254,
                     radius_m = diameter[size_t(n)] / 2 * 0.0254;
        if (g.vertical)
            deck << "GW " << n << ' ' << segments(n) << ' ' << x_m << " 0 " << g.height_m - half_m << ' ' << x_m
                 << " 0 " << g.height_m + half_m << ' ' << radius_m << '\n';
        else
            deck << "GW " << n << ' ' << segments(n) << ' ' << x_m << ' ' << -half_m << ' ' << g.height_m << ' '
                 << x_m << ' ' << half_m << ' ' << g.height_m << ' ' << radius_m << '\n';
    }
    deck << "GE 1\n";
    if (g.perfect) deck << "GN 1\n";
    else deck << "GN 2 0 0 0 " << g.epsr << ' ' << g.sigma << '\n';
    deck << "EX 0 " << elements << ' ' << (segments(elements) + 1) / 2 << " 0 1 0\n";
    for (int n = 1; n < elements; ++n)
        deck << "TL " << n << ' ' << (segments(n) + 1) / 2 << ' ' << n + 1 << ' ' << (segments(n + 1) + 1) / 2 << ' '
             << -zchar << " 0 0 0 0 0\n";
    deck << "FR 0 1 0 0 " << frequency << " 0\n";
    deck << "RP 0 361 1 1000 0 0 0.25 0\nRP 0 361 1 1000 0 180 0.25 0\nEN\n";
    return deck.str();
}

// What the hand-written model over ground gives at one frequency: the
// input impedance, the take-off angle (the elevation of the strongest gain
// ahead), the gain there and the gain behind at that elevation.
struct HandGroundPoint {
    double R = NAN, X = NAN, takeOff = NAN, gain = NAN, back = NAN;
};
inline HandGroundPoint handPointOverGround(const Design& d, float zchar, const HandGround& g, double frequency,
                                           double segment_in = 8) {
    std::ofstream("hand.nec") << handDeckOverGround(d, zchar, g, frequency, segment_in);
    auto [status, out] = runCommand({"nec2c", "-i", "hand.nec", "-o", "hand.out"});
    EXPECT_EQ(status, 0) << out;
    HandGroundPoint p;
    std::vector<std::pair<double, double>> ahead, behind;  // elevation, gain
    std::istringstream in(readFile("hand.out"));
    enum { Elsewhere, Input, Pattern } section = Elsewhere;
    for (std::string line; std::getline(in, line);) {
        if (line.find("ANTENNA INPUT PARAMETERS") != std::string::npos) {
            section = Input;
        } else if (line.find("RADIATION PATTERNS") != std::string::npos) {
            section = Pattern;
        } else {
            std::istringstream fields(line);
            double a, b, c, e, f, h, i, j;
            if (section == Input && fields >> a >> b >> c >> e >> f >> h >> i >> j) {
                p.R = i;
                p.X = j;
                section = Elsewhere;
            } else if (section == Pattern && fields >> a >> b >> c >> e >> f) {
                (std::abs(b) < 0.5 ? ahead : behind).push_back({90 - a, f});
            }
        }
    }
    EXPECT_EQ(ahead.size(), 361u);
    EXPECT_EQ(behind.size(), 361u);
    if (ahead.empty() || ahead.size() != behind.size()) return p;
    size_t best = 0;
    for (size_t k = 1; k < ahead.size(); ++k)
        if (ahead[k].second > ahead[best].second) best = k;
    p.takeOff = ahead[best].first;
    p.gain = ahead[best].second;
    p.back = behind[best].second;
    return p;
}

}  // namespace torva::testing

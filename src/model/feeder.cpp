/*
 * Relates the feeder impedance to the input impedance and to the size of the two-tube line. The
 * dipole impedances and MSF have to be worked out first, because inputImpedance divides by them.
 * searchFeeder runs that formula upward until it reaches a wanted value, while changeFeeder runs
 * it once for a given feeder and respaces the tubes.
 */
#include "feeder.h"

#include <cmath>

namespace torva {

float dipoleImpedance(float length, float diameter) {
    return float(120.0 * std::log(double(length) / double(diameter)) - 270.0);
}

void fillDipoleImpedances(Design& d) {
    const int n = int(d.N);
    d.ZAF = dipoleImpedance(d.L[n], d.DIAF);
    d.ZAR = dipoleImpedance(d.L[1], d.DIAR);
    d.MSF = float(double(d.SIGMA) / std::sqrt(double(d.TAU)));
}

// With ZAF 250, MSF 0.1 and zchar 300 the root is sqrt(300 / 100 + 1) = 2, which gives 150 ohms.
float inputImpedance(float zchar, const Design& d) {
    return float(double(zchar) / std::sqrt(double(zchar) / (double(d.ZAF) * double(d.MSF) * 4.0) + 1.0));
}

bool feederFormulaUsable(const Design& d) { return double(d.ZAF) * d.MSF > 0; }

bool feederToKeep(float ZCHAR) { return ZCHAR > kLowestKeptFeeder - 1.0f; }

FeederChoice searchFeeder(float wanted, const Design& d) {
    FeederChoice c;
    c.ZCHAR = kLowestKeptFeeder;
    for (;;) {
        c.Zin = inputImpedance(c.ZCHAR, d);
        if (c.Zin >= double(wanted) - 1) break;
        // 601 is still worked out before the search gives up, and counts as not found even if it
        // reaches the wanted value.
        if (c.ZCHAR > kHighestFeeder) break;
        c.ZCHAR += 1;
    }
    c.found = !(c.ZCHAR > kHighestFeeder);
    return c;
}

Balun balunFor(float zin) {
    if (zin > 30.0f && zin < 76.0f) return Balun::OneToOne;
    if (zin >= 76.0f && zin < 125.0f) return Balun::TwoToOne;
    if (zin >= 125.0f) return Balun::FourToOne;
    // Reached at 30 ohms and below, and for a value that is not a number.
    return Balun::None;
}

std::string balunName(Balun balun) {
    switch (balun) {
    case Balun::OneToOne: return "1:1";
    case Balun::TwoToOne: return "2:1";
    case Balun::FourToOne: return "4:1";
    case Balun::None: break;
    }
    return "no";
}

float balunReference(Balun balun) {
    switch (balun) {
    case Balun::TwoToOne: return 100.0f;
    case Balun::FourToOne: return 200.0f;
    case Balun::OneToOne:
    case Balun::None: break;
    }
    return 50.0f;
}

bool anomalousResonanceLikely(float ZCHAR, float TAU) { return ZCHAR < 120.0f && TAU < 0.92f; }

float tubeSpacing(float zchar, float diameter) {
    if (zchar >= 300.0f) return float(std::pow(10.0, double(zchar) / 276.0) * (double(diameter) / 2.0));
    const float e = 2.7182818284f;
    const float up = float(double(zchar) / 120.0);
    const float down = float(-double(zchar) / 120.0);
    // The two powers sum to 2 cosh(zchar / 120), hence half the diameter: 120 ohms on 1-inch tubes
    // gives (0.368 + 2.718) * 0.5 = 1.543 inches.
    return float((std::pow(double(e), double(down)) + std::pow(double(e), double(up))) *
                 (double(diameter) / 2.0));
}

FeedlineSize feedlineSize(float zchar, float typedDiameter, bool square) {
    FeedlineSize f;
    f.FLDIA = typedDiameter;
    if (square) f.FLDIA = float(double(kSquareTubeFactor) * double(f.FLDIA));
    f.FLSPC = tubeSpacing(zchar, f.FLDIA);
    if (square) f.FLDIA = float(double(f.FLDIA) / double(kSquareTubeFactor));
    return f;
}

void changeFeeder(Design& d, float zchar) {
    // fillDipoleImpedances overwrites ZAF, ZAR and MSF, so it works on a copy and leaves those of
    // d alone.
    Design formula = d;
    fillDipoleImpedances(formula);
    d.ZCHAR = zchar;
    d.Zin = inputImpedance(zchar, formula);
    // The tubes stay the ones typed; only their spacing follows the feeder.
    if (d.FLDIA > 0) d.FLSPC = feedlineSize(zchar, d.FLDIA, d.FLSQR == "Y").FLSPC;
}

Design withFeeder(const Design& array, float zchar) {
    Design d = array;
    changeFeeder(d, zchar);
    return d;
}

}  // namespace torva

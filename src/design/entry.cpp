#include <cmath>

#include "console/text.h"
#include "design/gain.h"
#include "design/guard.h"
#include "design/screens.h"

namespace torva {

namespace {

// The known-design solve scales the frequencies by 0.1 % a pass until the
// first spacing comes within this distance of the typed one, in inches.
constexpr float kSpacingTolerance = 0.001f;
// Ordinary designs settle within a few thousand passes. Beyond this many
// the spacing cannot be reached: on a long boom single precision cannot hold
// a spacing to a thousandth of an inch, and a spacing the series cannot
// form drives the frequencies to the ends of the number range.
constexpr long kMaxSolvePasses = 200000;

// Typed metres to inches, and inches to metres for display.
float metresToInches(float metres) { return float(double(kInchesPerMetre) * metres); }
float inchesToMetres(float inches) { return float(inches / double(kInchesPerMetre)); }

void askLowestFrequency(Screen& s, Design& d) {
    for (;;) {
        d.F1 = s.askNumber("Enter Lowest Frequency (MHz):");
        if (d.F1 >= 1.0f) return;
        s.print(" Enter Frequency greater than 1 MHz.");
    }
}

void askHighestFrequency(Screen& s, Design& d) {
    for (;;) {
        d.FH = s.askNumber("Enter Highest Frequency (MHz):");
        if (d.FH <= d.F1) {
            s.print(" Highest Frequency must be greater than lowest!!");
            continue;
        }
        const double ratio = double(d.FH) / double(d.F1);
        if (ratio < double(1.2f)) {
            // A narrow band is allowed, with a warning, and skips the
            // remaining checks.
            s.print("  Narrowband designs will have less gain and higher VSWR than shown!");
            return;
        }
        if (ratio > double(15.0f)) {
            s.print(" Frequency Ratio exceeds 15:1");
            continue;
        }
        if (d.FH > 10000.0f) {
            s.print(" Enter Frequency < 10,000 MHz.");
            continue;
        }
        return;
    }
}

// The rear (longest) element's diameter, typed in millimetres or inches and
// kept in inches; too thin a tube is asked for again without a word.
void askRearDiameter(Screen& s, Design& d) {
    for (;;) {
        if (metricDisplay(d)) {
            const float mm = s.askNumber("Enter rear-element diameter (mm):");
            if (mm < 0.25f) continue;
            d.DIAR = float(mm / 1000.0 * double(kInchesPerMetre));
        } else {
            d.DIAR = s.askNumber("Enter rear-element diameter (inches):");
            if (d.DIAR < 0.01f) continue;
        }
        d.DIA = d.DIAR;
        if (d.DIAR > 8.0f) {
            s.print("Element diameters are too large! ");
            continue;
        }
        return;
    }
}

// The rear element is cut near a half wavelength at F1: a thin tube a little
// longer, a thick one a little shorter.
float longestElement(float F1, float DIAR) {
    float L1 = float(double(6022.08f) / F1);
    if (double(L1) / DIAR < 105.0) L1 = float(5904.0 / F1);
    if (double(L1) / DIAR < 85.0) L1 = float(double(5785.92f) / F1);
    return L1;
}

// TAU that takes N elements from FA down to F1.
float tauForElementCount(const Design& d) {
    const double exponent =
        std::log(double(d.F1) / double(d.FA)) * double(0.434294f) / (double(d.N) - 1.0);
    return float(std::pow(10.0, exponent));
}

// The first of N - 1 spacings in the ratio TAU that add up to the boom.
float firstSpacing(const Design& d) {
    const double tau = d.TAU;
    return float(d.BL / ((std::pow(tau, double(d.N) - 1.0) - 1.0) / (tau - 1.0)));
}

void printGainLine(Screen& s, const Design& d) {
    s.print(cat("Approx. Gain = ", d.GAIN, " dBi", " ( ", float(d.GAIN - double(2.15f)), " dBd )"));
}

void printInitialSpacing(Screen& s, const Design& d) {
    if (metricDisplay(d))
        s.print(cat("Initial Spacing D(1) = ", pat("###.#", inchesToMetres(d.D[1])), " meters"));
    else
        s.print(cat("Initial Spacing D(1) = ", pat("###.###", d.D[1]), " inches"));
}

// The front element's diameter follows the same ratio as the lengths.
void finishEntry(Design& d) {
    d.DIAF = float(std::pow(double(d.TAU), double(d.N) - 1.0) * d.DIAR);
    d.ENTERED = 1;
}

void askElementCount(Screen& s, Design& d) {
    for (;;) {
        d.N = s.askNumber("Enter number of elements:");
        if (d.N < 4.0f || d.N > 65.0f) {
            s.print("The number of elements must be greater than 3 and less than 65.");
            continue;
        }
        // A fractional count gives spacings that do not add up to the boom
        // and models no analysis program accepts.
        if (!elementCountFits(d.N)) {
            s.print("The number of elements must be a whole number.");
            continue;
        }
        return;
    }
}

void askBoomLength(Screen& s, Design& d) {
    if (metricDisplay(d)) d.BL = metresToInches(s.askNumber("Enter boomlength in meters: "));
    else d.BL = s.askNumber("Enter boomlength in inches: (Enter 0 to use Feet) ");
    if (d.BL == 0.0f) {
        d.BLFT = s.askNumber("Enter boomlength in feet: ");
        d.BL = float(double(12.0f) * d.BLFT);
    }
}

void askInitialSpacing(Screen& s, Design& d) {
    for (;;) {
        if (metricDisplay(d)) d.S = metresToInches(s.askNumber("Enter initial spacing D(1) in meters: "));
        else d.S = s.askNumber("Enter initial spacing D(1) in inches: ");
        if (!(d.S > d.BL / 4.0f)) return;
        s.print("  Initial spacing is too large - try again. ");
    }
}

// Scales FH and FA (F1 stays) until the first spacing of the series comes
// within the tolerance of the typed spacing S. The up and down factors do
// not cancel, so the passes creep towards the spacing. Returns false when
// the pass bound is reached, or when the series no longer gives a spacing
// to compare.
bool matchInitialSpacing(Design& d) {
    for (long pass = 0; pass < kMaxSolvePasses; ++pass) {
        const float diff = float(double(d.S) - d.D[1]);
        if (diff > kSpacingTolerance) {
            d.FA = float(double(1.001f) * d.FA);
            d.FH = float(double(1.001f) * d.FH);
        } else if (diff < -kSpacingTolerance) {
            d.FA = float(double(0.999f) * d.FA);
            d.FH = float(double(0.999f) * d.FH);
        } else {
            return !std::isnan(diff);
        }
        d.TAU = tauForElementCount(d);
        d.D[1] = firstSpacing(d);
    }
    return false;
}

void elementCountMethod(Screen& s, Design& d) {
    d.KNOWN = s.askText("Do you wish to evaluate a known design? (Y/N) ");
    if (d.KNOWN == "y") d.KNOWN = "Y";
    const bool known = d.KNOWN == "Y";
    s.print("");
    s.print("The design will be based on the specified number of elements ");
    s.print("and the boom length. ");
    askElementCount(s, d);
    d.TAU = tauForElementCount(d);
    askBoomLength(s, d);
    if (known) {
        // Each attempt starts again from the frequencies as typed.
        const float FH = d.FH, FA = d.FA, TAU = d.TAU;
        for (;;) {
            askInitialSpacing(s, d);
            d.D[1] = firstSpacing(d);
            if (matchInitialSpacing(d)) break;
            s.print("  This initial spacing cannot be matched - try again. ");
            d.FH = FH;
            d.FA = FA;
            d.TAU = TAU;
        }
    } else {
        d.D[1] = firstSpacing(d);
    }

    s.print(cat("TAU = ", pat("#.##", d.TAU)));
    if (d.TAU < 0.78f)
        s.print(" TAU is outside of useable range  -  please select more elements.");
    printInitialSpacing(s, d);
    d.L[1] = longestElement(d.F1, d.DIAR);
    d.SIGMA = float(d.D[1] / (2.0 * d.L[1]));
    if (metricDisplay(d))
        s.print(cat("Longest Element L(1) = ", pat("###.###", inchesToMetres(d.L[1])), " meters"));
    else
        s.print(cat("Longest Element L(1) = ", pat("###.###", d.L[1]), " inches"));
    s.print(cat("SIGMA = ", pat("#.##", d.SIGMA)));
    GAIN_FB(s, d);
    printGainLine(s, d);
    s.print(cat("Front-to-Back = ", float(d.FB - 3.0), " to ", float(d.FB + 3.0), " dB"));
    s.print("  ");
    finishEntry(d);
    s.askText("PRESS ENTER TO CONTINUE:");
}

void tauSigmaMethod(Screen& s, Design& d) {
    for (;;) {
        do d.TAU = s.askNumber("Enter 'TAU' ( .76 - .98 ) :");
        while (d.TAU < 0.76f || d.TAU > 0.98f);
        // Advice only; the user may choose another SIGMA.
        const float optimum = float(double(0.243f) * d.TAU - double(0.051f));
        s.print(cat("Optimum SIGMA is: ", pat("#.##", optimum)));
        do d.SIGMA = s.askNumber("Enter 'SIGMA' ( .01 - .20 ) :");
        while (d.SIGMA < 0.01f || d.SIGMA > 0.20f);
        d.N = float(std::nearbyint(std::log(double(d.F1) / double(d.FA)) / std::log(double(d.TAU)) + 1.0));
        if (d.N <= 60.0f) break;
        s.print("Number of elements exceeds 60.  Please choose a lower TAU. ");
    }
    s.print(cat("Number of Elements = ", d.N));
    d.L[1] = longestElement(d.F1, d.DIAR);
    d.D[1] = float(d.L[1] * double(d.SIGMA) * 2.0);
    d.BL = d.D[1];
    for (int i = 2; i <= int(d.N) - 1; ++i) {
        d.D[i] = float(double(d.D[i - 1]) * d.TAU);
        d.BL = float(double(d.BL) + d.D[i]);
    }
    if (metricDisplay(d)) {
        s.print(cat("Boomlength = ", pat("###.#", inchesToMetres(d.BL)), " meters"));
    } else {
        s.print(cat("Boomlength = ", pat("####.###", d.BL), " inches"));
        s.print(cat("           = ", pat("###.#", float(d.BL / 12.0)), " feet"));
    }
    if (d.BL / 12.0 > 150.0)
        s.print(" Boom length is impractical for aluminum tubing construction.");
    s.print(cat("TAU = ", d.TAU));
    s.print(cat("SIGMA = ", d.SIGMA));
    GAIN_FB(s, d);
    printGainLine(s, d);
    printInitialSpacing(s, d);
    if (metricDisplay(d))
        s.print(cat("Longest Element L(1) = ", pat("###.###", inchesToMetres(d.L[1])), " meters"));
    else
        s.print(cat("Longest Element L(1) = ", pat("####.##", d.L[1]), " inches"));
    s.print("  ");
    finishEntry(d);
    s.askText("PRESS ENTER TO CONTINUE:");
}

// The dialogue shared by both ways in: frequencies, rear diameter, then the
// chosen method. It always ends with a complete design.
void parameterDialogue(Screen& s, Design& d) {
    d.CALCULATED = 0;
    askLowestFrequency(s, d);
    askHighestFrequency(s, d);
    askRearDiameter(s, d);
    d.FA = float(double(1.3f) * d.FH);
    d.TAUSIGMA = s.askText("Do you wish to base design on TAU and SIGMA? (Y/N) ");
    if (d.TAUSIGMA == "Y" || d.TAUSIGMA == "y") tauSigmaMethod(s, d);
    else elementCountMethod(s, d);
}

}  // namespace

void enterParameters(Screen& screen, Design& design) {
    screen.clear();
    design.TITLE = "UNTITLED DESIGN ";
    parameterDialogue(screen, design);
}

void reenterParameters(Screen& screen, Design& design) { parameterDialogue(screen, design); }

}  // namespace torva

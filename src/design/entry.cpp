#include <cmath>
#include <limits>

#include "design/gain.h"
#include "design/guard.h"
#include "design/screens.h"
#include "format/text.h"
#include "model/array.h"
#include "model/entry.h"
#include "model/gain.h"
#include "model/units.h"

namespace torva {

namespace {

// The lowest frequency must leave room for a highest one above it: a value
// that reads as infinity, or the largest single, has none, and the next
// question could never be answered.
void askLowestFrequency(Screen& s, Design& d) {
    for (;;) {
        d.F1 = s.askNumber("Enter Lowest Frequency (MHz):");
        if (!(d.F1 >= 1.0f))
            s.print(" Enter Frequency greater than 1 MHz.");
        else if (!(d.F1 < std::numeric_limits<float>::max()))
            s.print(" Frequency is too large - try again.");
        else
            return;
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

// The band, lowest then highest frequency. The array is designed up to a
// frequency above the highest (FA); a band so high that FA overflows would
// give every TAU infinitely many elements and match no spacing, so the
// user is sent back to the frequencies at once.
void askBand(Screen& s, Design& d) {
    for (;;) {
        askLowestFrequency(s, d);
        askHighestFrequency(s, d);
        if (std::isfinite(designUpperFrequency(d.FH))) return;
        s.print(" This band is too high for any TAU - enter the frequencies again.");
    }
}

// The rear (longest) element's diameter, typed in millimetres or inches and
// kept in inches; too thin a tube is asked for again without a word.
void askRearDiameter(Screen& s, Design& d) {
    for (;;) {
        if (metricDisplay(d)) {
            const float mm = s.askNumber("Enter rear-element diameter (mm):");
            if (mm < 0.25f) continue;
            d.DIAR = millimetresToInches(mm);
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

void printGainLine(Screen& s, const Design& d) {
    s.print(cat("Approx. Gain = ", d.GAIN, " dBi", " ( ", gainOverDipole(d.GAIN), " dBd )"));
}

void printInitialSpacing(Screen& s, const Design& d) {
    if (metricDisplay(d))
        s.print(cat("Initial Spacing D(1) = ", pat("###.#", inchesToMetres(d.D[1])), " meters"));
    else
        s.print(cat("Initial Spacing D(1) = ", pat("###.###", d.D[1]), " inches"));
}


void askElementCount(Screen& s, Design& d) {
    for (;;) {
        d.N = s.askNumber("Enter number of elements:");
        if (d.N < kFewestElements || d.N > kMostElementsByCount) {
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
        d.BL = feetToInches(d.BLFT);
    }
}

// A known design's first spacing lies above zero and within a quarter of
// the boom, so its boom must leave room for one; on an infinite boom no
// spacing can ever be matched.
void askKnownBoomLength(Screen& s, Design& d) {
    for (;;) {
        askBoomLength(s, d);
        if (!(d.BL / 4.0f > 0.0f))
            s.print("  Boom length must be greater than zero - try again. ");
        else if (std::isinf(d.BL))
            s.print("  Boom length is too large - try again. ");
        else
            return;
    }
}

void askInitialSpacing(Screen& s, Design& d) {
    for (;;) {
        if (metricDisplay(d)) d.S = metresToInches(s.askNumber("Enter initial spacing D(1) in meters: "));
        else d.S = s.askNumber("Enter initial spacing D(1) in inches: ");
        if (!(d.S > 0.0f))
            s.print("  Initial spacing must be greater than zero - try again. ");
        else if (d.S > d.BL / 4.0f)
            s.print("  Initial spacing is too large - try again. ");
        else
            return;
    }
}

void elementCountMethod(Screen& s, Design& d) {
    d.KNOWN = s.askText("Do you wish to evaluate a known design? (Y/N) ");
    const bool known = isYes(d.KNOWN);
    if (known) d.KNOWN = "Y";
    s.print("");
    s.print("The design will be based on the specified number of elements ");
    s.print("and the boom length. ");
    askElementCount(s, d);
    d.TAU = tauForElementCount(d.F1, d.FA, d.N);
    if (known) askKnownBoomLength(s, d);
    else askBoomLength(s, d);
    SigmaRange range;
    if (known) {
        // Each attempt starts again from the frequencies as typed.
        const float FH = d.FH, FA = d.FA, TAU = d.TAU;
        for (;;) {
            askInitialSpacing(s, d);
            d.D[1] = firstSpacingForBoom(d.BL, d.TAU, d.N);
            if (matchInitialSpacing(d)) break;
            s.print("  This initial spacing cannot be matched - try again. ");
            d.FH = FH;
            d.FA = FA;
            d.TAU = TAU;
            // A spacing the solve cannot reach on so long a boom may have no
            // neighbour it can: the user is sent back to the boom, the
            // answer that set the trap.
            if (d.BL >= kLongestMatchableBoom_in) {
                s.print("  No spacing may match on a boom this long - enter the boom length again. ");
                askKnownBoomLength(s, d);
            }
        }
        range = finishElementCountEntry(d);
    } else {
        range = enterByElementCount(d, d.N, d.BL);
    }

    s.print(cat("TAU = ", pat("#.##", d.TAU)));
    if (d.TAU < 0.78f)
        s.print(" TAU is outside of useable range  -  please select more elements.");
    printInitialSpacing(s, d);
    if (metricDisplay(d))
        s.print(cat("Longest Element L(1) = ", pat("###.###", inchesToMetres(d.L[1])), " meters"));
    else
        s.print(cat("Longest Element L(1) = ", pat("###.###", d.L[1]), " inches"));
    s.print(cat("SIGMA = ", pat("#.##", d.SIGMA)));
    printSigmaRange(s, range);
    printGainLine(s, d);
    s.print(cat("Front-to-Back = ", frontToBackLow(d.FB), " to ", frontToBackHigh(d.FB), " dB"));
    s.print("  ");
    s.continuePrompt();
}

void tauSigmaMethod(Screen& s, Design& d) {
    for (;;) {
        do d.TAU = s.askNumber("Enter 'TAU' ( .76 - .98 ) :");
        while (!tauAccepted(d.TAU));
        // Advice only; the user may choose another SIGMA.
        s.print(cat("Optimum SIGMA is: ", pat("#.##", optimumSigma(d.TAU))));
        do d.SIGMA = s.askNumber("Enter 'SIGMA' ( .01 - .20 ) :");
        while (!sigmaAccepted(d.SIGMA));
        d.N = elementCountForTau(d.F1, d.FA, d.TAU);
        if (d.N <= kMostElementsByTau) break;
        s.print("Number of elements exceeds 60.  Please choose a lower TAU. ");
    }
    s.print(cat("Number of Elements = ", d.N));
    const SigmaRange range = enterByTauSigma(d, d.TAU, d.SIGMA);
    if (metricDisplay(d)) {
        s.print(cat("Boomlength = ", pat("###.#", inchesToMetres(d.BL)), " meters"));
    } else {
        s.print(cat("Boomlength = ", pat("####.###", d.BL), " inches"));
        s.print(cat("           = ", pat("###.#", inchesToFeet(d.BL)), " feet"));
    }
    if (d.BL / 12.0 > 150.0)
        s.print(" Boom length is impractical for aluminum tubing construction.");
    s.print(cat("TAU = ", d.TAU));
    s.print(cat("SIGMA = ", d.SIGMA));
    printSigmaRange(s, range);
    printGainLine(s, d);
    printInitialSpacing(s, d);
    if (metricDisplay(d))
        s.print(cat("Longest Element L(1) = ", pat("###.###", inchesToMetres(d.L[1])), " meters"));
    else
        s.print(cat("Longest Element L(1) = ", pat("####.##", d.L[1]), " inches"));
    s.print("  ");
    s.continuePrompt();
}

// The dialogue shared by both ways in: frequencies, rear diameter, then the
// chosen method. It always ends with a complete design.
void parameterDialogue(Screen& s, Design& d) {
    d.CALCULATED = 0;
    askBand(s, d);
    askRearDiameter(s, d);
    d.FA = designUpperFrequency(d.FH);
    d.TAUSIGMA = s.askText("Do you wish to base design on TAU and SIGMA? (Y/N) ");
    if (isYes(d.TAUSIGMA)) tauSigmaMethod(s, d);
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

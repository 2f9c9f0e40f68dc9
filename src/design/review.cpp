/*
 * Draws the design as two columns on one page, then acts on a single key. A unit key changes
 * METRIC and loops to redraw everything; the edit key runs the entry dialogue and leaves, and N
 * just leaves. Drawing is not read-only: it refreshes ALPHA, GAIN and FB in the design.
 */
#include "design/gain.h"
#include "design/guard.h"
#include "design/screens.h"
#include "format/text.h"
#include "model/array.h"
#include "model/gain.h"
#include "model/units.h"

namespace torva {

namespace {

// Electrical values from row 1, column 1; the gain estimate may print its
// message on row 9 and push the gain lines down by one.
void drawElectrical(Screen& s, Design& d) {
    s.print(" These are the current Design Parameters:");
    s.print("  ");
    s.print(" ELECTRICAL: ");
    s.print(cat(" Lowest  Frequency = ", d.F1, " MHz"));
    s.print(cat(" Highest Frequency = ", d.FH, " MHz"));
    s.print(cat(" TAU   = ", pat("#.##", d.TAU)));
    s.print(cat(" SIGMA = ", pat("#.##", d.SIGMA)));
    // Half apex angle of the array.
    d.ALPHA = halfApexAngle(d);
    s.print(cat(" ALPHA = ", pat("##.#", d.ALPHA), " Degrees"));
    // Must come before the two lines below, which print the GAIN and FB it stores.
    GAIN_FB(s, d);
    s.print(cat(" Approx. Gain = ", d.GAIN, " dBi", " (", gainOverDipole(d.GAIN), " dBd)"));
    s.print(cat(" Front / Back = ", frontToBackLow(d.FB), " to ", frontToBackHigh(d.FB), " dB"));
}

// Mechanical values from column 40, over whatever the left column left there.
void drawMechanical(Screen& s, const Design& d) {
    // Lengths stay in inches in the design and are converted just for the text, so switching units
    // back and forth loses no precision.
    const bool metric = metricDisplay(d);
    // Row 3 sets this heading level with ELECTRICAL. Each line is placed explicitly because a
    // print moves the cursor on to the next row.
    s.locate(3, 40);
    s.print("MECHANICAL: ");
    s.locate(4, 40);
    if (metric)
        s.print(cat("Boomlength = ", pat("###.#", inchesToMetres(d.BL)), " m"));
    else
        s.print(cat("Boomlength = ", pat("####.#", d.BL), " in. (", pat("###.#", inchesToFeet(d.BL)),
                    " ft.)"));
    s.locate(5, 40);
    s.print(cat("Number of Elements = ", d.N));
    s.locate(6, 40);
    if (metric) s.print(cat("Front-element dia. = ", pat("###.#", inchesToMillimetres(d.DIAF)), " mm"));
    else s.print(cat("Front-element dia. = ", pat("#.###", d.DIAF), " inches"));
    s.locate(7, 40);
    if (metric) s.print(cat("Rear-element dia. = ", pat("###.#", inchesToMillimetres(d.DIAR)), " mm"));
    else s.print(cat("Rear-element dia. = ", pat("#.###", d.DIAR), " inches"));
    s.locate(8, 40);
    if (metric) s.print(cat("Initial Spacing D(1) = ", pat("##.###", inchesToMetres(d.D[1])), " m"));
    else s.print(cat("Initial Spacing D(1) = ", pat("###.###", d.D[1]), " inches"));
    s.locate(9, 40);
    if (metric) s.print(cat("Longest Element L(1) = ", pat("##.#", inchesToMetres(d.L[1])), " m"));
    else s.print(cat("Longest Element L(1) = ", pat("####.##", d.L[1]), " inches"));
}

}  // namespace

void reviewParameters(Screen& s, Design& d) {
    for (;;) {
        s.clear();
        // Checked after the clear, so the refusal stands on an empty screen, and before any
        // drawing reads the design.
        if (refuseUntilEntered(s, d)) return;
        drawElectrical(s, d);
        drawMechanical(s, d);
        // The right column ends on row 9, but the left one can reach row 11 when a SIGMA message
        // is shown. These two empty prints step past rows 10 and 11, putting the question on row
        // 12.
        s.print("");
        s.print("");
        s.print(" Edit Design Parameters? (Y/N)  Metric/American? (M/A)");
        switch (s.waitForOneOf("YyNnMmAa")) {
        case 'Y': case 'y':
            // The questions follow on from row 13, below this page.
            reenterParameters(s, d);
            return;
        case 'N': case 'n':
            return;
        case 'M': case 'm':
            d.METRIC = "Y";
            break;
        // Y, N and M are handled above, so of the accepted keys this leaves A in either case.
        default:
            d.METRIC = "n";
        }
    }
}

}  // namespace torva

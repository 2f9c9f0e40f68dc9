/*
 * Draws the two-tube feedline, asks for the tubing's shape and size, and shows the spacing that
 * feedlineSize finds for the design's ZCHAR. ZCHAR must already be set when feedlineUtility runs.
 * The answers and results stay in the Design, with lengths in inches whatever the display units.
 */
#include <string>

#include "calc/screens.h"
#include "format/text.h"
#include "model/feeder.h"
#include "model/units.h"

namespace torva {

namespace {

// Two tubes seen end-on with a dipole half on each, running away from the
// viewer.
void drawTubes(Screen& s) {
    s.line(190, 50, 310, 50);
    s.line(330, 75, 450, 75);
    // The centres lie 25 pixels apart with radius 10, and the horizontal lines end at x 310 and
    // 330, on the circles' edges.
    s.circle(320, 50, 10);
    s.circle(320, 75, 10);
    s.line(318, 42, 358, 2);
    s.line(330, 50, 379, 1);
    s.line(318, 67, 383, 2);
    s.line(332, 75, 406, 1);
}

}  // namespace

void feedlineUtility(Screen& s, Design& d) {
    const bool metric = metricDisplay(d);
    s.clear();
    drawTubes(s);
    s.locate(10, 28);
    s.print("Feedline Geometry Utility ");

    s.locate(20, 5);
    d.FLSQR = s.askText(" Will you be using square tubing? (Y/N)");
    const bool square = isYes(d.FLSQR);
    // Any answer isYes accepts is stored as a plain "Y"; other answers stay as typed.
    if (square) d.FLSQR = "Y";
    s.locate(20, 5);
    // The question is 39 characters long, so 41 blanks wipe it and two columns more.
    s.print(std::string(41, ' '));

    s.locate(12, 5);
    s.print(cat(" Feedline characteristic impedance = ", d.ZCHAR, " ohms"));
    s.locate(14, 5);
    const float typed_in =
        metric ? millimetresToInches(s.askNumber(" Enter the feedline tubing O.D. or side length in mm: "))
               : s.askNumber(" Enter the feedline tubing O.D. or side length in inches: ", true);
    // Both stored lengths come from this result, so FLDIA is not copied straight from the typed
    // number.
    const FeedlineSize size = feedlineSize(d.ZCHAR, typed_in, square);
    d.FLDIA = size.FLDIA;
    d.FLSPC = size.FLSPC;

    s.print(" ");
    if (metric) {
        s.print(cat("     Feedline spacing = ", pat("###.#", inchesToMillimetres(d.FLSPC)), " mm  (CENTER-TO-CENTER)"));
        s.print(cat("     Feedline tubing O.D. = ", pat("##.#", inchesToMillimetres(d.FLDIA)), " mm"));
    } else {
        s.print(cat("     Feedline spacing = ", pat("#.###", d.FLSPC), " inches  (CENTER-TO-CENTER)"));
        s.print(cat("     Feedline tubing O.D. = ", pat("#.###", d.FLDIA), " inch"));
    }
    s.print(" ");
    s.print("     Feeder Impedance determined by the formula:  ");
    s.print("     Zo=120 cosh(-1) (D/d) ");
    s.print("  ");
    if (square) s.print("     Square tubing effective O.D. = 1.18 * O.D.  ");
    s.print("  ");
    s.askText("     PRESS ENTER TO RETURN TO MAIN MENU");
}

}  // namespace torva

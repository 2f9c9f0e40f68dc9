#include <cmath>
#include <string>

#include "calc/screens.h"
#include "console/text.h"

namespace torva {

namespace {

// A square tube behaves like a round tube 1.18 times its side.
constexpr float kSquareTubeFactor = 1.18f;

// Two tubes seen end-on with a dipole half on each, running away from the
// viewer.
void drawTubes(Screen& s) {
    s.line(190, 50, 310, 50);
    s.line(330, 75, 450, 75);
    s.circle(320, 50, 10);
    s.circle(320, 75, 10);
    s.line(318, 42, 358, 2);
    s.line(330, 50, 379, 1);
    s.line(318, 67, 383, 2);
    s.line(332, 75, 406, 1);
}

// Centre-to-centre spacing of two round tubes of diameter `diameter` that
// gives the feeder impedance zchar: the wide-spacing form Zo = 276 log10(2S/d)
// from 300 ohms up, the exact Zo = 120 arccosh(S/d) below.
float tubeSpacing(float zchar, float diameter) {
    if (zchar >= 300.0f) return float(std::pow(10.0, zchar / 276.0) * (diameter / 2.0));
    const float e = 2.7182818284f;
    const float up = float(zchar / 120.0);
    const float down = float(-zchar / 120.0);
    return float((std::pow(double(e), double(down)) + std::pow(double(e), double(up))) *
                 (diameter / 2.0));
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
    if (d.FLSQR == "y") d.FLSQR = "Y";
    const bool square = d.FLSQR == "Y";
    s.locate(20, 5);
    s.print(std::string(41, ' '));

    s.locate(12, 5);
    s.print(cat(" Feedline characteristic impedance = ", d.ZCHAR, " ohms"));
    s.locate(14, 5);
    if (metric) {
        const float mm = s.askNumber(" Enter the feedline tubing O.D. or side length in mm: ");
        d.FLDIA = float(double(kInchesPerMetre) * mm / 1000);
    } else {
        d.FLDIA = s.askNumber(" Enter the feedline tubing O.D. or side length in inches: ", true);
    }

    if (square) d.FLDIA = float(double(kSquareTubeFactor) * d.FLDIA);
    d.FLSPC = tubeSpacing(d.ZCHAR, d.FLDIA);
    if (square) d.FLDIA = float(double(d.FLDIA) / kSquareTubeFactor);

    s.print(" ");
    if (metric) {
        s.print(cat("     Feedline spacing = ",
                    pat("###.#", float(double(1000.0f) * d.FLSPC / kInchesPerMetre)),
                    " mm  (CENTER-TO-CENTER)"));
        s.print(cat("     Feedline tubing O.D. = ",
                    pat("##.#", float(double(1000.0f) * d.FLDIA / kInchesPerMetre)), " mm"));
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

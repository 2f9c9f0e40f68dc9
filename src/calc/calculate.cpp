#include <string>

#include "calc/feeder.h"
#include "calc/screens.h"
#include "console/text.h"
#include "design/guard.h"

namespace torva {

namespace {

// Metres shown for a length held in inches, rounded to single for printing.
float metres(float inches) { return float(double(inches) / kInchesPerMetre); }

std::string spacingRow(const Design& d, int i, bool metric) {
    if (metric)
        return cat(" D(", pat("##", float(i)), ") = ", pat("##.###", metres(d.D[i])), " m     ",
                   "    ", pat("##.###", metres(d.CS[i])), " m");
    return cat(" D(", pat("##", float(i)), ") = ", pat("###.###", d.D[i]), " inches", "    ",
               pat("####.###", d.CS[i]), " inches");
}

std::string lengthRow(int i, float length, float diameter, bool metric) {
    if (metric)
        return cat(" L(", pat("##", float(i)), ") = ", pat("##.###", metres(length)),
                   " m,   Elem. Dia. = ", pat("#.####", metres(diameter)), " m");
    return cat(" L(", pat("##", float(i)), ") = ", pat("####.###", length),
               " inches,  Elem. Dia. = ", pat("#.###", diameter), " inches");
}

// Spacings scale by TAU from the rear; the boom is their sum and CS the
// running position of each element, both added in index order in single
// precision so that the last position equals the boom length exactly.
void spacingTable(Screen& s, Design& d, int n, bool metric) {
    d.BL = d.D[1];
    for (int i = 2; i <= n - 1; ++i) {
        d.D[i] = float(double(d.D[i - 1]) * d.TAU);
        d.BL = float(double(d.BL) + d.D[i]);
    }
    d.CS[0] = 0;
    for (int i = 1; i <= n - 1; ++i) {
        d.CS[i] = float(double(d.D[i]) + d.CS[i - 1]);
        s.print(spacingRow(d, i, metric));
    }
}

// Element lengths and diameters scale by TAU from the rear element; the
// diameter is carried as a running product, as it would be cut from tubing
// one size after another. Returns the sum of the element lengths.
float lengthTable(Screen& s, Design& d, int n, bool metric) {
    s.print(lengthRow(1, d.L[1], d.DIAR, metric));
    float total = d.L[1];
    float diameter = d.DIAR;
    for (int i = 2; i <= n; ++i) {
        d.L[i] = float(double(d.TAU) * d.L[i - 1]);
        diameter = float(double(d.TAU) * diameter);
        total = float(double(d.L[i]) + total);
        s.print(lengthRow(i, d.L[i], diameter, metric));
    }
    return total;
}

// Fills the arrays and shows both tables. Returns false when the front
// element is too thick for the dipole impedance formulas (L/D below 10).
bool elementGeometry(Screen& s, Design& d) {
    const int n = int(d.N);
    const bool metric = metricDisplay(d);
    s.print(" Calculation of Design: ");
    s.print("  ");
    s.print(" Element Spacing:          Cumulative Spacing:     ");
    spacingTable(s, d, n, metric);
    s.print("  ");
    d.LDR = float(double(d.L[1]) / d.DIAR);
    s.askText(" PRESS ENTER TO CONTINUE:");
    s.print("  ");

    const float total = lengthTable(s, d, n, metric);
    d.LDF = float(double(d.L[n]) / d.DIAF);
    s.print(cat(" Length/Diameter = ", pat("#####.#", d.LDF)));
    s.print("  ");
    s.print(cat(" Cumulative Element Length = ", total, " inches or ", metres(total), " meters"));
    if (d.LDF < 10.0f) {
        s.print("Front Element Diameter too large, please re-enter.");
        s.print(" ");
        s.askText("Press 'ENTER' to return to Main Menu: ");
        return false;
    }
    s.askText(" PRESS ENTER TO CONTINUE:");
    return true;
}

}  // namespace

void calculateDesign(Screen& s, Design& d) {
    s.clear();
    if (refuseUntilEntered(s, d)) return;
    if (refuseUnfitElementCount(s, d)) return;
    if (!elementGeometry(s, d)) return;
    feederImpedance(s, d);
}

}  // namespace torva

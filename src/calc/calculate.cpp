/*
 * Carries out the design calculation as a fixed sequence of screens: element spacings, element
 * lengths, then the feeder impedance. The element tables are computed into the design before
 * anything of them is printed, and the outcome of that step decides how far the sequence goes. An
 * unfit element count stops it before the tables are shown, a front element that is too thick
 * stops it after them.
 */
#include <string>

#include "calc/feeder.h"
#include "calc/screens.h"
#include "design/guard.h"
#include "format/text.h"
#include "model/array.h"
#include "model/calculation.h"
#include "model/units.h"

namespace torva {

namespace {

// The design holds inches; metres are made only for the printed row.
std::string spacingRow(const Design& d, int i, bool metric) {
    if (metric)
        return cat(" D(", pat("##", float(i)), ") = ", pat("##.###", inchesToMetres(d.D[i])), " m     ",
                   "    ", pat("##.###", inchesToMetres(d.CS[i])), " m");
    return cat(" D(", pat("##", float(i)), ") = ", pat("###.###", d.D[i]), " inches", "    ",
               pat("####.###", d.CS[i]), " inches");
}

std::string lengthRow(int i, float length, float diameter, bool metric) {
    if (metric)
        return cat(" L(", pat("##", float(i)), ") = ", pat("##.###", inchesToMetres(length)),
                   " m,   Elem. Dia. = ", pat("#.####", inchesToMetres(diameter)), " m");
    return cat(" L(", pat("##", float(i)), ") = ", pat("####.###", length),
               " inches,  Elem. Dia. = ", pat("#.###", diameter), " inches");
}

// Shows both tables of the arrays the calculation filled. Returns false
// when it refused the front element as too thick for the dipole impedance
// formulas (L/D below 10).
bool elementGeometry(Screen& s, const Design& d, CalculationRefusal tables) {
    const int n = int(d.N);
    const bool metric = metricDisplay(d);
    s.print(" Calculation of Design: ");
    s.print("  ");
    s.print(" Element Spacing:          Cumulative Spacing:     ");
    // n elements have n - 1 gaps between them, so 5 elements give 4 rows. The arrays are read from
    // index 1.
    for (int i = 1; i <= n - 1; ++i) s.print(spacingRow(d, i, metric));
    s.print("  ");
    s.continuePrompt(" ");
    s.print("  ");

    const ElementDiameters diameter = elementDiameters(d);
    for (int i = 1; i <= n; ++i) s.print(lengthRow(i, d.L[i], diameter[size_t(i)], metric));
    const float total = totalElementLength(d);
    s.print(cat(" Length/Diameter = ", pat("#####.#", d.LDF)));
    s.print("  ");
    s.print(cat(" Cumulative Element Length = ", total, " inches or ", inchesToMetres(total), " meters"));
    // Tested only after the lengths, diameters and L/D are on screen, so the user can see the
    // figures behind the refusal. The answer typed at the prompt is not used.
    if (tables == CalculationRefusal::FrontElementTooThick) {
        s.print("Front Element Diameter too large, please re-enter.");
        s.print(" ");
        s.askText("Press 'ENTER' to return to Main Menu: ");
        return false;
    }
    s.continuePrompt(" ");
    return true;
}

}  // namespace

void calculateDesign(Screen& s, Design& d) {
    s.clear();
    if (refuseUntilEntered(s, d)) return;
    // This must come before elementGeometry, which prints the arrays it fills. The count refusal
    // has to be handled first as well, since the printing loops run up to N.
    const CalculationRefusal tables = calculateElementTables(d);
    // A count the arrays cannot hold left them untouched; the guard's line says so.
    if (tables == CalculationRefusal::ElementCount) {
        refuseUnfitElementCount(s, d);
        return;
    }
    // False means the front element was refused, and the feeder step, which needs the dipole
    // formulas, is not reached.
    if (!elementGeometry(s, d, tables)) return;
    feederImpedance(s, d);
}

}  // namespace torva

#include "calc/feeder.h"

#include "calc/screens.h"
#include "format/text.h"
#include "model/calculation.h"
#include "model/feeder.h"

namespace torva {

namespace {

// Asks for the wanted input impedance and has the calculation search for
// the feeder (the smallest whole feeder impedance from 73 ohms up that
// comes within 1 ohm below it); asks again while even 600 ohms do not
// reach it.
void askForFeeder(Screen& s, Design& d) {
    for (;;) {
        const float wanted = s.askNumber(" ENTER DESIRED ANTENNA INPUT IMPEDANCE: ");
        if (calculateFeeder(d, FeederRule::search(wanted)) == CalculationRefusal::None) return;
        s.print("Feeder impedance is too high, please select a lower desired input impedance.");
    }
}

void balunAdvice(Screen& s, float zin) {
    // The 1:1 balun is named with the coax it puts the array on.
    const Balun balun = balunFor(zin);
    if (balun == Balun::None) return;
    s.print(cat(" A ", balun == Balun::OneToOne ? "50 ohm " : "", balunName(balun), " balun should be used."));
}

void resonanceWarning(Screen& s, const Design& d) {
    if (!anomalousResonanceLikely(d.ZCHAR, d.TAU)) return;
    s.print(" ");
    s.print(" WARNING: An anomalus resonance may occur within the frequency range.");
    s.print(" This is indicated by a VSWR spike over a very narrow frequency band.");
    s.print(" To avoid this, please use a higher TAU, a higher feeder impedance,");
    s.print(" a rear termination, or a combination of all three.");
    s.print(" ");
}

// A design for which the input impedance formula gives nothing is told so.
bool refuseUnusableFeederFormula(Screen& s, const Design& d, CalculationRefusal formula) {
    if (formula == CalculationRefusal::None) return false;
    if (formula == CalculationRefusal::NoSpacingFactor)
        s.print(cat(" Spacing factor MSF = ", d.MSF, " is not above 0: no feeder can be found."));
    else
        s.print(cat(" Front dipole impedance ZAF = ", d.ZAF, " ohms: no feeder can be found."));
    s.print(" ");
    s.askText("Press 'ENTER' to return to Main Menu: ");
    return true;
}

}  // namespace

void feederImpedance(Screen& s, Design& d) {
    const CalculationRefusal formula = calculateFeederFormula(d);
    s.print(" ");
    if (refuseUnusableFeederFormula(s, d, formula)) return;

    bool keep = false;
    if (feederToKeep(d.ZCHAR)) {
        s.print(cat(" Feeder Impedance (ZCHAR) = ", d.ZCHAR, " ohms"));
        s.print(" Use recalled value of ZCHAR? (Y/N):");
        s.print(" ");
        keep = s.waitForYesOrNo();
    }
    // The calculation finishes here (CALCULATED) with the feeder kept or found.
    if (keep)
        calculateFeeder(d, FeederRule::keep());
    else
        askForFeeder(s, d);

    s.print(cat(" Feeder Impedance = ", pat("###", d.ZCHAR)));
    s.print(cat(" Input  Impedance = ", pat("###", d.Zin)));
    balunAdvice(s, d.Zin);
    resonanceWarning(s, d);

    s.print(" Do you wish to calculate geometry of the feeder for AO models? (Y/N)");
    if (s.waitForYesOrNo()) {
        feedlineUtility(s, d);
        return;
    }
    s.print(" ");
    s.continuePrompt(" ");
}

}  // namespace torva

/*
 * Takes a design through its element tables, its dipole impedances and its feeder, in that order
 * because each step reads what the earlier ones stored. Every step reports a refusal or None, and
 * calculateArray stops at the first refusal.
 */
#include "calculation.h"

#include "array.h"
#include "feeder.h"

namespace torva {

CalculationRefusal calculateElementTables(Design& d) {
    if (!elementCountFits(d.N)) return CalculationRefusal::ElementCount;
    calculateElements(d);
    // LDF is filled by calculateElements, so this test cannot come before it.
    if (frontElementTooThick(d)) return CalculationRefusal::FrontElementTooThick;
    return CalculationRefusal::None;
}

CalculationRefusal calculateFeederFormula(Design& d) {
    fillDipoleImpedances(d);
    if (feederFormulaUsable(d)) return CalculationRefusal::None;
    return d.MSF > 0 ? CalculationRefusal::FrontDipoleImpedance : CalculationRefusal::NoSpacingFactor;
}

CalculationRefusal calculateFeeder(Design& d, const FeederRule& feeder) {
    switch (feeder.kind) {
    case FeederRule::Kind::Keep:
        d.Zin = inputImpedance(d.ZCHAR, d);
        break;
    case FeederRule::Kind::Search: {
        const FeederChoice choice = searchFeeder(feeder.ohms, d);
        // Stored before the check, so a failed search still leaves its last feeder in the record.
        d.ZCHAR = choice.ZCHAR;
        d.Zin = choice.Zin;
        if (!choice.found) return CalculationRefusal::NoFeeder;
        break;
    }
    case FeederRule::Kind::Given:
        changeFeeder(d, feeder.ohms);
        break;
    }
    d.CALCULATED = 1;
    return CalculationRefusal::None;
}

Calculation calculateArray(const Design& entered, const FeederRule& feeder) {
    // The work is done on a copy; the caller's design stays as entered.
    Calculation c{entered, CalculationRefusal::None};
    c.refusal = calculateElementTables(c.design);
    if (c.done()) c.refusal = calculateFeederFormula(c.design);
    if (c.done()) c.refusal = calculateFeeder(c.design, feeder);
    return c;
}

}  // namespace torva

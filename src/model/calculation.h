#pragma once
// The calculation of an entered design: the element tables, the front
// element's check, the dipole impedances the feeder formula needs, and the
// feeder with the input impedance it gives. What the calculation screens,
// torva-analyse and the optimiser each make of a design, in one place; each
// of them puts a refusal into its own words.
#include "design.h"

namespace torva {

// Why the calculation cannot finish a design, in the order it finds out.
enum class CalculationRefusal {
    None,
    ElementCount,          // N is not a whole number from 1 to 65 (elementCountFits)
    FrontElementTooThick,  // LDF below 10 (frontElementTooThick)
    NoSpacingFactor,       // MSF not above 0: the feeder formula gives nothing
    FrontDipoleImpedance,  // MSF above 0 but ZAF x MSF not: the same
    NoFeeder,              // the search reached no feeder up to 600 ohms
};

// Where the feeder comes from.
struct FeederRule {
    enum class Kind {
        Keep,    // the record's ZCHAR as it stands (whether a recalled feeder is
                 // worth offering is feederToKeep's question, for the caller)
        Search,  // the search for the wanted input impedance (searchFeeder)
        Given,   // this feeder, with everything that follows (changeFeeder)
    };
    Kind kind = Kind::Keep;
    float ohms = 0;  // Search: the wanted input impedance; Given: the feeder impedance

    static FeederRule keep() { return {Kind::Keep, 0}; }
    static FeederRule search(float wantedZin) { return {Kind::Search, wantedZin}; }
    static FeederRule given(float zchar) { return {Kind::Given, zchar}; }
};

// The outcome of the calculation. After a refusal `design` holds the steps
// done before it (the screens keep them in the record): nothing after an
// element count the arrays cannot hold, the element tables after a thick
// front element, the dipole impedances too after an unusable formula, and
// after a failed search the feeder it stopped at (601 ohms) with its Zin.
// CALCULATED is set only by a finished calculation.
struct Calculation {
    Design design;
    CalculationRefusal refusal = CalculationRefusal::None;
    bool done() const { return refusal == CalculationRefusal::None; }
};

// The whole calculation of a design as entered, with the feeder by `feeder`.
Calculation calculateArray(const Design& entered, const FeederRule& feeder);

// Its steps, for a screen that asks between them; each works on the record
// in place and is the whole calculation's own step.

// The element tables: refuses a count the arrays cannot hold before
// touching them, fills every spacing, position and length and both L/D
// ratios (calculateElements), then refuses a front element too thick for
// the dipole impedance formulas.
CalculationRefusal calculateElementTables(Design& design);

// The dipole impedances and the spacing factor (fillDipoleImpedances), and
// whether the input impedance formula gives anything with them.
CalculationRefusal calculateFeederFormula(Design& design);

// The feeder by the rule and the input impedance it gives; CALCULATED.
// Needs the two steps before.
CalculationRefusal calculateFeeder(Design& design, const FeederRule& feeder);

}  // namespace torva

// The calculation of an entered design: the reasons it refuses one, what
// it has done by then, and the feeder kept, searched for or given.
#include "model/calculation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "model/array.h"
#include "model/feeder.h"
#include "support/designs.h"

namespace torva {
namespace {

using testing::enteredArray;
using testing::recordBytes;
using testing::workedDesign;

Design with(Design d, const std::function<void(Design&)>& change) {
    change(d);
    return d;
}

// Each reason with a small design that shows it, and how far the
// calculation went before it: the record after a refusal is what the
// calculation screen leaves in memory.
TEST(Calculation, EachReasonWithWhatWasDoneBeforeIt) {
    enum class Done { Nothing, Tables, Formula, Search };
    struct Case {
        const char* name;
        Design entered;
        FeederRule feeder;
        CalculationRefusal refusal;
        Done done;
    };
    const Case cases[] = {
        {"count not whole", with(workedDesign(), [](Design& d) { d.N = 7.5f; }), FeederRule::keep(),
         CalculationRefusal::ElementCount, Done::Nothing},
        {"count above the arrays", with(workedDesign(), [](Design& d) { d.N = 66; }), FeederRule::search(50),
         CalculationRefusal::ElementCount, Done::Nothing},
        {"count not a number", with(workedDesign(), [](Design& d) { d.N = std::nanf(""); }),
         FeederRule::given(100), CalculationRefusal::ElementCount, Done::Nothing},
        // L/D of the front element 9.99: below 10.
        {"front element too thick",
         with(enteredArray(4, 0.9f, 0.1f, 100, 10), [](Design& d) { d.DIAF = 7.2972975f; }), FeederRule::search(50),
         CalculationRefusal::FrontElementTooThick, Done::Tables},
        // TAU 0: the front element has neither length nor diameter, and its
        // L/D (0 / 0) is no number; so is its dipole impedance.
        {"TAU 0", enteredArray(4, 0, 0.16f, 430.14859f, 1), FeederRule::keep(),
         CalculationRefusal::FrontDipoleImpedance, Done::Formula},
        {"SIGMA 0", enteredArray(11, 0.9f, 0, 430.14859f, 1), FeederRule::search(50),
         CalculationRefusal::NoSpacingFactor, Done::Formula},
        {"SIGMA negative", enteredArray(11, 0.9f, -0.1f, 430.14859f, 1), FeederRule::given(100),
         CalculationRefusal::NoSpacingFactor, Done::Formula},
        // A front diameter that is no number passes the L/D check (nothing
        // compares below 10) but leaves the dipole impedance no number.
        {"front dipole impedance",
         with(enteredArray(4, 0.9f, 0.16f, 430.14859f, 1), [](Design& d) { d.DIAF = std::nanf(""); }),
         FeederRule::keep(), CalculationRefusal::FrontDipoleImpedance, Done::Formula},
        {"no feeder up to 600 ohms", workedDesign(), FeederRule::search(1000), CalculationRefusal::NoFeeder,
         Done::Search},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Calculation got = calculateArray(c.entered, c.feeder);
        EXPECT_EQ(got.refusal, c.refusal);
        EXPECT_FALSE(got.done());
        EXPECT_EQ(got.design.CALCULATED, 0);

        Design expected = c.entered;
        if (c.done >= Done::Tables) calculateElements(expected);
        if (c.done >= Done::Formula) fillDipoleImpedances(expected);
        if (c.done >= Done::Search) {
            // The search's last try stays in the record: one step above 600.
            expected.ZCHAR = 601;
            expected.Zin = inputImpedance(601, expected);
        }
        EXPECT_EQ(recordBytes(got.design), recordBytes(expected));
    }
}

// The worked design (14 to 30 MHz, TAU 0.9, SIGMA 0.16) as the calculation
// screen shows it: the same element table, dipole impedances and feeders
// whichever way the feeder comes.
TEST(Calculation, KeptSearchedAndGivenFeedersOfTheWorkedDesign) {
    struct Case {
        const char* name;
        float ZCHAR;  // in the record before
        FeederRule feeder;
        float feederAfter, Zin;
    };
    const Case cases[] = {
        {"search for 50", 0, FeederRule::search(50), 73, 65.650726f},
        {"search for 200", 300, FeederRule::search(200), 274, 199.44337f},
        {"keep 72.5", 72.5f, FeederRule::keep(), 72.5f, 65.243805f},
        {"keep 274", 274, FeederRule::keep(), 274, 199.44337f},
        {"given 274", 0, FeederRule::given(274), 274, 199.44337f},
        {"given 73", 300, FeederRule::given(73), 73, 65.650726f},
        // The feeder tuning may give one below the lowest the search tries.
        {"given 72.5", 300, FeederRule::given(72.5f), 72.5f, 65.243805f},
        // Whether a feeder is worth keeping is the caller's question: kept
        // as it stands, none gives no input impedance.
        {"keep none", 0, FeederRule::keep(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Design entered = testing::firstElementOnly(workedDesign());
        entered.ZCHAR = c.ZCHAR;
        const Calculation got = calculateArray(entered, c.feeder);
        ASSERT_TRUE(got.done());
        const Design& d = got.design;
        EXPECT_EQ(d.BL, 896.52808f);
        EXPECT_EQ(d.CS[10], d.BL);
        EXPECT_EQ(d.L[11], 149.983505f);
        EXPECT_EQ(d.LDR, 430.14859f);
        EXPECT_EQ(d.LDF, float(double(d.L[11]) / d.DIAF));
        EXPECT_EQ(d.ZAF, 457.69568f);
        EXPECT_EQ(d.ZAR, 457.69568f);
        EXPECT_EQ(d.MSF, 0.16865481f);
        EXPECT_EQ(d.ZCHAR, c.feederAfter);
        EXPECT_EQ(d.Zin, c.Zin);
        EXPECT_EQ(d.CALCULATED, 1);
    }
}

// A given feeder is another feeder for the array with everything that
// follows from it, as the tuning's K gives it: the tubes typed in the
// feedline utility get the spacing for it. A kept or searched feeder
// leaves the feedline as it was; the calculation screen offers the utility
// after it. Otherwise the three agree byte for byte.
TEST(Calculation, OnlyAGivenFeederRespacesTheFeedline) {
    Design entered = workedDesign();
    entered.FLDIA = 1;
    entered.FLSPC = 3.5f;
    const Design searched = calculateArray(entered, FeederRule::search(200)).design;
    EXPECT_EQ(searched.FLSPC, 3.5f);
    const Design kept = calculateArray(with(entered, [](Design& d) { d.ZCHAR = 274; }), FeederRule::keep()).design;
    EXPECT_EQ(recordBytes(kept), recordBytes(searched));

    const Design given = calculateArray(entered, FeederRule::given(274)).design;
    EXPECT_EQ(given.FLSPC, feedlineSize(274, 1, false).FLSPC);
    EXPECT_NE(given.FLSPC, 3.5f);
    EXPECT_EQ(recordBytes(with(given, [](Design& d) { d.FLSPC = 3.5f; })), recordBytes(searched));
    // The same as changing the feeder of the array already calculated.
    EXPECT_EQ(recordBytes(given), recordBytes(withFeeder(searched, 274)));
}

// The whole calculation is its steps in turn: a screen that asks between
// them ends with the same record.
TEST(Calculation, StepsInTurnGiveTheWholeCalculation) {
    for (const FeederRule& feeder : {FeederRule::search(200), FeederRule::given(150), FeederRule::keep()}) {
        Design stepwise = with(workedDesign(), [](Design& d) { d.ZCHAR = 120; });
        const Calculation whole = calculateArray(stepwise, feeder);
        EXPECT_EQ(calculateElementTables(stepwise), CalculationRefusal::None);
        EXPECT_EQ(calculateFeederFormula(stepwise), CalculationRefusal::None);
        EXPECT_EQ(calculateFeeder(stepwise, feeder), CalculationRefusal::None);
        EXPECT_EQ(recordBytes(stepwise), recordBytes(whole.design));
    }
}

}  // namespace
}  // namespace torva

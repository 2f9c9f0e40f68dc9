// The feeder of the array: dipole impedances, the input impedance, the
// feeder search and its limits, the balun advice, the resonance warning and
// the two-tube feedline.
#include "model/feeder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "support/designs.h"

namespace torva {
namespace {

// The worked design's figures: ZAF 457.7 ohms, MSF 0.169.
Design workedFeederFigures() {
    Design d;
    d.ZAF = 457.69568f;
    d.MSF = 0.16865481f;
    return d;
}

TEST(Feeder, DipoleImpedancesAndSpacingFactorOfTheWorkedDesign) {
    // Front and rear dipole both have L/D 430.1: 120 ln 430.1 - 270.
    Design d;
    d.N = 11;
    d.TAU = 0.9f;
    d.SIGMA = 0.16f;
    d.L[1] = 430.14859f;
    d.L[11] = 149.983505f;
    d.DIAR = 1;
    d.DIAF = 0.34867835f;
    fillDipoleImpedances(d);
    EXPECT_EQ(d.ZAF, 457.69568f);
    EXPECT_EQ(d.ZAR, 457.69568f);
    EXPECT_EQ(d.MSF, 0.16865481f);  // 0.16 / sqrt(0.9)
    EXPECT_EQ(dipoleImpedance(430.14859f, 1), 457.69568f);
}

TEST(Feeder, InputImpedanceOfTheWorkedDesign) {
    const Design d = workedFeederFigures();
    struct Case {
        float ZCHAR, Zin;
    };
    const Case cases[] = {{73, 65.650726f}, {72.5f, 65.243805f}, {274, 199.44337f}, {120, 101.83256f}};
    for (const Case& c : cases) EXPECT_EQ(inputImpedance(c.ZCHAR, d), c.Zin) << c.ZCHAR;
}

TEST(Feeder, SearchFromSeventyThreeUpGivingUpAboveSixHundred) {
    // The first whole feeder impedance from 73 up whose input impedance is
    // at most 1 ohm below the wanted one. At 600 ohms the worked design
    // gives 349.74 ohms, at 601 ohms 350.13.
    const Design d = workedFeederFigures();
    struct Case {
        float wanted, ZCHAR;
        bool found;
    };
    const Case cases[] = {
        {-40, 73, true}, {0, 73, true}, {50, 73, true},
        {66.6f, 73, true},   // 73 ohms give 65.65
        {66.7f, 74, true},
        {200, 274, true},    // 274 ohms give 199.44
        {350.7f, 600, true},
        {350.8f, 601, false},  // reached one step too late
        {1000, 601, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        const FeederChoice f = searchFeeder(c.wanted, d);
        EXPECT_EQ(f.ZCHAR, c.ZCHAR);
        EXPECT_EQ(f.found, c.found);
        EXPECT_EQ(f.Zin, inputImpedance(f.ZCHAR, d));
    }
}

// The feeder formula needs a positive product of the front dipole's
// impedance and the spacing factor; a feeder already in the record is
// offered for keeping above 72 ohms only, where the search starts at 73.
TEST(Feeder, FormulaUsableAndFeederKept) {
    struct Case {
        float ZAF, MSF;
        bool usable;
    };
    const Case formulas[] = {{380.5f, 0.1686548f, true}, {380.5f, 0, false}, {-20, 0.17f, false},
                             {-20, -0.17f, true}, {std::nanf(""), 0.17f, false}};
    for (const Case& c : formulas) {
        Design d;
        d.ZAF = c.ZAF;
        d.MSF = c.MSF;
        EXPECT_EQ(feederFormulaUsable(d), c.usable) << c.ZAF << " " << c.MSF;
    }
    for (const auto& [ZCHAR, kept] : {std::pair{72.0f, false}, std::pair{std::nextafter(72.0f, 73.0f), true},
                                      std::pair{0.0f, false}, std::pair{81.0f, true}, std::pair{-300.0f, false}})
        EXPECT_EQ(feederToKeep(ZCHAR), kept) << ZCHAR;
}

TEST(Feeder, BalunForTheInputImpedance) {
    struct Case {
        float Zin;
        Balun balun;
    };
    const Case cases[] = {
        {-50, Balun::None},        {0, Balun::None},           {30, Balun::None},
        {30.000002f, Balun::OneToOne}, {75.999992f, Balun::OneToOne}, {76, Balun::TwoToOne},
        {124.99999f, Balun::TwoToOne}, {125, Balun::FourToOne},   {1000, Balun::FourToOne},
    };
    for (const Case& c : cases) EXPECT_EQ(balunFor(c.Zin), c.balun) << c.Zin;
}

TEST(Feeder, BalunReferencesOnFiftyOhmCoax) {
    const std::pair<Balun, float> cases[] = {
        {Balun::OneToOne, 50}, {Balun::TwoToOne, 100}, {Balun::FourToOne, 200}, {Balun::None, 50}};
    for (const auto& [balun, reference] : cases) EXPECT_EQ(balunReference(balun), reference) << int(balun);
    // Each advised balun's reference gets the same advice back.
    for (Balun b : kBaluns) EXPECT_EQ(balunFor(balunReference(b)), b) << int(b);
}

// The names every screen and file shows; a value outside the four, as a
// damaged record might hold, is named as no balun rather than read past.
TEST(Feeder, BalunNames) {
    const std::pair<Balun, const char*> cases[] = {{Balun::None, "no"},
                                                   {Balun::OneToOne, "1:1"},
                                                   {Balun::TwoToOne, "2:1"},
                                                   {Balun::FourToOne, "4:1"},
                                                   {static_cast<Balun>(7), "no"},
                                                   {static_cast<Balun>(-1), "no"}};
    for (const auto& [balun, name] : cases) EXPECT_EQ(balunName(balun), name) << int(balun);
}

// Another feeder on the worked design: the record becomes what calculating
// it with that feeder and sizing the same tubes gives (1-inch round tubes:
// 1.191 inches apart for 73 ohms, 2.370 for 181), nothing else changes.
TEST(Feeder, ChangedFeederCarriesItsInputImpedanceAndTubeSpacing) {
    struct Case {
        float typed;
        const char* square;
        float from, to;
        float FLSPC;  // after the change
    };
    const Case cases[] = {
        {1, "N", 73, 181, 2.37023544f},
        {1, "N", 181, 73, 1.19081187f},
        {0.5f, "Y", 73, 274, 2.9238236f},
        {1, "N", 274, 450, 21.3503399f},   // the wide-spacing form from 300 ohms up
        {0, "", 73, 181, 0},               // no tubes sized: no spacing either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.typed << (*c.square == 'Y' ? " square " : " ") << c.from << " -> "
                                          << c.to);
        Design d = testing::workedCalculated(c.from);
        d.FLSQR = c.square;
        if (c.typed > 0) {
            const FeedlineSize tubes = feedlineSize(d.ZCHAR, c.typed, *c.square == 'Y');
            d.FLDIA = tubes.FLDIA;
            d.FLSPC = tubes.FLSPC;
        }
        const float tubeSize = d.FLDIA;
        changeFeeder(d, c.to);
        Design expected = testing::workedCalculated(c.to);
        EXPECT_EQ(d.ZCHAR, c.to);
        EXPECT_EQ(d.Zin, expected.Zin);
        EXPECT_EQ(d.FLSPC, c.FLSPC);
        EXPECT_EQ(d.FLDIA, tubeSize);
        EXPECT_EQ(d.FLSQR, c.square);
        EXPECT_EQ(d.ZAF, expected.ZAF);
        EXPECT_EQ(d.MSF, expected.MSF);
    }
    // The worked design's input impedance for 181 ohms, as the calculation
    // prints it.
    EXPECT_NEAR(testing::workedCalculated(181).Zin, 144, 0.5);
}

TEST(Feeder, ResonanceWarningBelowOneTwentyOhmsAndTauNinetyTwo) {
    EXPECT_TRUE(anomalousResonanceLikely(119.5f, 0.9f));
    EXPECT_TRUE(anomalousResonanceLikely(73, 0.9199999f));
    EXPECT_FALSE(anomalousResonanceLikely(120, 0.9f));
    EXPECT_FALSE(anomalousResonanceLikely(73, 0.92f));
}

TEST(Feedline, TubeSpacingForRoundAndSquareTubing) {
    // Below 300 ohms Zo = 120 arccosh(S/d), from 300 ohms the wide-spacing
    // form 276 log10(2S/d); at the change the two differ by 0.4 %.
    struct Case {
        float ZCHAR, typed;
        bool square;
        float FLSPC, FLDIA;
    };
    const Case cases[] = {
        {274, 0.5f, false, 2.47781658f, 0.5f},
        {299, 0.5f, false, 3.04104114f, 0.5f},
        {300, 0.5f, false, 3.05419326f, 0.5f},
        {73, 0.5f, false, 0.595405936f, 0.5f},
        // A square tube spaced as a round one 1.18 times its side.
        {274, 0.5f, true, 2.9238236f, 0.5f},
        {450, 0.499998987f, true, 12.596674f, 0.499998987f},
        {274, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ZCHAR << " ohms, " << c.typed
                                          << (c.square ? " square" : " round"));
        const FeedlineSize f = feedlineSize(c.ZCHAR, c.typed, c.square);
        EXPECT_EQ(f.FLSPC, c.FLSPC);
        EXPECT_EQ(f.FLDIA, c.FLDIA);
    }
}

}  // namespace
}  // namespace torva

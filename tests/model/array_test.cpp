// The geometry of the array: the rear element, the element count and TAU
// of a band, the spacings, lengths and diameters that follow from the rear
// element, the apex angle, the termination advice and the known-design
// solve.
#include "model/array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <limits>

namespace torva {
namespace {

// The rear element and its spacing D(1) = 2 SIGMA L(1) as parameter entry
// leaves them: the rest of the arrays is for fillArrayGeometry to work out.
Design rearElement(float N, float TAU, float SIGMA, float L1) {
    Design d;
    d.N = N;
    d.TAU = TAU;
    d.SIGMA = SIGMA;
    d.L[1] = L1;
    d.D[1] = firstSpacingForSigma(L1, SIGMA);
    return d;
}

TEST(ArrayBand, UpperFrequencyAndElementCount) {
    EXPECT_EQ(designUpperFrequency(30), 39.0f);
    struct Case {
        float F1, FA, TAU, N;
    };
    const Case cases[] = {
        {14, 39, 0.9f, 11},            // the worked design
        {10, 33.28f, 0.98f, 61},       // 10 to 25.6 MHz: 60.5 elements and a little
        {10, 33.15f, 0.98f, 60},       // 10 to 25.5 MHz
        // A count exactly half-way rounds to the even neighbour:
        // 0.25^1.5 = 1/8 gives 2.5 and 0.25^2.5 = 1/32 gives 3.5.
        {1, 8, 0.25f, 2},
        {1, 32, 0.25f, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(elementCountForTau(c.F1, c.FA, c.TAU), c.N) << c.F1 << "-" << c.FA << " MHz, TAU " << c.TAU;
}

TEST(ArrayBand, TauForACountGivesThatCountBack) {
    // (14 / 39)^(1/10) = 0.902623 for eleven elements.
    EXPECT_NEAR(tauForElementCount(14, 39, 11), 0.902623, 1e-5);
    for (float N : {4.0f, 11.0f, 30.0f, 65.0f})
        EXPECT_EQ(elementCountForTau(14, 39, tauForElementCount(14, 39, N)), N);
}

TEST(ArrayBand, RearElementLengthFollowsItsThickness) {
    // A half wave at 14 MHz: 6022.08 / 14 inches for a thin tube (L/D from
    // 105 up), 5904 / 14 below that, 5785.92 / 14 below L/D 85.
    struct Case {
        float DIAR, L1;
    };
    const Case cases[] = {
        {1, 430.14859f},      // the worked design
        {4.0966f, 430.14859f},  // L/D just above 105
        {4.1f, 421.714294f},  // 104.9
        {4.96f, 421.714294f}, // 85.02
        {5.0f, 413.28f},      // 84.3
    };
    for (const Case& c : cases) EXPECT_NEAR(longestElement(14, c.DIAR), c.L1, 2e-4) << "DIAR " << c.DIAR;
}

TEST(ArraySpacing, FirstSpacingFromSigmaOrFromTheBoom) {
    // D(1) = 2 SIGMA L(1): the four-element test arrays have 128 and 40
    // inches behind a 400-inch rear element, and SIGMA comes back exactly.
    EXPECT_EQ(firstSpacingForSigma(400, 0.16f), 128.0f);
    EXPECT_EQ(firstSpacingForSigma(400, 0.05f), 40.0f);
    EXPECT_EQ(sigmaForFirstSpacing(128, 400), 0.16f);
    EXPECT_EQ(sigmaForFirstSpacing(40, 400), 0.05f);
    EXPECT_NEAR(firstSpacingForSigma(430.14859f, 0.16f), 137.6476, 5e-5);

    // From the boom: D(1) (1 + TAU + ... + TAU^(N-2)) = BL.
    EXPECT_EQ(firstSpacingForBoom(7, 0.5f, 4), 4.0f);  // 4 + 2 + 1
    EXPECT_EQ(firstSpacingForBoom(70, 0.9f, 2), 70.0f);  // one spacing is the boom
    EXPECT_NEAR(firstSpacingForBoom(896.52808f, 0.9f, 11), 137.6476, 1e-4);
}

TEST(ArrayGeometry, ScalesByTauAndSumsThePositionsToTheBoom) {
    // TAU 0.75 keeps every value exact: lengths 64, 48, 36, 27 and
    // spacings 16, 12, 9 at positions 16, 28, 37.
    Design d = rearElement(4, 0.75f, 0.125f, 64);
    d.L[5] = -1;
    d.D[4] = -1;
    fillArrayGeometry(d);
    const float L[] = {64, 48, 36, 27};
    const float CS[] = {0, 16, 28, 37};
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(d.L[i], L[i - 1]) << "L(" << i << ")";
    for (int i = 0; i <= 3; ++i) EXPECT_EQ(d.CS[i], CS[i]) << "CS(" << i << ")";
    EXPECT_EQ(d.D[3], 9.0f);
    EXPECT_EQ(d.BL, 37.0f);
    EXPECT_EQ(d.L[5], -1);  // beyond the array: never written
    EXPECT_EQ(d.D[4], -1);
    EXPECT_EQ(totalElementLength(d), 175.0f);
}

TEST(ArrayGeometry, LastPositionIsTheBoomToTheLastBit) {
    struct Case {
        const char* what;
        Design design;
        float BL, lastLength;
    };
    const Case cases[] = {
        // Boom 896.528 inches, front element 149.984 inches.
        {"worked design", rearElement(11, 0.9f, 0.16f, longestElement(14, 1)), 896.52808f, 149.983505f},
        // 50 MHz up, half-inch rear element: front element 17.146 inches.
        {"65 elements", rearElement(65, 0.97f, 0.17f, longestElement(50, 0.5f)), 1170.6825f, 17.1462f},
        {"2 elements", rearElement(2, 0.9f, 0.1f, 400), 80, 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Design d = c.design;
        fillArrayGeometry(d);
        const int n = int(d.N);
        EXPECT_EQ(d.CS[n - 1], d.BL);
        EXPECT_EQ(d.BL, c.BL);
        EXPECT_NEAR(d.L[n], c.lastLength, 1e-4);
    }
}

TEST(ArrayGeometry, OneElementHasNoSpacingButTheBoomStartsAtDOne) {
    // The boom is summed from D(1) on, as parameter entry by TAU and SIGMA
    // shows it, even where there is no second element to space.
    Design d = rearElement(1, 0.9f, 0.05f, 400);
    d.L[2] = -1;
    d.CS[1] = -1;
    fillArrayGeometry(d);
    EXPECT_EQ(d.BL, 40.0f);
    EXPECT_EQ(d.CS[0], 0.0f);
    EXPECT_EQ(d.CS[1], -1);
    EXPECT_EQ(d.L[2], -1);
    EXPECT_EQ(totalElementLength(d), 400.0f);
}

TEST(ArrayDiameters, EachElementTauTimesTheOneBehind) {
    Design d = rearElement(4, 0.5f, 0.125f, 64);
    d.DIAR = 8;
    const ElementDiameters dia = elementDiameters(d);
    EXPECT_EQ(dia[1], 8.0f);
    EXPECT_EQ(dia[2], 4.0f);
    EXPECT_EQ(dia[4], 1.0f);
    EXPECT_EQ(dia[5], 0.0f);
    EXPECT_EQ(frontDiameter(0.5f, 4, 8), 1.0f);
    EXPECT_EQ(frontDiameter(0.9f, 1, 1.5f), 1.5f);

    // Over 64 steps the running product, rounded at every element, ends a
    // few units of the last place away from the power worked out at once;
    // both stay within a millionth of 0.5 x TAU^64.
    Design many = rearElement(65, 0.97f, 0.17f, 120);
    many.DIAR = 0.5f;
    const float front = elementDiameters(many)[65];
    const double exact = 0.5 * std::pow(double(0.97f), 64);
    EXPECT_NE(front, frontDiameter(0.97f, 65, 0.5f));
    EXPECT_NEAR(front, exact, exact * 1e-6);
    EXPECT_NEAR(frontDiameter(0.97f, 65, 0.5f), exact, exact * 1e-6);
}

TEST(ArrayShape, LengthToDiameterAndApexAngleOfTheWorkedDesign) {
    Design d = rearElement(11, 0.9f, 0.16f, 430.14859f);
    d.DIAR = 1;
    d.DIAF = 0.34867835f;
    fillArrayGeometry(d);
    EXPECT_EQ(rearLengthToDiameter(d), 430.14859f);
    EXPECT_EQ(frontLengthToDiameter(d), 430.14859f);
    // arctan(0.1 / 0.64) = 8.8807 degrees.
    EXPECT_EQ(halfApexAngle(d), 8.880668640136719f);
    d.TAU = 1;
    EXPECT_EQ(halfApexAngle(d), 0.0f);
    EXPECT_NEAR(optimumSigma(0.9f), 0.1677, 1e-6);
}

// The calculation's element tables fill the same arrays and both L/D
// ratios; a front element under ten lengths per diameter stops it, one of
// exactly ten does not.
TEST(ArrayShape, CalculatedElementsAndTheFrontElementTooThick) {
    Design d = rearElement(11, 0.9f, 0.16f, 430.14859f);
    d.DIAR = 1;
    d.DIAF = 0.34867835f;
    Design byHand = d;
    fillArrayGeometry(byHand);
    calculateElements(d);
    EXPECT_TRUE(std::equal(std::begin(d.L), std::end(d.L), std::begin(byHand.L)));
    EXPECT_TRUE(std::equal(std::begin(d.CS), std::end(d.CS), std::begin(byHand.CS)));
    EXPECT_EQ(d.BL, byHand.BL);
    EXPECT_EQ(d.LDR, 430.14859f);
    EXPECT_EQ(d.LDF, 430.14859f);
    EXPECT_FALSE(frontElementTooThick(d));
    for (const auto& [LDF, tooThick] : {std::pair{10.0f, false}, std::pair{std::nextafter(10.0f, 0.0f), true},
                                        std::pair{0.0f, true}, std::pair{1e6f, false}}) {
        d.LDF = LDF;
        EXPECT_EQ(frontElementTooThick(d), tooThick) << LDF;
    }
}

TEST(ArrayShape, TerminationAdvisedOnALongBoomWithCloseElements) {
    // A boom longer than half the front element, and TAU below 0.93.
    struct Case {
        float BL, frontLength, TAU;
        bool advised;
    };
    const Case cases[] = {
        {50.00001f, 100, 0.9f, true},
        {50, 100, 0.9f, false},
        {346.88f, 291.6f, 0.9f, true},  // the four-element test array
        {346.88f, 291.6f, 0.9299999f, true},
        {346.88f, 291.6f, 0.93f, false},
    };
    for (const Case& c : cases) {
        Design d;
        d.N = 4;
        d.BL = c.BL;
        d.L[4] = c.frontLength;
        d.TAU = c.TAU;
        EXPECT_EQ(terminationAdvised(d), c.advised)
            << "BL " << c.BL << " L(N) " << c.frontLength << " TAU " << c.TAU;
    }
}

TEST(ArrayShape, ElementCountsTheArraysHold) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float N : {1.0f, 4.0f, 65.0f}) EXPECT_TRUE(elementCountFits(N)) << N;
    for (float N : {0.0f, -4.0f, 66.0f, 7.5f, 64.99999f, inf, nan}) EXPECT_FALSE(elementCountFits(N)) << N;
}

// A known design: 11 elements for 14 MHz up on the worked design's boom,
// with the first spacing typed in.
Design knownDesign(float S) {
    Design d;
    d.F1 = 14;
    d.FH = 30;
    d.FA = 39;
    d.N = 11;
    d.BL = 896.52808f;
    d.S = S;
    d.TAU = tauForElementCount(d.F1, d.FA, d.N);
    d.D[1] = firstSpacingForBoom(d.BL, d.TAU, d.N);
    return d;
}

TEST(KnownDesign, WorkedBoomAndFirstSpacingGiveTauNinetyHundredths) {
    // The worked design's boom with its first spacing: TAU 0.9, so FA is
    // 14 / 0.9^10 = 40.15 MHz and FH 30.89 MHz.
    Design d = knownDesign(137.6476f);
    ASSERT_TRUE(matchInitialSpacing(d));
    EXPECT_LE(std::abs(double(d.D[1]) - 137.6476), 0.001);
    EXPECT_NEAR(d.TAU, 0.9, 1e-5);
    EXPECT_NEAR(d.FA, 40.15, 0.01);
    EXPECT_NEAR(d.FH, 30.89, 0.01);
    EXPECT_EQ(d.F1, 14);
}

TEST(KnownDesign, SpacingTheSeriesCannotFormEndsAtThePassBound) {
    // No TAU puts more than the whole boom into the first spacing: FA climbs
    // until TAU reaches 0 and the passes run out.
    Design d = knownDesign(2 * 896.52808f);
    EXPECT_FALSE(matchInitialSpacing(d));
    EXPECT_EQ(d.TAU, 0);
    EXPECT_EQ(d.D[1], d.BL);
    EXPECT_EQ(d.F1, 14);

    // A spacing that is not a number can never be matched.
    d = knownDesign(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(matchInitialSpacing(d));
    EXPECT_EQ(d.FA, 39);
}

}  // namespace
}  // namespace torva

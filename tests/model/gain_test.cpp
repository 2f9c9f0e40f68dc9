// The gain and front-to-back table: every band and row edge, and what lies
// outside the SIGMA range of the table.
#include "model/gain.h"

#include <gtest/gtest.h>

#include <limits>

namespace torva {
namespace {

struct Case {
    float tau, sigma, gain, fb;
};

// Band edges (each band includes its upper SIGMA limit, band A also 0.03)
// and TAU row edges (each row includes its lower TAU limit), with the value
// just below each limit on the row before.
const Case kCases[] = {
    {0.90f, 0.10f, 7.5f, 20},
    // SIGMA band edges at TAU 0.90: A 7.0, B 7.5, C 8.0, D 8.0, E 8.0.
    {0.90f, 0.03f, 7.0f, 20}, {0.90f, 0.08f, 7.0f, 20}, {0.90f, 0.0800001f, 7.5f, 20},
    {0.90f, 0.12f, 7.5f, 20}, {0.90f, 0.1200001f, 8.0f, 20}, {0.85f, 0.14f, 7.0f, 16},
    {0.85f, 0.1400001f, 7.5f, 16}, {0.85f, 0.16f, 7.5f, 16}, {0.85f, 0.1600001f, 7.0f, 16},
    {0.85f, 0.20f, 7.0f, 16},
    // Band A: limits 0.86, 0.895, 0.92, 0.95, 0.97.
    {0.70f, 0.05f, 6.0f, 8}, {0.8599999f, 0.05f, 6.0f, 16}, {0.86f, 0.05f, 6.5f, 16},
    {0.8949999f, 0.05f, 6.5f, 16}, {0.895f, 0.05f, 7.0f, 16}, {0.92f, 0.05f, 7.5f, 20},
    {0.95f, 0.05f, 8.0f, 25}, {0.9699999f, 0.05f, 8.0f, 30}, {0.97f, 0.05f, 8.5f, 30},
    // Band B: limits 0.80, 0.84, 0.86, 0.90, 0.92, 0.95, 0.96.
    {0.7999999f, 0.10f, 6.0f, 8}, {0.80f, 0.10f, 6.25f, 12}, {0.84f, 0.10f, 6.5f, 12},
    {0.86f, 0.10f, 7.0f, 16}, {0.92f, 0.10f, 8.0f, 20}, {0.95f, 0.10f, 8.5f, 25},
    {0.96f, 0.10f, 9.0f, 30},
    // Band C: limits 0.82, 0.86, 0.90, 0.93, 0.95, 0.96.
    {0.8199999f, 0.13f, 6.5f, 12}, {0.82f, 0.13f, 7.0f, 12}, {0.86f, 0.13f, 7.5f, 16},
    {0.93f, 0.13f, 8.5f, 25}, {0.95f, 0.13f, 9.0f, 25}, {0.96f, 0.13f, 9.5f, 30},
    // Band D: limits 0.80, 0.85, 0.89, 0.91, 0.93, 0.95, 0.96.
    {0.79f, 0.15f, 6.5f, 8}, {0.80f, 0.15f, 7.0f, 12}, {0.85f, 0.15f, 7.5f, 16},
    {0.89f, 0.15f, 8.0f, 16}, {0.91f, 0.15f, 8.5f, 20}, {0.9299999f, 0.15f, 8.5f, 20},
    {0.93f, 0.15f, 9.0f, 25}, {0.95f, 0.15f, 9.5f, 25}, {0.96f, 0.15f, 10.0f, 30},
    // Band E: limits 0.80, 0.84, 0.86, 0.89, 0.91, 0.925, 0.94, 0.95, 0.96;
    // below 0.80 it gives less than band D.
    {0.79f, 0.18f, 6.0f, 8}, {0.80f, 0.18f, 6.5f, 12}, {0.84f, 0.18f, 7.0f, 12},
    {0.86f, 0.18f, 7.5f, 16}, {0.89f, 0.18f, 8.0f, 16}, {0.91f, 0.18f, 8.5f, 20},
    {0.9249999f, 0.18f, 8.5f, 20}, {0.925f, 0.18f, 9.0f, 20}, {0.94f, 0.18f, 9.5f, 25},
    {0.95f, 0.18f, 10.0f, 25}, {0.96f, 0.18f, 10.5f, 30}, {0.99f, 0.18f, 10.5f, 30},
};

TEST(GainTable, TableAtBandAndRowEdges) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << "TAU " << c.tau << " SIGMA " << c.sigma);
        const GainEstimate e = estimateGain(c.tau, c.sigma, -1);
        EXPECT_EQ(e.GAIN, c.gain);
        EXPECT_EQ(e.FB, c.fb);
        EXPECT_EQ(e.sigma, SigmaRange::Inside);
    }
}

TEST(GainTable, TypedLimitsCompareEqualToTheTableLimits) {
    // 0.895 typed in is the single nearest 0.895, which is the limit itself.
    EXPECT_EQ(estimateGain(0.895f, 0.05f, -1).GAIN, 7.0f);
    // 0.93 as the front-to-back limit; 0.96 in band D.
    EXPECT_EQ(estimateGain(0.93f, 0.05f, -1).FB, 25.0f);
    EXPECT_EQ(estimateGain(0.96f, 0.15f, -1).GAIN, 10.0f);
}

TEST(GainTable, OutsideTheSigmaRange) {
    // Below 0.03 (or not a number) both figures are 0; above 0.20 the
    // front-to-back still follows TAU and the gain stays at the last one.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct RangeCase {
        float sigma;
        SigmaRange range;
        float GAIN, FB;
    };
    const RangeCase cases[] = {
        {0.0299999f, SigmaRange::Below, 0, 0}, {0, SigmaRange::Below, 0, 0},
        {-1, SigmaRange::Below, 0, 0},          {nan, SigmaRange::Below, 0, 0},
        {0.03f, SigmaRange::Inside, 6.5f, 16},  {0.20f, SigmaRange::Inside, 7.5f, 16},
        {0.2000001f, SigmaRange::Above, 4.25f, 16},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.sigma);
        const GainEstimate e = estimateGain(0.87f, c.sigma, 4.25f);
        EXPECT_EQ(e.sigma, c.range);
        EXPECT_EQ(e.GAIN, c.GAIN);
        EXPECT_EQ(e.FB, c.FB);
    }
}

TEST(GainTable, DipoleGainAndFrontToBackRange) {
    // The worked design: 8 dBi is 5.85 dBd, front-to-back 17 to 23 dB.
    EXPECT_NEAR(gainOverDipole(8), 5.85, 1e-6);
    EXPECT_EQ(frontToBackLow(20), 17.0f);
    EXPECT_EQ(frontToBackHigh(20), 23.0f);
}

}  // namespace
}  // namespace torva

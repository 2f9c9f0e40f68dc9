#include "design/gain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "console/backend_script.h"
#include "console/screen.h"

namespace torva {
namespace {

struct Estimate {
    float GAIN;
    float FB;
    std::string message;  // what the lookup printed on the first row
};

// Runs the lookup on a fresh screen, starting from an earlier gain estimate.
Estimate estimate(float tau, float sigma, float earlierGain = -1) {
    ScriptBackend backend("");
    Screen screen(backend);
    screen.clear();
    Design d;
    d.TAU = tau;
    d.SIGMA = sigma;
    d.GAIN = earlierGain;
    d.FB = -1;
    GAIN_FB(screen, d);
    return {d.GAIN, d.FB, screen.rowText(1)};
}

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

TEST(GainFb, TableAtBandAndRowEdges) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << "TAU " << c.tau << " SIGMA " << c.sigma);
        const Estimate e = estimate(c.tau, c.sigma);
        EXPECT_EQ(e.GAIN, c.gain);
        EXPECT_EQ(e.FB, c.fb);
        EXPECT_EQ(e.message, "");
    }
}

TEST(GainFb, TypedLimitsCompareEqualToTheTableLimits) {
    // 0.895 typed in is the single nearest 0.895, which is the limit itself.
    EXPECT_EQ(estimate(0.895f, 0.05f).GAIN, 7.0f);
    // 0.93 as the front-to-back limit; 0.96 in band D.
    EXPECT_EQ(estimate(0.93f, 0.05f).FB, 25.0f);
    EXPECT_EQ(estimate(0.96f, 0.15f).GAIN, 10.0f);
}

TEST(GainFb, SigmaBelowTheTableZeroesBoth) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float sigma : {0.02f, 0.0299999f, 0.0f, -1.0f, nan}) {
        SCOPED_TRACE(sigma);
        const Estimate e = estimate(0.9f, sigma, 8.0f);
        EXPECT_EQ(e.GAIN, 0.0f);
        EXPECT_EQ(e.FB, 0.0f);
        EXPECT_EQ(e.message, " SIGMA IS BELOW LIMIT, GAIN AND F/B SET TO ZERO");
    }
}

TEST(GainFb, SigmaAboveTheTableKeepsTheEarlierGain) {
    for (float sigma : {0.2000001f, 0.25f}) {
        const Estimate e = estimate(0.87f, sigma, 8.0f);
        EXPECT_EQ(e.GAIN, 8.0f);
        EXPECT_EQ(e.FB, 16.0f);  // from the current TAU
        EXPECT_EQ(e.message, " SIGMA IS ABOVE LIMIT");
    }
    EXPECT_EQ(estimate(0.97f, 0.3f, 0.0f).GAIN, 0.0f);
    EXPECT_EQ(estimate(0.97f, 0.3f, 0.0f).FB, 30.0f);
}

TEST(GainFb, MessageStandsOnALineOfItsOwnAtTheCursor) {
    ScriptBackend backend("");
    Screen screen(backend);
    screen.clear();
    screen.locate(9, 1);
    Design d;
    d.TAU = 0.9f;
    d.SIGMA = 0.01f;
    GAIN_FB(screen, d);
    EXPECT_EQ(screen.rowText(9), " SIGMA IS BELOW LIMIT, GAIN AND F/B SET TO ZERO");
    EXPECT_EQ(screen.cursorRow(), 10);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

}  // namespace
}  // namespace torva

#include "design/gain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "console/backend_script.h"
#include "console/screen.h"

namespace torva {
namespace {

// The gain table itself is tested on the model (tests/model/gain_test.cpp);
// here, what GAIN_FB keeps in the record and prints.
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

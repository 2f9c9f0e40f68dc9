// The radiation pattern's figures worked out of synthetic planes: main
// lobes, their widths, the front-to-back and front-to-rear ratios.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/figures/pattern_figures.h"

namespace torva::testing {
namespace {

// A plane sampled every 2 degrees from a gain, dBi, given as a function of
// the angle from the forward direction, -178 to 180 degrees.
std::vector<double> plane(const std::function<double(double)>& gain) {
    std::vector<double> cut;
    for (int a = 0; a < 360; a += 2) cut.push_back(gain(a <= 180 ? a : a - 360));
    return cut;
}

TEST(PatternFigures, MainLobesAndRearLobesOfSyntheticPatterns) {
    // A main lobe falling 0.1 dB a degree: 3 dB down 30 degrees either side.
    auto lobe = [](double a) { return 10 - std::abs(a) / 10; };
    // A forward lobe 10 dBi and, stronger, a lobe either side 58 degrees off
    // forward, 10.63 dBi, falling 0.15 dB a degree: 3 dB down 20 degrees
    // either side of its peak, past the notch between it and forward.
    auto offBoom = [](double a) {
        return std::max({10 - 0.3 * std::abs(a), 10.63 - 0.15 * std::abs(std::abs(a) - 58), -20.0});
    };
    // The forward lobe and, stronger, a back lobe of 12 dBi as wide.
    auto backStrongest = [](double a) {
        return std::abs(a) <= 90 ? 10 - std::abs(a) / 10 : 12 - (180 - std::abs(a)) / 10;
    };
    // A notch straight ahead (4 dBi) between two lobes 30 degrees off
    // forward, falling 0.2 dB a degree: 3 dB down 15 degrees either side.
    auto notch = [](double a) { return 10 - std::abs(std::abs(a) - 30) / 5; };
    struct Case {
        const char* what;
        std::function<double(double)> elements, boom;
        MainLobe elementsLobe, boomLobe;  // gain, direction, width
        double forwardGain, frontToBack, frontToRear;
    };
    const Case cases[] = {
        {"the same forward lobe in both planes: straight back is the strongest rear direction", lobe, lobe,
         {10, 0, 60}, {10, 0, 60}, 10, 18, 12},
        // 3/7 dB a degree on one side crosses -3 dB at 7 degrees, between
        // samples; 1/15 dB a degree on the other at 45 degrees.
        {"lopsided lobe, interpolated between samples",
         [&](double a) { return std::abs(a) >= 90 ? lobe(a) : a >= 0 ? 10 - a * 3 / 7 : 10 + a / 15; }, lobe,
         {10, 0, 52}, {10, 0, 60}, 10, 18, 12},
        // Lobes at 110 degrees (outside the rear 120) and at 130 degrees in
        // the boom plane only: the rear one sets the front-to-rear ratio.
        {"rear lobe in the boom plane", lobe,
         [&](double a) { return std::abs(std::abs(a) - 110) < 1 ? 9.0 : std::abs(std::abs(a) - 130) < 1 ? 4.0 : lobe(a); },
         {10, 0, 60}, {10, 0, 60}, 10, 18, 6},
        // The strongest direction 20 degrees off forward: the width runs
        // from 15 degrees beyond it on its own side to 15 degrees beyond
        // its twin on the other, as the gain between never falls 3 dB.
        {"forward gain a little below a side peak",
         [](double a) { return std::abs(a) <= 20 ? 10 + std::abs(a) / 10 : 12 - (std::abs(a) - 20) / 5; }, lobe,
         {12, 20, 70}, {10, 0, 60}, 10, 30, 12},
        // Off the boom: the rear 120 degrees' strongest is the side lobe's
        // skirt at 120 degrees, 10.63 - 62 x 0.15 dBi.
        {"main lobe off the boom", lobe, offBoom, {10, 0, 60}, {10.63, 58, 40}, 10, 18, 10 - (10.63 - 62 * 0.15)},
        {"back lobe the strongest", backStrongest, backStrongest, {12, 180, 60}, {12, 180, 60}, 10, -2, -2},
        {"notch straight ahead", notch, lobe, {10, 30, 30}, {10, 0, 60}, 4, 24, 6},
        {"a plane that never falls 3 dB below its peak", lobe, [](double a) { return 10 - std::abs(a) / 100; },
         {10, 0, 60}, {10, 0, NAN}, 10, 18, 1.2},
    };
    auto expectLobe = [](const MainLobe& got, const MainLobe& want) {
        EXPECT_NEAR(got.gain, want.gain, 1e-9);
        EXPECT_NEAR(got.direction, want.direction, 1e-9);
        if (std::isnan(want.width))
            EXPECT_TRUE(std::isnan(got.width)) << got.width;
        else
            EXPECT_NEAR(got.width, want.width, 1e-9);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PatternFigures f = patternFigures({plane(c.elements), plane(c.boom)});
        EXPECT_NEAR(f.forwardGain, c.forwardGain, 1e-12);
        {
            SCOPED_TRACE("plane of the elements");
            expectLobe(f.elementsLobe, c.elementsLobe);
        }
        {
            SCOPED_TRACE("plane through the boom");
            expectLobe(f.boomLobe, c.boomLobe);
        }
        EXPECT_NEAR(f.frontToBack, c.frontToBack, 1e-9);
        EXPECT_NEAR(f.frontToRear, c.frontToRear, 1e-9);
        EXPECT_EQ(std::isnan(beamwidth(plane(c.boom))), std::isnan(c.boomLobe.width));
    }
}

}  // namespace
}  // namespace torva::testing

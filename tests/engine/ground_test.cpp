// The array over ground: the engine's model and reading of it against an
// independently written nec2c model of the same ground, the heights and
// constants refused, and the figures of a pattern over ground.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/deck.h"
#include "engine/ground.h"
#include "engine/output.h"
#include "engine/pattern_figures.h"
#include "engine/pool.h"
#include "model/units.h"
#include "support/designs.h"
#include "support/hand_model.h"
#include "support/temp_dir.h"

namespace torva::testing {
namespace {

// The worked design (73-ohm feeder) at three frequencies of its band over
// each ground: the input impedance within 2 %, the take-off angle within
// 1 degree, the gain there within 0.3 dB, and the front-to-back at that
// elevation within 1 dB, against the hand-written model.
TEST(Ground, WorkedDesignOverGroundMatchesTheHandWrittenModel) {
    TempDir dir;
    const Design d = workedCalculated(73);
    const std::vector<double> frequencies = {14.5, 21.2, 25.9};
    struct Case {
        const char* name;
        Ground ground;
        HandGround hand;
    };
    const Case cases[] = {
        {"average, 10 m", presetGround(kDefaultGroundPreset, metresToInches(10), false), {false, 13, 0.005, 10}},
        {"average, 20 m", presetGround(kDefaultGroundPreset, metresToInches(20), false), {false, 13, 0.005, 20}},
        {"perfect, 10 m", perfectGround(metresToInches(10), false), {true, 0, 0, 10}},
        {"perfect, 20 m", perfectGround(metresToInches(20), false), {true, 0, 0, 20}},
        {"average, 10 m, vertical", presetGround(kDefaultGroundPreset, metresToInches(10), true),
         {false, 13, 0.005, 10, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(groundRefusal(d, c.ground), "");
        const std::vector<int> segments = modelSegments(d);
        const EngineRun run = runEngineOnce(analysisModel(d, segments, frequencies, c.ground), frequencies.front(),
                                            [] { return true; });
        ASSERT_EQ(run.end, AnalysisEnd::Done) << run.problem;
        const std::vector<BandPoint> points = readEngineOutputs(run.output, int(d.N), frequencies, true);
        ASSERT_EQ(points.size(), frequencies.size());
        for (size_t i = 0; i < frequencies.size(); ++i) {
            SCOPED_TRACE(frequencies[i]);
            const BandPoint& p = points[i];
            const HandGroundPoint h = handPointOverGround(d, d.ZCHAR, c.hand, frequencies[i]);
            const double z = std::hypot(p.R, p.X), zHand = std::hypot(h.R, h.X);
            EXPECT_LE(std::abs(p.R - h.R), 0.02 * zHand) << p.R << " against " << h.R;
            EXPECT_LE(std::abs(p.X - h.X), 0.02 * zHand) << p.X << " against " << h.X;
            EXPECT_LE(std::abs(z - zHand), 0.02 * zHand);
            EXPECT_LE(std::abs(p.takeOff - h.takeOff), 1.0) << p.takeOff << " against " << h.takeOff;
            EXPECT_LE(std::abs(p.gain - h.gain), 0.3) << p.gain << " against " << h.gain;
            EXPECT_LE(std::abs(p.frontToBack() - (h.gain - h.back)), 1.0);
        }
    }
}

// In free space the band points have no take-off angle, and the model is
// the free-space one: no ground card, no moving card.
TEST(Ground, FreeSpaceModelHasNoGroundAndNoTakeOffAngle) {
    const Design d = workedCalculated(73);
    const std::string model = analysisModel(d, modelSegments(d), {14}, Ground());
    EXPECT_EQ(model, analysisModel(d, modelSegments(d), {14}));
    EXPECT_EQ(model.find("GN"), std::string::npos);
    EXPECT_EQ(model.find("GM"), std::string::npos);
    EXPECT_TRUE(std::isnan(BandPoint().takeOff));
}

// A height at which an element touches or pierces the ground, and ground
// constants that are not finite or negative, are refused in one line;
// just above the lowest height, and any height in free space, are not.
TEST(Ground, TouchingHeightsAndUnfitConstantsAreRefused) {
    const Design d = workedCalculated(73);  // rear element 1 inch thick, the longest
    const float rear_in = d.L[1];
    const float halfRear_in = rear_in / 2;
    const float radius_in = float(lowestBoomHeight(d, false));
    EXPECT_FLOAT_EQ(radius_in, 0.5f);
    struct Case {
        Ground ground;
        bool refused;
    };
    const Case cases[] = {
        {perfectGround(radius_in, false), true},              // the rear element lies on the ground
        {perfectGround(0, false), true},
        {perfectGround(-100, false), true},
        {perfectGround(NAN, false), true},
        {perfectGround(radius_in + 0.01f, false), false},
        {presetGround(0, halfRear_in, true), true},           // the rear element's tip on the ground
        {presetGround(0, halfRear_in - 1, true), true},       // through it
        {presetGround(0, halfRear_in + 1, true), false},
        {presetGround(0, halfRear_in + 1, false), false},
        {typedGround(-1, 0.005f, 600, false), true},
        {typedGround(13, -0.005f, 600, false), true},
        {typedGround(INFINITY, 0.005f, 600, false), true},
        {typedGround(13, NAN, 600, false), true},
        {typedGround(0, 0, 600, false), false},
        {Ground(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(groundPlace(d, c.ground));
        const std::string line = groundRefusal(d, c.ground);
        EXPECT_EQ(!line.empty(), c.refused) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos);
    }
    EXPECT_EQ(groundRefusal(d, perfectGround(feetToInches(2), true)),
              " At 2 ft an element touches the ground: the boom must be above 17.93 ft.");  // half of 215.07 in
    EXPECT_EQ(groundRefusal(workedCalculated(73, "Y"), perfectGround(0, false)),
              " At 0 m an element touches the ground: the boom must be above 0.02 m.");  // 0.5 in
    EXPECT_EQ(groundRefusal(d, typedGround(13, -1, 600, false)), " The ground's constants must not be negative.");
}

// Where the array is analysed, as the headline and the files say it.
TEST(Ground, PlaceIsSaidInTheDesignsUnits) {
    const Design feet = workedCalculated(73), metres = workedCalculated(73, "Y");
    EXPECT_EQ(groundPlace(feet, Ground()), "in free space");
    EXPECT_EQ(groundPlace(metres, presetGround(kDefaultGroundPreset, metresToInches(15), false)),
              "over average ground (13, 0.005 S/m) at 15 m");
    EXPECT_EQ(groundPlace(feet, perfectGround(feetToInches(50), false)), "over perfect ground at 50 ft");
    EXPECT_EQ(groundPlace(feet, presetGround(5, feetToInches(30), true)),
              "over sea water (81, 5 S/m) at 30 ft, elements vertical");
    EXPECT_EQ(groundPlace(metres, typedGround(10, 0.002f, metresToInches(12.5f), false)),
              "over ground of 10, 0.002 S/m at 12.5 m");
    EXPECT_EQ(groundPresetNamed("Very Good"), std::optional<size_t>(0));
    EXPECT_EQ(groundPresetNamed("sea"), std::optional<size_t>(5));
    EXPECT_EQ(groundPresetNamed("swamp"), std::nullopt);
}

// The take-off angle, its gain, the front-to-back there and the -3 dB
// elevation span of synthetic vertical planes.
TEST(GroundPatternFigures, TakeOffAngleSpanAndFrontToBack) {
    GroundPattern p;
    p.azimuth.assign(180, -20.0);
    p.elevation.assign(181, -30.0);
    // Ahead: 10 dBi at 12 degrees, falling 1 dB a degree either side;
    // behind at 12 degrees of elevation (sample 168): -5 dBi.
    for (int k = 0; k <= 90; ++k) p.elevation[size_t(k)] = 10.0 - std::abs(k - 12);
    p.elevation[168] = -5;
    GroundPatternFigures f = groundPatternFigures(p);
    EXPECT_EQ(f.takeOff, 12);
    EXPECT_EQ(f.gain, 10);
    EXPECT_EQ(f.frontToBack, 15);
    EXPECT_EQ(f.maximum, 10);
    EXPECT_NEAR(f.spanLow, 9, 1e-12);   // 3 dB down between 9 (7 dBi) and 8 (6 dBi): at 9 exactly
    EXPECT_NEAR(f.spanHigh, 15, 1e-12);
    // Strongest at the horizon: no lower edge; two equal peaks: the lower.
    for (int k = 0; k <= 90; ++k) p.elevation[size_t(k)] = 5.0 - 0.5 * k;
    f = groundPatternFigures(p);
    EXPECT_EQ(f.takeOff, 0);
    EXPECT_TRUE(std::isnan(f.spanLow));
    EXPECT_NEAR(f.spanHigh, 6, 1e-12);
    p.elevation.assign(181, 0.0);
    p.elevation[20] = p.elevation[40] = 4;
    f = groundPatternFigures(p);
    EXPECT_EQ(f.takeOff, 20);
}

}  // namespace
}  // namespace torva::testing

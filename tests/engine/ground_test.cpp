// The array over ground: the engine's model and reading of it against an
// independently written nec2c model of the same ground, the heights and
// constants refused, and the figures of a pattern over ground.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/nec/context.h"
#include "engine/nec/deck.h"
#include "engine/nec/ground.h"
#include "engine/processes/jobs.h"
#include "engine/nec/output.h"
#include "engine/figures/pattern_figures.h"
#include "engine/processes/pool.h"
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

// A height at which an element touches or pierces the ground or above
// 1000 wavelengths at F1, and ground constants no ground has (not finite,
// outside 1 to 100 and 0 to 10 S/m, or 1 and 0 S/m together, which is
// free space), are refused in one line; just above the lowest height,
// just below the highest, the ends of the ranges and any height in free
// space are not.
TEST(Ground, TouchingHeightsAndUnfitConstantsAreRefused) {
    const Design d = workedCalculated(73);  // rear element 1 inch thick, the longest
    const float rear_in = d.L[1];
    const float halfRear_in = rear_in / 2;
    const float radius_in = float(lowestBoomHeight(d, false));
    EXPECT_FLOAT_EQ(radius_in, 0.5f);
    // 1000 wavelengths at 14 MHz: 21413.7 m, 70254.9 ft.
    const double highest_in = highestBoomHeight(d);
    EXPECT_NEAR(highest_in, 1000 * 299.792458 / 14 * 39.37, 0.1);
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
        {typedGround(0, 0, 600, false), true},                // below the lowest dielectric constant
        {typedGround(0.5f, 0.005f, 600, false), true},
        {typedGround(101, 0.005f, 600, false), true},
        {typedGround(13, 10.5f, 600, false), true},
        {typedGround(1, 0, 600, false), true},                // no ground: free space
        {typedGround(1, 0.001f, 600, false), false},
        {typedGround(13, 0, 600, false), false},
        {typedGround(100, 10, 600, false), false},
        {typedGround(81, 5, 600, false), false},
        {perfectGround(float(highest_in) * 0.999f, false), false},
        {perfectGround(float(highest_in) * 1.001f, false), true},
        {perfectGround(1e30f, false), true},
        {perfectGround(INFINITY, false), true},
        {Ground(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(groundPlace(d, c.ground));
        const std::string line = groundRefusal(d, c.ground);
        EXPECT_EQ(!line.empty(), c.refused) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos);
    }
    EXPECT_EQ(groundRefusal(d, perfectGround(feetToInches(2), true)),
              "At 2 ft an element touches the ground: the boom must be above 17.93 ft.");  // half of 215.07 in
    EXPECT_EQ(groundRefusal(workedCalculated(73, "Y"), perfectGround(0, false)),
              "At 0 m an element touches the ground: the boom must be above 0.02 m.");  // 0.5 in
    struct Line {
        Ground ground;
        const char* line;
    } lines[] = {
        {typedGround(13, -1, 600, false), "The conductivity of a ground is from 0 to 10 S/m (sea water 5 S/m)."},
        {typedGround(0, 0, 600, false), "The relative dielectric constant of a ground is from 1 to 100 (sea water 81)."},
        {typedGround(NAN, 0.005f, 600, false),
         "The relative dielectric constant of a ground is from 1 to 100 (sea water 81)."},
        {typedGround(1, 0, 600, false), "A ground of 1 and 0 S/m is no ground: that is free space."},
        // A height typed too large for a number reaches the check as
        // infinity; one past the bound says the same, never that an
        // element touches the ground.
        {perfectGround(feetToInches(1e38f), false),
         "The boom is too high: it must be below 1000 wavelengths at F1, 70254.92 ft."},
        {perfectGround(feetToInches(1e30f), true),
         "The boom is too high: it must be below 1000 wavelengths at F1, 70254.92 ft."},
        {perfectGround(NAN, false), "The height of the boom must be a number."},
    };
    for (const Line& l : lines) EXPECT_EQ(groundRefusal(d, l.ground), l.line) << groundPlace(d, l.ground);
    EXPECT_EQ(groundRefusal(workedCalculated(73, "Y"), perfectGround(1e30f, false)),
              "The boom is too high: it must be below 1000 wavelengths at F1, 21413.74 m.");
    EXPECT_EQ(groundConstantsRefusal(1, 0, " (key F)"), "A ground of 1 and 0 S/m is no ground: that is free space (key F).");
}

// The context of a run takes a ground only when the array can stand over
// it, answering the ground's own refusal otherwise and keeping what it had;
// for another design it keeps the ground while that design fits, and gives
// way to free space, saying why, when it does not (longer elements).
TEST(AnalysisContext, TakesOnlyAGroundTheArrayStandsOverAndKeepsItWhileItFits) {
    const Design worked = workedCalculated(73);
    const Design longer = calculatedDesign(7, 30, 0.9f, 0.16f, 1, 0, 73);
    const Ground touching = perfectGround(feetToInches(2), true);
    const Ground twentyFeet = perfectGround(feetToInches(20), true);
    ASSERT_GT(lowestBoomHeight(longer, true), double(twentyFeet.height_in));
    ASSERT_LT(lowestBoomHeight(worked, true), double(twentyFeet.height_in));

    AnalysisContext context;
    EXPECT_FALSE(context.ground().overGround());
    EXPECT_EQ(context.keepFor(longer), "");  // free space fits every array
    EXPECT_EQ(context.takeGround(worked, touching), groundRefusal(worked, touching));
    EXPECT_NE(context.takeGround(worked, touching), "");
    EXPECT_FALSE(context.ground().overGround());

    EXPECT_EQ(context.takeGround(worked, twentyFeet), "");
    EXPECT_EQ(groundPlace(worked, context.ground()), "over perfect ground at 20 ft, elements vertical");
    EXPECT_NE(context.takeGround(worked, touching), "");
    EXPECT_EQ(context.keepFor(worked), "");
    EXPECT_EQ(groundPlace(worked, context.ground()), "over perfect ground at 20 ft, elements vertical");

    const std::string refusal = context.keepFor(longer);
    EXPECT_EQ(refusal, groundRefusal(longer, twentyFeet));
    EXPECT_TRUE(refusal.starts_with("At 20 ft an element touches the ground: the boom must be above ")) << refusal;
    EXPECT_FALSE(context.ground().overGround());

    context.takeGround(worked, twentyFeet);
    context.takeFreeSpace();
    EXPECT_FALSE(context.ground().overGround());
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
    // Said shorter for a title the whole does not fit: height to tenths.
    EXPECT_EQ(groundPlaceShort(feet, typedGround(13.5f, 0.0055f, feetToInches(123.456789f), true)),
              "over ground of 13.5, 0.0055 S/m, h 123.5 ft, vertical");
    EXPECT_EQ(groundPlaceShort(metres, presetGround(kDefaultGroundPreset, metresToInches(15), false)),
              "over average ground (13, 0.005 S/m), h 15 m");
    EXPECT_EQ(groundPlaceShort(feet, perfectGround(feetToInches(50), true)), "over perfect ground, h 50 ft, vertical");
    EXPECT_EQ(groundPlaceShort(feet, Ground()), "in free space");
    // A height given with its unit (the command line) is said in that unit
    // whatever the display, its limits too.
    Ground inMetres = perfectGround(metresToInches(3), true);
    inMetres.heightUnit = LengthUnit::Metres;
    EXPECT_EQ(groundPlace(feet, inMetres), "over perfect ground at 3 m, elements vertical");
    EXPECT_EQ(groundPlaceShort(feet, inMetres), "over perfect ground, h 3 m, vertical");
    EXPECT_EQ(groundRefusal(feet, inMetres),
              "At 3 m an element touches the ground: the boom must be above 5.47 m.");
    Ground inInches = perfectGround(120, true);
    inInches.heightUnit = LengthUnit::Inches;
    EXPECT_EQ(groundPlace(metres, inInches), "over perfect ground at 120 in, elements vertical");
    EXPECT_EQ(groundRefusal(metres, inInches),
              "At 120 in an element touches the ground: the boom must be above 215.08 in.");
    inInches.height_in = 600;
    EXPECT_EQ(groundRefusal(metres, inInches), "");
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

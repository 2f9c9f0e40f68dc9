// Frequencies the engine could not solve (a negative input power, its
// placeholder gain, an impedance that is not a number): no results, kept in
// the sweep marked, left out of every figure, never split by the
// refinement, failing every candidate of a search; and the engine really
// giving them, close over average ground.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/nec/deck.h"
#include "engine/figures/figures.h"
#include "engine/nec/ground.h"
#include "engine/processes/jobs.h"
#include "engine/searches/optimise.h"
#include "engine/nec/output.h"
#include "engine/processes/pool.h"
#include "engine/processes/refine.h"
#include "engine/searches/tune.h"
#include "model/units.h"
#include "support/designs.h"
#include "support/engine_fixtures.h"

namespace torva::testing {
namespace {

BandPoint point(double F, double R, double X, double gain, double back) {
    BandPoint p;
    p.F = F;
    p.R = R;
    p.X = X;
    p.gain = gain;
    p.back = back;
    return p;
}

// The engine's answer at 14.85 MHz over average ground at 5 ft, as it
// gives it: negative resistance and the placeholder gain everywhere.
BandPoint negativePower(double F) { return point(F, -1.1123, -91.709, -999.99, -999.99); }

TEST(UnsolvedPoints, WhatIsAResult) {
    struct Case {
        const char* what;
        BandPoint p;
        bool solved;
    } cases[] = {
        {"an ordinary answer", point(14, 66, -3, 6.2, -1.5), true},
        {"a tiny positive resistance", point(14, 1e-9, 0, 6.2, -1.5), true},
        {"a deep but real null behind", point(14, 66, -3, 6.2, -999.98), true},
        {"negative input power", negativePower(14.85), false},
        {"negative resistance with ordinary gains", point(14, -50, 0, 5.1, 2.1), false},
        {"no resistance", point(14, 0, 10, 5, 1), false},
        {"the placeholder gain ahead", point(14, 66, -3, -999.99, -1.5), false},
        {"the placeholder gain behind", point(14, 66, -3, 6.2, -999.99), false},
        {"resistance not a number", point(14, NAN, 0, 6.2, -1.5), false},
        {"infinite reactance", point(14, 66, INFINITY, 6.2, -1.5), false},
        {"gain not a number", point(14, 66, -3, NAN, -1.5), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.p.solved(), c.solved) << c.what;
}

// The figures of a band with two unsolved frequencies in it are those of
// its solved points; before, the worst SWR came out infinite and the mean
// gain pulled towards -999.99 dBi.
TEST(UnsolvedPoints, FiguresLeaveThemOut) {
    const std::vector<BandPoint> solved = {point(14.8, 50, 0, 5, 1), point(14.95, 100, 0, 6, 2),
                                           point(15.0, 50, 0, 7, -4)};
    std::vector<BandPoint> band = solved;
    band.insert(band.begin() + 1, {negativePower(14.85), point(14.9, NAN, NAN, NAN, NAN)});
    EXPECT_EQ(worstSwr(band, 50), worstSwr(solved, 50));
    EXPECT_DOUBLE_EQ(worstSwr(band, 50), 2.0);
    EXPECT_EQ(bestBalun(band).balun, Balun::OneToOne);
    EXPECT_DOUBLE_EQ(bestBalun(band).worstSwr, 2.0);
    const BandFigures f = bandFigures(band);
    EXPECT_EQ(f.lowestGain, 5);
    EXPECT_EQ(f.lowestFrontToBack, 4);
    // The mean over the stretches with a result at both ends: 14.95 to 15,
    // gains 6 and 7; the gap 14.8 to 14.95 is left out.
    EXPECT_DOUBLE_EQ(f.meanGain, 6.5);
    // Solved points with no solved neighbour: their plain mean.
    EXPECT_DOUBLE_EQ(bandFigures({point(14, 50, 0, 4, 0), negativePower(15), point(16, 50, 0, 6, 0)}).meanGain, 5);
    EXPECT_EQ(bandFigures({negativePower(15)}).meanGain, 0);
    EXPECT_EQ(unsolvedFrequencies(band), (std::vector<double>{14.85, 14.9}));
    // A search fails a candidate with such a frequency: no worst SWR.
    EXPECT_TRUE(std::isinf(searchBalun(band).worstSwr));
    EXPECT_EQ(searchBalun(solved).worstSwr, bestBalun(solved).worstSwr);
}

TEST(UnsolvedPoints, NoteCountsAndNamesThemWithinItsWidth) {
    std::vector<BandPoint> band = {point(14, 50, 0, 5, 1)};
    EXPECT_EQ(unsolvedNote(band), "");
    band.push_back(negativePower(14.85));
    EXPECT_EQ(unsolvedNote(band), "1 frequency the engine could not solve: 14.85 MHz");
    for (double f : {14.9, 14.925, 15.125, 16.25, 20.4, 25.8875}) band.push_back(negativePower(f));
    EXPECT_EQ(unsolvedNote(band), "7 frequencies the engine could not solve: 14.85, 14.9, 14.925, 15.125, 16.25, "
                                  "20.4, 25.8875 MHz");
    struct Case {
        size_t width;
        const char* note;
    } cases[] = {
        {66, "7 frequencies the engine could not solve: 14.85, 14.9, ... MHz"},
        {62, "7 frequencies the engine could not solve: 14.85, 14.9, ... MHz"},
        {61, "7 frequencies the engine could not solve: 14.85, ... MHz"},
        {55, "7 frequencies the engine could not solve: ... MHz"},
        {40, "7 frequencies the engine could not solve: ... MHz"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unsolvedNote(band, c.width), c.note) << c.width;
        EXPECT_LE(std::string(c.note).size(), std::max<size_t>(c.width, 50)) << c.width;
    }
}

// The engine's tables of one frequency whose impedance is "-NAN" (as it
// prints it when it could not solve the array): the frequency is read,
// marked unsolved; an ordinary impedance still reads as before.
TEST(UnsolvedPoints, OutputReaderMarksAnImpedanceThatIsNotANumber) {
    auto tables = [](const std::string& current, const std::string& impedance, const std::string& gains) {
        return "                        --------- ANTENNA INPUT PARAMETERS ---------\n"
               "  TAG   SEG       VOLTAGE (VOLTS)         CURRENT (AMPS)         IMPEDANCE (OHMS)\n"
               "    1     6  1.0000E+00  0.0000E+00  " + current + "  " + impedance + "\n"
               "                             ---------- RADIATION PATTERNS -----------\n"
               "   90.00      0.00   -999.99     " + gains + "     " + gains + "      0.0000    -90.00 LINEAR\n"
               "   90.00    180.00   -999.99     " + gains + "     " + gains + "      0.0000    -90.00 LINEAR\n";
    };
    const auto nan = readEngineOutput(tables("      -NAN        -NAN", "      -NAN        -NAN", "-nan"), 1, 14);
    ASSERT_TRUE(nan);
    EXPECT_FALSE(nan->solved());
    EXPECT_EQ(nan->F, 14);
    const auto placeholder =
        readEngineOutput(tables(" 9.0053E-03 -5.1294E-03", "-1.1123E+00 -9.1709E+01", "-999.99"), 1, 14.85);
    ASSERT_TRUE(placeholder);
    EXPECT_FALSE(placeholder->solved());
    EXPECT_EQ(placeholder->R, -1.1123);
    const auto good = readEngineOutput(tables(" 9.0053E-03 -5.1294E-03", " 8.3844E+01  4.7757E+01", "8.19"), 1, 14);
    ASSERT_TRUE(good);
    EXPECT_TRUE(good->solved());
    EXPECT_EQ(good->R, 83.844);
    EXPECT_EQ(good->X, 47.757);
    EXPECT_EQ(good->gain, 8.19);
    // Text that is no number at all is still no impedance.
    EXPECT_FALSE(readEngineOutput(tables(" 9.0053E-03 -5.1294E-03", "       abc         def", "8.19"), 1, 14));
}

// A refined sweep never splits beside an unsolved frequency: its
// placeholder values would otherwise look like the largest change of the
// band, over and over. Other intervals split as before.
TEST(UnsolvedPoints, RefinementDoesNotSplitBesideThem) {
    const Design d = workedCalculated(73);
    for (bool realGround : {false, true}) {
        SCOPED_TRACE(realGround);
        std::vector<BandPoint> band;
        for (int i = 0; i <= 8; ++i) band.push_back(point(14 + 0.4 * i, 70, 0, 6, 0));
        band[4] = negativePower(band[4].F);      // 15.6 MHz
        band[7].gain = 9;                        // a fast change between 16.4 and 16.8 MHz
        band[8].gain = 9;
        const std::vector<double> next = refinementFrequencies(d, band, 10, 0.01, realGround);
        EXPECT_EQ(next, (std::vector<double>{16.6}));
    }
}

// A candidate of the tuning or the optimiser with an unsolved frequency
// fails: the tuning takes one that solves the band, however good the
// other's figures over its solved points; the optimiser counts it outside
// the limits.
TEST(UnsolvedPoints, SearchCandidatesWithThemFail) {
    const Design d = workedCalculated(73);
    const std::vector<BandPoint> good = {point(14, 60, 0, 5, 0), point(30, 70, 0, 5, 0)};
    const std::vector<BandPoint> gap = {point(14, 50, 0, 8, -20), negativePower(22), point(30, 50, 0, 8, -20)};
    const std::vector<FeederCandidate> tried = {candidateOf(d, 100, gap), candidateOf(d, 150, good)};
    EXPECT_TRUE(std::isinf(tried[0].balun.worstSwr));
    EXPECT_EQ(tried[bestCandidate(tried)].ZCHAR, 150.0f);

    OptimiseLimits limits;
    limits.worstSwr = 1.5;
    limits.lowestFrontToBack = 3;
    const OptimiseCandidate solved = measureCandidate(d, EntryWay::TauSigma, gap, limits);
    EXPECT_FALSE(solved.within);
    EXPECT_TRUE(std::isinf(solved.shortfall));
    std::vector<BandPoint> whole = gap;
    whole.erase(whole.begin() + 1);
    EXPECT_TRUE(measureCandidate(d, EntryWay::TauSigma, whole, limits).within);
}

// The real engine over average ground with the worked design's boom at
// 5 ft: at 14.85 MHz it gives a negative input power and its placeholder
// gain, which the sweep keeps marked; beside it, results.
TEST(UnsolvedPoints, RealEngineCloseOverAverageGround) {
    const Design d = calculatedForInput(workedDesign(), 73);
    const Ground ground = presetGround(kDefaultGroundPreset, feetToInches(5), false);
    ASSERT_EQ(groundRefusal(d, ground), "");
    const std::vector<double> frequencies = {14.8, 14.85, 15};
    const EngineRun run =
        runEngineOnce(analysisModel(d, modelSegments(d), frequencies, ground), frequencies.front(), [] { return true; });
    ASSERT_EQ(run.end, AnalysisEnd::Done) << run.problem;
    const std::vector<BandPoint> points = readEngineOutputs(run.output, int(d.N), frequencies, true);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_TRUE(points[0].solved());
    EXPECT_FALSE(points[1].solved());
    EXPECT_LT(points[1].R, 0);
    EXPECT_EQ(points[1].gain, kEnginePlaceholderGain_dBi);
    EXPECT_TRUE(points[2].solved());
    EXPECT_EQ(unsolvedNote(points), "1 frequency the engine could not solve: 14.85 MHz");
    EXPECT_GT(bandFigures(points).meanGain, 0);
}

}  // namespace
}  // namespace torva::testing

namespace torva::testing {
namespace {

// A stand-in engine that answers every frequency of its model with an
// impedance that is not a number: a sweep of which the engine solved no
// frequency fails, saying so, instead of a band picture of nothing.
TEST(UnsolvedPoints, SweepWithNoSolvedFrequencyFails) {
    TempDir dir;
    const std::string engine =
        "n=$(grep -c '^FR ' \"$2\")\n: > \"$4\"\nwhile [ \"$n\" -gt 0 ]; do\n"
        "printf ' --------- FREQUENCY --------\\n ANTENNA INPUT PARAMETERS\\n"
        "   11     6  1.0000E+00  0.0000E+00        -NAN        -NAN        -NAN        -NAN\\n' >> \"$4\"\n"
        "n=$((n - 1))\ndone\n";
    EnvVar path("PATH", fakeEngine(dir, engine).string() + ":" + std::getenv("PATH"));
    const Design d = workedCalculated(73);
    const std::vector<BandAnalysis> band =
        refinedSweeps({d}, 2, kBandPictureColumns, [](const RefineProgress&) { return true; });
    ASSERT_EQ(band.size(), 1u);
    EXPECT_EQ(band[0].end, AnalysisEnd::Failed);
    EXPECT_EQ(band[0].problem, "nec2c could not solve the array at any frequency of the band.");
    EXPECT_EQ(band[0].points.size(), size_t(kSweepFrequencies));  // the even sweep, nothing split
}

}  // namespace
}  // namespace torva::testing

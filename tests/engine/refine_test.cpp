// The refined sweep: where it looks next, and the sweeps of one or more
// designs run by the real engine (nec2c) on one pool of engines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/figures/band.h"
#include "engine/nec/ground.h"
#include "engine/processes/pool.h"
#include "engine/figures/reflection.h"
#include "engine/processes/refine.h"
#include "engine/figures/results_text.h"
#include "format/numfmt.h"
#include "model/units.h"
#include "support/designs.h"
#include "support/engine_fixtures.h"
#include "support/temp_dir.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

// The band picture's frequency scale: 520 pixel columns from F1 to FH.
constexpr int kBandColumns = 520;

// A point with no reactance: its SWR against 50 ohms is R / 50 for R above
// 50 ohms.
BandPoint point(double F, double R, double gain = 7, double frontToBack = 20) {
    return BandPoint{F, R, 0, gain, gain - frontToBack};
}

// A band of 14 to 30 MHz watched against 50 ohms; one pixel of its picture
// is 16 / 520 MHz, about 0.031 MHz.
Design band50() {
    Design d;
    d.F1 = 14;
    d.FH = 30;
    d.Zin = 50;
    return d;
}

TEST(RefinementFrequencies, SplitsWhereSwrGainOrFrontToBackChangeFast) {
    const Design d = band50();
    struct Case {
        const char* what;
        BandPoint a, b;
        std::string midpoint;  // as the files write it; "" when the interval is not split
    };
    const Case cases[] = {
        {"SWR 1 to 1.31", point(14, 50), point(14.4, 65.5), "14.2"},
        {"SWR 1 to 1.29", point(14, 50), point(14.4, 64.5), ""},
        {"SWR 1.29 to 1 (falling)", point(14, 64.5), point(14.4, 50), ""},
        {"SWR 2 to 1.6 (falling)", point(14, 100), point(14.4, 80), "14.2"},
        {"gain up 0.51 dB", point(14, 50, 7), point(14.4, 50, 7.51), "14.2"},
        {"gain down 0.49 dB", point(14, 50, 7), point(14.4, 50, 6.51), ""},
        {"front-to-back down 3.1 dB", point(14, 50, 7, 20), point(14.4, 50, 7, 16.9), "14.2"},
        {"front-to-back up 2.9 dB", point(14, 50, 7, 20), point(14.4, 50, 7, 22.9), ""},
        {"negative resistance: a frequency the engine could not solve", point(14, 50), point(14.4, -5), ""},
        {"nothing changes", point(14, 50), point(14.4, 50), ""},
        {"fast change less than a pixel apart", point(14, 50), point(14.03, 500), ""},
        {"fast change over a pixel apart", point(14, 50), point(14.04, 500), "14.02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> next = refinementFrequencies(d, {c.a, c.b}, kMostFrequencies, oneColumn(d, kBandColumns));
        if (!c.midpoint.empty()) {
            ASSERT_EQ(next.size(), 1u);
            EXPECT_EQ(formatShortest(next[0]), c.midpoint);
        } else {
            EXPECT_TRUE(next.empty()) << next.front();
        }
    }
    EXPECT_NEAR(oneColumn(d, kBandColumns), 16.0 / 520.0, 1e-12);
}

TEST(RefinementFrequencies, WithoutRoomForAllTheLargestChangesGoFirst) {
    const Design d = band50();
    // SWR 1, 1.5, 3, 2, 2: changes of 0.5, 1.5 and 1 in the first three
    // intervals, none in the last.
    const std::vector<BandPoint> points = {point(14, 50), point(14.4, 75), point(14.8, 150), point(15.2, 100),
                                           point(15.6, 100)};
    struct Case {
        size_t room;
        std::vector<double> midpoints;
    };
    const Case cases[] = {
        {5, {14.2, 14.6, 15.0}},
        {3, {14.2, 14.6, 15.0}},
        {2, {14.6, 15.0}},
        {1, {14.6}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        const std::vector<double> next = refinementFrequencies(d, points, c.room, oneColumn(d, kBandColumns));
        ASSERT_EQ(next.size(), c.midpoints.size());
        for (size_t i = 0; i < next.size(); ++i) EXPECT_EQ(next[i], c.midpoints[i]);
    }
}

// Over real ground an interval inside the band is split only where the
// curves bend there as well as change fast; one at the band's ends by its
// change alone. Six points 0.4 MHz apart, SWR 1 unless said, front-to-back in dB.
TEST(RefinementFrequencies, OverRealGroundOnlyWhereTheCurvesBend) {
    const Design d = band50();
    struct Case {
        const char* what;
        std::vector<double> R, frontToBack;
        std::vector<double> free, realGround;
    };
    const std::vector<double> matched(6, 50.0), steady(6, 20.0);
    const Case cases[] = {
        {"front-to-back climbing 3.5 dB a step", matched, {16, 19.5, 23, 26.5, 30, 33.5},
         {14.2, 14.6, 15.0, 15.4, 15.8}, {14.2, 15.8}},
        {"a resonance: SWR 3 at 15.2 MHz", {50, 50, 50, 150, 50, 50}, steady, {15.0, 15.4}, {15.0, 15.4}},
        {"front-to-back turning to climb 5.7 dB a step: a bend of 1.9 steps", matched, {16, 16, 16, 21.7, 27.4, 33.1},
         {15.0, 15.4, 15.8}, {15.8}},
        {"front-to-back turning to climb 6.3 dB a step: a bend of 2.1 steps", matched,
         {16, 16, 16, 22.3, 28.6, 34.9}, {15.0, 15.4, 15.8}, {15.0, 15.8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BandPoint> points;
        for (size_t i = 0; i < 6; ++i) points.push_back(point(14 + 0.4 * double(i), c.R[i], 7, c.frontToBack[i]));
        for (const bool realGround : {false, true}) {
            const std::vector<double> next =
                refinementFrequencies(d, points, kMostFrequencies, oneColumn(d, kBandColumns), realGround);
            const std::vector<double>& expected = realGround ? c.realGround : c.free;
            ASSERT_EQ(next.size(), expected.size()) << (realGround ? "over real ground" : "free space");
            for (size_t i = 0; i < next.size(); ++i) EXPECT_EQ(formatShortest(next[i]), formatShortest(expected[i]));
        }
    }
}

// Points of two sweeps the same to the bit, frequency by frequency.
void expectSamePoints(const std::vector<BandPoint>& a, const std::vector<BandPoint>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(a[i].F);
        EXPECT_EQ(a[i].F, b[i].F);
        EXPECT_EQ(a[i].R, b[i].R);
        EXPECT_EQ(a[i].X, b[i].X);
        EXPECT_EQ(a[i].gain, b[i].gain);
        EXPECT_EQ(a[i].back, b[i].back);
    }
}

bool strictlyAscending(const std::vector<BandPoint>& points) {
    return std::adjacent_find(points.begin(), points.end(), [](const BandPoint& a, const BandPoint& b) {
               return !(a.F < b.F);
           }) == points.end();
}

// The worked array with its own 73-ohm feeder and with a 100-ohm one, swept
// together on three engines: each comes out as its sweep alone does, to the
// bit; the engines serve both designs at once, and what the watch sees
// adds up.
TEST(RefinedSweeps, TwoFeedersSweptTogetherGiveTheirSweepsAlone) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    EnvVar tmpdir("TMPDIR", tmp.string());
    const std::vector<Design> designs = {workedCalculated(73), workedCalculated(100)};
    auto always = [](const RefineProgress&) { return true; };
    const std::vector<BandAnalysis> alone0 = refinedSweeps({designs[0]}, 2, kBandColumns, always);
    const std::vector<BandAnalysis> alone1 = refinedSweeps({designs[1]}, 2, kBandColumns, always);

    struct Watched {
        RefineProgress last;
        size_t looks = 0, mostRunning = 0;
        bool consistent = true, bothAtOnce = false, refining = false;
    } w;
    const std::vector<BandAnalysis> together = refinedSweeps(designs, 3, kBandColumns, [&](const RefineProgress& p) {
        const RefineProgress& was = w.last;
        w.consistent = w.consistent && p.done <= p.total && p.done >= was.done && p.total >= was.total &&
                       p.designsDone >= was.designsDone && p.designAtWork >= was.designAtWork &&
                       p.designAtWork < 2 && p.total == 2 * size_t(kSweepFrequencies) + p.added &&
                       p.running >= 1 && p.running <= 3 && p.engines.running <= p.running &&
                       (p.engines.running == 0 || p.lowest <= p.highest);
        w.bothAtOnce = w.bothAtOnce || p.engines.running < p.running;
        w.refining = w.refining || p.refining;
        w.mostRunning = std::max(w.mostRunning, p.running);
        w.last = p;
        ++w.looks;
        return true;
    });
    ASSERT_EQ(alone0.size(), 1u);
    ASSERT_EQ(alone1.size(), 1u);
    ASSERT_EQ(together.size(), 2u);
    for (const BandAnalysis* band : {&alone0[0], &alone1[0], &together[0], &together[1]}) {
        ASSERT_EQ(band->end, AnalysisEnd::Done) << band->problem;
        EXPECT_GT(band->points.size(), size_t(kSweepFrequencies));  // both feeders have resonances to refine
        EXPECT_LE(band->points.size(), kMostFrequencies);
        EXPECT_TRUE(strictlyAscending(band->points));
    }
    {
        SCOPED_TRACE("73 ohms");
        expectSamePoints(together[0].points, alone0[0].points);
    }
    {
        SCOPED_TRACE("100 ohms");
        expectSamePoints(together[1].points, alone1[0].points);
    }
    // The feeders change the curves, so the midpoints differ.
    std::vector<double> f0, f1;
    for (const BandPoint& p : together[0].points) f0.push_back(p.F);
    for (const BandPoint& p : together[1].points) f1.push_back(p.F);
    EXPECT_NE(f0, f1);

    EXPECT_GT(w.looks, 0u);
    EXPECT_TRUE(w.consistent);
    EXPECT_TRUE(w.bothAtOnce);
    EXPECT_TRUE(w.refining);
    EXPECT_EQ(w.mostRunning, 3u);
    EXPECT_TRUE(isEmptyFolder(tmp));
}

// A band over ground with its free-space twin, on one pool of engines: the
// sweep over the ground comes first and has take-off angles, the twin is
// the free-space sweep; each is its sweep alone, to the bit, and the watch
// sees both.
TEST(RefinedSweeps, FreeSpaceTwinIsTheFreeSpaceSweepBesideTheOneOverGround) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    EnvVar tmpdir("TMPDIR", tmp.string());
    const Design d = workedCalculated(73);
    const Ground ground = perfectGround(feetToInches(50), false);
    auto always = [](const RefineProgress&) { return true; };
    size_t mostDesigns = 0;
    const BandWithTwin both =
        refinedSweepWithFreeSpaceTwin(d, ground, 3, kBandColumns, [&](const RefineProgress& p) {
            mostDesigns = std::max(mostDesigns, p.complete.size());
            return true;
        });
    const std::vector<BandAnalysis> overGround = refinedSweeps({d}, 2, kBandColumns, always, ground);
    const std::vector<BandAnalysis> freeSpace = refinedSweeps({d}, 2, kBandColumns, always);
    EXPECT_EQ(mostDesigns, 2u);
    for (const BandAnalysis* band : {&both.overGround, &both.freeSpace, &overGround.at(0), &freeSpace.at(0)})
        ASSERT_EQ(band->end, AnalysisEnd::Done) << band->problem;
    {
        SCOPED_TRACE("over ground");
        expectSamePoints(both.overGround.points, overGround[0].points);
        for (const BandPoint& p : both.overGround.points) EXPECT_TRUE(std::isfinite(p.takeOff)) << p.F;
    }
    {
        SCOPED_TRACE("free-space twin");
        expectSamePoints(both.freeSpace.points, freeSpace[0].points);
        for (const BandPoint& p : both.freeSpace.points) EXPECT_TRUE(std::isnan(p.takeOff)) << p.F;
    }
    EXPECT_TRUE(isEmptyFolder(tmp));
}

// The worked design (14 to 30 MHz, TAU 0.90, SIGMA 0.16, feeder 73 ohms, Zin
// 66 ohms): an even sweep of 41 frequencies every 0.4 MHz misses the
// feeder's resonance at about 20.55 MHz, where the SWR against Zin reaches
// about 5.05. The refined sweep finds it within 10 % and stays within its
// bound of frequencies, each counted as its engine starts; the engine
// processes take several frequencies each.
TEST(RefinedSweeps, WorkedDesignFindsTheResonanceNear20Point5MHz) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    const std::string engine = realEngine();
    ASSERT_FALSE(engine.empty()) << "nec2c is not on PATH";
    const fs::path runs = dir.path() / "runs", cards = dir.path() / "cards";
    const std::string counted = countRun(runs) + countFrequencies(cards) + "exec '" + engine + "' \"$@\"\n";
    EnvVar path("PATH", fakeEngine(dir, counted).string() + ":" + std::getenv("PATH"));
    EnvVar tmpdir("TMPDIR", tmp.string());
    const Design d = workedCalculated(73);

    const std::vector<BandAnalysis> sweeps =
        refinedSweeps({d}, engineSlots(), kBandColumns, [](const RefineProgress&) { return true; });
    ASSERT_EQ(sweeps.size(), 1u);
    const BandAnalysis& band = sweeps[0];
    ASSERT_EQ(band.end, AnalysisEnd::Done) << band.problem;
    const std::vector<BandPoint>& points = band.points;
    const size_t analysed = linesIn(cards);
    EXPECT_EQ(analysed, points.size());
    EXPECT_LE(analysed, kMostFrequencies);
    const size_t engineRuns = linesIn(runs);
    EXPECT_GE(engineRuns * kFrequenciesPerRun, analysed);
    EXPECT_LT(engineRuns * 2, analysed);

    EXPECT_TRUE(strictlyAscending(points));
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.front().F, 14.0f);
    EXPECT_EQ(points.back().F, 30.0f);
    const auto worst = std::max_element(points.begin(), points.end(), [&](const BandPoint& a, const BandPoint& b) {
        return standingWaveRatio(a.R, a.X, d.Zin) < standingWaveRatio(b.R, b.X, d.Zin);
    });
    const double worstSwr = standingWaveRatio(worst->R, worst->X, d.Zin);
    EXPECT_NEAR(worst->F, 20.55, 0.25);
    EXPECT_GE(worstSwr, 4.5);
    EXPECT_NEAR(worstSwr, 5.05, 0.505);
    EXPECT_TRUE(isEmptyFolder(tmp));

    // Each frequency the results file lists is written as the frequency
    // card the engine was given for it, character for character, the
    // midpoints included ("20.35", not "20.349998").
    std::vector<std::string> sent;
    {
        std::istringstream in(readFile(cards));
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string field;
            for (int i = 0; i < 6; ++i) fields >> field;  // FR 0 1 0 0 then the MHz
            sent.push_back(field);
        }
    }
    std::sort(sent.begin(), sent.end(), [](const std::string& a, const std::string& b) { return std::stod(a) < std::stod(b); });
    std::vector<std::string> written;
    {
        std::istringstream in(bandResultsCsv(d, points));
        std::string line;
        std::getline(in, line);  // the header
        while (std::getline(in, line)) written.push_back(line.substr(0, line.find(',')));
    }
    EXPECT_EQ(written, sent);
    EXPECT_NE(std::find(written.begin(), written.end(), "20.35"), written.end());
    // The marker shows the same text.
    for (const BandPoint& p : points) EXPECT_EQ(formatDefault(p.F), " " + formatShortest(p.F));
}

// The worked design over average ground with the boom at 50 ft: its refined
// sweep, which splits inside the band only where the curves bend, finds
// the band's worst SWR, lowest gain and lowest front-to-back at least as
// well as an even sweep every 0.1 MHz (161 frequencies), from fewer.
TEST(RefinedSweeps, OverGroundFindsTheExtremesOfAFinerEvenSweep) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    EnvVar tmpdir("TMPDIR", tmp.string());
    const Design d = workedCalculated(73);
    const Ground ground = presetGround(kDefaultGroundPreset, feetToInches(50), false);
    const std::vector<BandAnalysis> refined =
        refinedSweeps({d}, engineSlots(), kBandColumns, [](const RefineProgress&) { return true; }, {ground});
    ASSERT_EQ(refined.size(), 1u);
    ASSERT_EQ(refined[0].end, AnalysisEnd::Done) << refined[0].problem;
    const BandAnalysis even = runEngines(d, sweepFrequencies(d, 161), engineSlots(),
                                         [](const SweepProgress&) { return true; }, ground);
    ASSERT_EQ(even.end, AnalysisEnd::Done) << even.problem;
    ASSERT_EQ(even.points.size(), 161u);

    struct Extremes {
        double worstSwr = 0, lowestGain = INFINITY, lowestFrontToBack = INFINITY;
    };
    auto extremes = [&](const std::vector<BandPoint>& points) {
        Extremes e;
        for (const BandPoint& p : points) {
            EXPECT_TRUE(std::isfinite(p.takeOff)) << p.F;
            e.worstSwr = std::max(e.worstSwr, standingWaveRatio(p.R, p.X, d.Zin));
            e.lowestGain = std::min(e.lowestGain, p.gain);
            e.lowestFrontToBack = std::min(e.lowestFrontToBack, p.frontToBack());
        }
        return e;
    };
    const Extremes r = extremes(refined[0].points), e = extremes(even.points);
    EXPECT_LT(refined[0].points.size(), even.points.size());
    EXPECT_TRUE(strictlyAscending(refined[0].points));
    EXPECT_GE(r.worstSwr, e.worstSwr);
    EXPECT_LE(r.lowestGain, e.lowestGain);
    EXPECT_LE(r.lowestFrontToBack, e.lowestFrontToBack);
    // The feeder's resonance near 20.6 MHz is there: worse than SWR 3.
    EXPECT_GT(r.worstSwr, 3.0);
    EXPECT_TRUE(isEmptyFolder(tmp));
}

// A frequency of the analysis is the value at seven significant digits,
// rounded half away from zero, as the screens show the design's singles.
TEST(AnalysisFrequencies, SevenSignificantDigits) {
    struct Case {
        double mhz;
        const char* text;
    };
    const Case cases[] = {
        {14, "14"},
        {double(28.7f), "28.7"},                  // 28.700000762939453
        {double(20.35f), "20.35"},                // 20.350000381469727
        {(double(20.3f) + double(20.4f)) / 2, "20.35"},  // the midpoint of two singles
        {20.349998474121094, "20.35"},           // the single the midpoint used to be
        {28.703125, "28.70313"},                  // a tie, away from zero
        {0.0096756658, "0.009675666"},
        {479.75, "479.75"},
        {1234.56789, "1234.568"},
        {9.99999996, "10"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatShortest(analysisFrequency(c.mhz)), c.text) << c.mhz;
}

// The even sweep: 41 frequencies F1 to FH, each written as its decimal;
// a band too narrow for 41 distinct frequencies gives fewer, none twice.
TEST(AnalysisFrequencies, EvenSweepsRiseStrictlyInDecimalSteps) {
    struct Case {
        float F1, FH;
        size_t count;
        std::vector<std::string> first3;
        std::string last;
    };
    const Case cases[] = {
        {14, 30, 41, {"14", "14.4", "14.8"}, "30"},
        {7.1f, 7.3f, 41, {"7.1", "7.105", "7.11"}, "7.3"},
        {470, 860, 41, {"470", "479.75", "489.5"}, "860"},
        {3.5f, 10, 41, {"3.5", "3.6625", "3.825"}, "10"},
        {14, 14.00002f, 3, {"14", "14.00001", "14.00002"}, "14.00002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.F1);
        Design d;
        d.F1 = c.F1;
        d.FH = c.FH;
        const std::vector<double> f = sweepFrequencies(d, kSweepFrequencies);
        ASSERT_EQ(f.size(), c.count);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(formatShortest(f[i]), c.first3[i]);
        EXPECT_EQ(formatShortest(f.back()), c.last);
        for (size_t i = 1; i < f.size(); ++i) EXPECT_LT(f[i - 1], f[i]);
    }
}

// Midpoints are the decimals halfway, at seven digits; neighbours one step
// of the seventh digit apart have none (20.600005 is 20.60001 at seven
// digits, the neighbour itself).
TEST(RefinementFrequencies, MidpointsAreDecimalsAndNeverANeighbour) {
    Design d = band50();
    const std::vector<BandPoint> points = {point(20.3, 50), point(20.4, 500), point(20.55, 50),
                                           point(20.6, 500), point(20.60001, 50), point(20.60002, 500)};
    const std::vector<double> next = refinementFrequencies(d, points, kMostFrequencies, 0);
    std::vector<std::string> texts;
    for (const double f : next) texts.push_back(formatShortest(f));
    EXPECT_EQ(texts, (std::vector<std::string>{"20.35", "20.475", "20.575"}));
}

}  // namespace
}  // namespace torva::testing

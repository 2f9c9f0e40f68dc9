// The bands that matter: the amateur bands and typed ranges within a
// design's band, what another design makes of them, the frequencies a sweep
// starts from and where it refines, and the result files' in-band column.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/figures/bands.h"
#include "engine/figures/results_text.h"
#include "engine/processes/pool.h"
#include "engine/searches/feeder_sweep.h"
#include "engine/searches/optimise_search.h"
#include "model/units.h"
#include "support/designs.h"

namespace torva::testing {
namespace {

Design band(float F1, float FH) {
    Design d = workedCalculated(73);
    d.F1 = F1;
    d.FH = FH;
    return d;
}

std::vector<FrequencyRange> ranges(std::initializer_list<std::pair<double, double>> list) {
    std::vector<FrequencyRange> out;
    for (const auto& [low, high] : list) out.push_back({low, high});
    return out;
}

const std::vector<FrequencyRange> kFiveBands =
    ranges({{14, 14.35}, {18.068, 18.168}, {21, 21.45}, {24.89, 24.99}, {28, 29.7}});

TEST(Bands, AmateurBandsWithinTheDesignsBand) {
    BandsThatMatter b;
    EXPECT_EQ(amateurBands(band(14, 30), b), "");
    EXPECT_EQ(b.choice, BandChoice::Amateur);
    EXPECT_EQ(b.ranges, kFiveBands);
    EXPECT_EQ(bandsText(b), "14-14.35, 18.068-18.168, 21-21.45, 24.89-24.99, 28-29.7 MHz");

    // Clipped to the band: 14.2 cuts the 20 m band, 29 the 10 m band.
    EXPECT_EQ(amateurBands(band(14.2f, 29), b), "");
    EXPECT_EQ(b.ranges, ranges({{14.2, 14.35}, {18.068, 18.168}, {21, 21.45}, {24.89, 24.99}, {28, 29}}));

    // One amateur band covering the whole design band is the whole band.
    EXPECT_EQ(amateurBands(band(28.5f, 29.5f), b), "");
    EXPECT_TRUE(b.whole());
    EXPECT_EQ(b.choice, BandChoice::Amateur);

    // VHF and UHF: the ranges all three regions share.
    EXPECT_EQ(amateurBands(band(140, 450), b), "");
    EXPECT_EQ(b.ranges, ranges({{144, 146}, {430, 440}}));

    BandsThatMatter untouched;
    EXPECT_EQ(amateurBands(band(31, 49), untouched), "No amateur band lies within 31 to 49 MHz.");
    EXPECT_TRUE(untouched.whole());
    EXPECT_EQ(untouched.choice, BandChoice::Whole);
}

TEST(Bands, TypedRangesAreClippedJoinedOrRefusedInOneLine) {
    struct Case {
        const char* text;
        std::vector<FrequencyRange> ranges;
        const char* refusal;
    };
    const Case cases[] = {
        {"14-14.35,21-21.45", ranges({{14, 14.35}, {21, 21.45}}), ""},
        {" 21 - 21.45 , 14-14.35", ranges({{14, 14.35}, {21, 21.45}}), ""},
        {"13-14.5", ranges({{14, 14.5}}), ""},
        {"14-15,14.5-16,16-17", ranges({{14, 17}}), ""},
        {"28-31", ranges({{28, 30}}), ""},
        {"14-30", {}, ""},
        {"10-40", {}, ""},
        {"31-32", {}, "31-32 MHz lies outside the band, 14 to 30 MHz."},
        {"14-15,30-31", {}, "30-31 MHz lies outside the band, 14 to 30 MHz."},
        {"14.35-14", {}, "\"14.35-14\" is not a range: its lower end comes first."},
        {"14", {}, "\"14\" is not a range: type ranges in MHz as 14-14.35,21-21.45."},
        {"", {}, "\"\" is not a range: type ranges in MHz as 14-14.35,21-21.45."},
        {"14-15,", {}, "\"\" is not a range: type ranges in MHz as 14-14.35,21-21.45."},
        {"a-b", {}, "\"a-b\" is not a range: type ranges in MHz as 14-14.35,21-21.45."},
        {"-1-14", {}, "\"-1-14\" is not a range: type ranges in MHz as 14-14.35,21-21.45."},
        {"14-14.0000001", {}, "\"14-14.0000001\" is not a range: within the band its ends are one frequency to seven "
                              "digits."},
        {"29.99999999-31", {}, "\"29.99999999-31\" is not a range: within the band its ends are one frequency to "
                               "seven digits."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        BandsThatMatter b;
        b.ranges = ranges({{20, 21}});  // a refusal leaves them as they were
        const BandsThatMatter before = b;
        EXPECT_EQ(typedBands(band(14, 30), c.text, b), c.refusal);
        if (std::string(c.refusal).empty()) {
            EXPECT_EQ(b.ranges, c.ranges);
            EXPECT_EQ(b.choice, BandChoice::Typed);
        } else {
            EXPECT_EQ(b, before);
        }
    }
}

// Another design: the amateur bands are taken again within its band, typed
// ranges clipped to it, and the user is told what they are now.
TEST(Bands, AnotherDesignClipsThemAndTellsTheUser) {
    BandsThatMatter typed;
    ASSERT_EQ(typedBands(band(14, 30), "14-14.35,28-29.7", typed), "");
    BandsThatMatter b = typed;
    EXPECT_EQ(keepBandsFor(band(14, 30), b), "");
    EXPECT_EQ(keepBandsFor(band(20, 29), b), "The bands that matter, within 20 to 29 MHz, are now 28-29 MHz.");
    EXPECT_EQ(b.ranges, ranges({{28, 29}}));
    b = typed;
    EXPECT_EQ(keepBandsFor(band(3, 10), b), "None of the bands that matter lies within 3 to 10 MHz: the whole band "
                                            "matters now.");
    EXPECT_TRUE(b.whole());
    EXPECT_EQ(b.choice, BandChoice::Whole);

    BandsThatMatter amateur;
    ASSERT_EQ(amateurBands(band(14, 30), amateur), "");
    EXPECT_EQ(keepBandsFor(band(14, 30), amateur), "");
    EXPECT_EQ(keepBandsFor(band(7, 15), amateur),
              "The bands that matter, within 7 to 15 MHz, are now 7-7.2, 10.1-10.15, 14-14.35 MHz.");
    EXPECT_EQ(amateur.choice, BandChoice::Amateur);

    BandsThatMatter whole;
    EXPECT_EQ(keepBandsFor(band(3, 10), whole), "");
    EXPECT_TRUE(whole.whole());
}

// The first frequencies: for bands, each band's edges and at least every
// 0.025 MHz inside; the band picture adds the whole band's even frequencies
// between the bands; for the whole band, the even sweep as it always was.
TEST(Bands, FirstFrequenciesCoverEachBandsEdgesAndInside) {
    const Design d = band(14, 30);
    BandsThatMatter whole;
    EXPECT_EQ(bandGrid(d, whole, kSweepFrequencies), sweepFrequencies(d, kSweepFrequencies));
    EXPECT_EQ(bandPictureGrid(d, whole), sweepFrequencies(d, kSweepFrequencies));

    BandsThatMatter b;
    ASSERT_EQ(amateurBands(d, b), "");
    const std::vector<double> grid = bandGrid(d, b, kSweepFrequencies);
    ASSERT_TRUE(std::is_sorted(grid.begin(), grid.end()));
    EXPECT_EQ(std::adjacent_find(grid.begin(), grid.end()), grid.end());
    for (const double f : grid) EXPECT_TRUE(b.holds(f)) << f;
    for (const FrequencyRange& r : b.ranges) {
        EXPECT_NE(std::find(grid.begin(), grid.end(), r.low), grid.end()) << r.low;
        EXPECT_NE(std::find(grid.begin(), grid.end(), r.high), grid.end()) << r.high;
    }
    for (size_t i = 1; i < grid.size(); ++i) {
        if (b.oneBandHolds(grid[i - 1], grid[i])) {
            EXPECT_LE(grid[i] - grid[i - 1], kBandStep_MHz + 1e-9) << grid[i];
        }
    }
    // A cheaper look (the optimiser's screen) takes fewer, every edge still in.
    const std::vector<double> coarse = bandGrid(d, b, 21);
    EXPECT_LT(coarse.size(), grid.size());
    EXPECT_GE(coarse.size(), 2 * b.ranges.size());

    const std::vector<double> picture = bandPictureGrid(d, b);
    std::vector<double> between;
    for (const double f : picture)
        if (!b.holds(f)) between.push_back(f);
    EXPECT_EQ(picture.size(), grid.size() + between.size());
    const std::vector<double> even = sweepFrequencies(d, kSweepFrequencies);
    for (const double f : between) EXPECT_NE(std::find(even.begin(), even.end(), f), even.end()) << f;
    EXPECT_GT(mostFrequencies(b, picture.size(), kSweepFrequencies, kMostFrequencies), picture.size());
    EXPECT_EQ(mostFrequencies(whole, 41, kSweepFrequencies, kMostFrequencies), kMostFrequencies);
}

BandPoint point(double F, double gain) {
    BandPoint p;
    p.F = F;
    p.R = 73;
    p.X = 0;
    p.gain = gain;
    p.back = gain - 20;
    return p;
}

// A fast change inside a band is split; one between two bands, or between
// a band and a frequency outside, never is.
TEST(Bands, RefinementStaysInsideEachBand) {
    const Design d = band(14, 30);
    BandsThatMatter b;
    b.ranges = ranges({{14, 14.35}, {21, 21.45}});
    const std::vector<BandPoint> points = {point(14, 7), point(14.35, 9), point(17, 3), point(21, 8), point(21.45, 8)};
    const std::vector<Split> splits = splitsInBands(d, b, points, 0.001, false);
    ASSERT_EQ(splits.size(), 1u);
    EXPECT_DOUBLE_EQ(splits[0].midpoint, 14.175);
    // The whole band splits all three changes.
    EXPECT_EQ(splitsInBands(d, BandsThatMatter(), points, 0.001, false).size(), 3u);
    EXPECT_EQ(inBands(points, b).size(), 4u);
}

// The CSV says of each row whether it lies in a band that matters, and its
// balun is the best over those rows; the Touchstone file names the bands.
TEST(Bands, ResultFilesMarkTheRowsInBands) {
    const Design d = band(14, 30);
    BandsThatMatter b;
    b.ranges = ranges({{14, 14.35}});
    BandPoint outside = point(20, 7);
    outside.R = 300;  // over all three rows a 4:1 balun suits best; in the band 2:1 does
    const std::vector<BandPoint> points = {point(14, 7), point(14.35, 7), outside};
    const std::string csv = bandResultsCsv(d, points, Ground(), b);
    // The balun's ratio (2:1, best in the band), free space, in band or not.
    EXPECT_NE(csv.find("\r\n14,73,0,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",2,,,0,,,1\r\n14.35,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",2,,,0,,,1\r\n20,"), std::string::npos) << csv;
    EXPECT_EQ(csv.substr(csv.size() - 12), ",2,,,0,,,0\r\n") << csv;
    EXPECT_NE(bandResultsTouchstone(d, points, Ground(), b).find("\r\n! Bands that matter: 14-14.35 MHz\r\n"),
              std::string::npos);
    EXPECT_EQ(bandResultsTouchstone(d, points).find("Bands that matter"), std::string::npos);
    // The whole band: every row 1, as before.
    const std::string all = bandResultsCsv(d, points);
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 4);
    EXPECT_EQ(all.find(",0\r\n"), std::string::npos);
    EXPECT_EQ(all.substr(all.size() - 12), ",4,,,0,,,1\r\n") << all;
}

// The optimiser's bands: each band's upper edge raised by 1 %, clipped to
// the design's band and joined where a guard meets the next band; the
// whole band stays the whole band.
TEST(Bands, TheOptimiserMeasuresAGuardAboveEachBand) {
    const Design d = band(14, 30);
    BandsThatMatter b;
    ASSERT_EQ(amateurBands(d, b), "");
    const BandsThatMatter guarded = guardedBands(d, b);
    EXPECT_EQ(guarded.choice, BandChoice::Amateur);
    ASSERT_EQ(guarded.ranges.size(), 5u);
    const std::vector<FrequencyRange> expected =
        ranges({{14, 14.4935}, {18.068, 18.34968}, {21, 21.6645}, {24.89, 25.2399}, {28, 29.997}});
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(guarded.ranges[i].low, expected[i].low, 1e-5) << i;
        EXPECT_NEAR(guarded.ranges[i].high, expected[i].high, 1e-5) << i;
    }
    // The screen's frequencies: every edge, and about 21 spread over the
    // guarded bands, however narrow one is.
    const std::vector<double> screen = screenGrid(d, guarded, kScreenFrequencies);
    EXPECT_LE(screen.size(), size_t(kScreenFrequencies) + 2 * guarded.ranges.size());
    for (const FrequencyRange& r : guarded.ranges) {
        EXPECT_NE(std::find(screen.begin(), screen.end(), r.low), screen.end()) << r.low;
        EXPECT_NE(std::find(screen.begin(), screen.end(), r.high), screen.end()) << r.high;
    }
    for (const double f : screen) EXPECT_TRUE(guarded.holds(f)) << f;
    EXPECT_EQ(screenGrid(d, BandsThatMatter(), kScreenFrequencies), sweepFrequencies(d, kScreenFrequencies));

    EXPECT_TRUE(guarded.holds(21.6));    // a resonance 0.15 MHz above 15 m counts
    EXPECT_FALSE(guarded.holds(21.7));
    EXPECT_FALSE(guarded.holds(16.1));   // one between the bands does not,
    EXPECT_FALSE(guarded.holds(20.95));  // nor one just below a band

    // A guard that meets the next band joins it; clipped at FH; covering
    // all of it is the whole band.
    ASSERT_EQ(typedBands(d, "20-21,21.2-29.9", b), "");
    EXPECT_EQ(guardedBands(d, b).ranges, ranges({{20, 30}}));
    ASSERT_EQ(typedBands(d, "14-21,21.2-29.9", b), "");
    EXPECT_TRUE(guardedBands(d, b).whole());
    EXPECT_TRUE(guardedBands(d, BandsThatMatter()).whole());
}

// The optimiser in the engine measures its designs over the guarded bands:
// every frequency of a refined design lies in them, the guards above each
// band are analysed too, and inside them the even steps are at most 0.025
// MHz apart.
TEST(Bands, TheOptimiserAnalysesTheGuardsInTheEngine) {
    const Design d = workedCalculated(73);
    BandsThatMatter b;
    ASSERT_EQ(typedBands(d, "14-14.35,21-21.45", b), "");
    const BandsThatMatter guarded = guardedBands(d, b);
    OptimiseLimits limits;
    limits.longestBoom = feetToInches(12);
    limits.mostElements = 6;
    const Optimisation o = optimiseOver(d, limits, Ground(), b, 2, kBandPictureColumns,
                                        [](const OptimiseProgress&) { return true; });
    ASSERT_EQ(o.end, AnalysisEnd::Done) << o.problem;
    ASSERT_FALSE(o.best.empty());
    const OptimiseCandidate& chosen = o.best.front();
    ASSERT_TRUE(chosen.refined);
    std::vector<double> analysed;
    for (const BandPoint& p : chosen.points) analysed.push_back(p.F);
    for (const double f : analysed) EXPECT_TRUE(guarded.holds(f)) << f;
    EXPECT_TRUE(std::any_of(analysed.begin(), analysed.end(), [](double f) { return f > 14.35 && f < 14.5; }));
    EXPECT_TRUE(std::any_of(analysed.begin(), analysed.end(), [](double f) { return f > 21.45 && f < 21.67; }));
    for (size_t i = 1; i < analysed.size(); ++i) {
        if (!guarded.oneBandHolds(analysed[i - 1], analysed[i])) continue;
        EXPECT_LE(analysed[i] - analysed[i - 1], 0.025 + 1e-6) << analysed[i];
    }
}

// The shared sweep of the tuning and the optimiser analyses only inside the
// bands: each band's edges, at least every 0.025 MHz, refined inside them.
TEST(Bands, SharedSweepAnalysesOnlyInsideTheBands) {
    const Design d = workedCalculated(73);
    BandsThatMatter b;
    ASSERT_EQ(typedBands(d, "20-21.45,28-29.7", b), "");
    FeederSweep sweep(d, Ground(), b);
    std::string problem;
    ASSERT_EQ(sweep.refine({73.0f}, 2, kBandPictureColumns, [](const RefineProgress&) { return true; }, problem),
              AnalysisEnd::Done)
        << problem;
    std::vector<double> analysed;
    for (const ArrayResponse& r : sweep.responses()) analysed.push_back(r.F);
    for (const double f : analysed) EXPECT_TRUE(b.holds(f)) << f;
    for (const double f : bandGrid(d, b, kSweepFrequencies))
        EXPECT_NE(std::find(analysed.begin(), analysed.end(), f), analysed.end()) << f;
    EXPECT_GT(analysed.size(), bandGrid(d, b, kSweepFrequencies).size());  // the 20.5 MHz resonance refined
}

}  // namespace
}  // namespace torva::testing

// The scan of the boom's height: the heights it covers and the steps near
// the best, the frequencies each height is analysed at, how it ends when
// stopped, failed or unsolved (a stand-in sweep), its CSV, and its figures
// in nec2c against an independently written model over the same ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/figures/bands.h"
#include "engine/figures/results_text.h"
#include "engine/nec/ground.h"
#include "engine/searches/height_scan.h"
#include "model/units.h"
#include "support/designs.h"
#include "support/hand_model.h"
#include "support/temp_dir.h"

namespace torva::testing {
namespace {

double wavelengthInches(double mhz) { return 299.792458 / mhz * double(kInchesPerMetre); }

BandsThatMatter amateur(const Design& d) {
    BandsThatMatter bands;
    EXPECT_EQ(amateurBands(d, bands), "");
    return bands;
}

// The default heights: a quarter wavelength at F1 up to two, unless an
// element would come nearer the ground than a finest step (vertical
// elements of the worked design: half the rear element is more than a
// quarter wavelength).
TEST(HeightScan, DefaultRangeAndSteps) {
    const Design d = workedCalculated(73);
    EXPECT_NEAR(coarseHeightStep(d), wavelengthInches(30) / 10, 1e-9);
    EXPECT_NEAR(finestHeightStep(d), wavelengthInches(30) / 40, 1e-9);
    const HeightRange horizontal = defaultHeightRange(d, false);
    EXPECT_NEAR(horizontal.from_in, wavelengthInches(14) / 4, 1e-6);
    EXPECT_NEAR(horizontal.to_in, 2 * wavelengthInches(14), 1e-6);
    const HeightRange vertical = defaultHeightRange(d, true);
    ASSERT_GT(lowestBoomHeight(d, true), wavelengthInches(14) / 4);
    EXPECT_NEAR(vertical.from_in, lowestBoomHeight(d, true) + finestHeightStep(d), 1e-6);
    EXPECT_NEAR(vertical.to_in, horizontal.to_in, 1e-6);
    // Every height of the default ranges is one the ground takes.
    for (const bool upright : {false, true}) {
        const HeightRange r = defaultHeightRange(d, upright);
        EXPECT_EQ(heightRangeRefusal(d, presetGround(kDefaultGroundPreset, 0, upright), r.from_in, r.to_in), "");
    }
    // Ranges refused: upside down, an element on the ground.
    const Ground average = presetGround(kDefaultGroundPreset, 0, false);
    EXPECT_EQ(heightRangeRefusal(d, average, 400, 300), "The lowest height of the scan must be below its highest.");
    const std::string onTheGround = heightRangeRefusal(d, presetGround(kDefaultGroundPreset, 0, true), 100, 600);
    EXPECT_TRUE(onTheGround.starts_with("At ")) << onTheGround;
    EXPECT_NE(onTheGround.find(" an element touches the ground"), std::string::npos) << onTheGround;
}

// Each height is analysed at each band's edges and centre and at most
// 0.1 MHz apart inside it, nothing between the bands; the whole band at its
// even frequencies and its centre.
TEST(HeightScan, FrequenciesCoverEachBand) {
    const Design d = workedCalculated(73);
    const BandsThatMatter bands = amateur(d);
    const std::vector<double> f = heightScanFrequencies(d, bands);
    ASSERT_TRUE(std::is_sorted(f.begin(), f.end()));
    EXPECT_EQ(std::adjacent_find(f.begin(), f.end()), f.end());
    const std::vector<double> centres = bandCentres(d, bands);
    ASSERT_EQ(centres, (std::vector<double>{14.175, 18.118, 21.225, 24.94, 28.85}));
    for (const double centre : centres) EXPECT_NE(std::find(f.begin(), f.end(), centre), f.end()) << centre;
    for (const FrequencyRange& r : bands.ranges) {
        EXPECT_NE(std::find(f.begin(), f.end(), r.low), f.end()) << r.low;
        EXPECT_NE(std::find(f.begin(), f.end(), r.high), f.end()) << r.high;
    }
    for (const double mhz : f) EXPECT_TRUE(bands.holds(mhz)) << mhz;
    for (size_t i = 1; i < f.size(); ++i)
        if (bands.oneBandHolds(f[i - 1], f[i])) {
            EXPECT_LE(f[i] - f[i - 1], 0.1 + 1e-9) << f[i];
        }

    const std::vector<double> whole = heightScanFrequencies(d, BandsThatMatter());
    EXPECT_EQ(whole.front(), 14);
    EXPECT_EQ(whole.back(), 30);
    EXPECT_EQ(bandCentres(d, BandsThatMatter()), std::vector<double>{22});
    EXPECT_NE(std::find(whole.begin(), whole.end(), 22.0), whole.end());
    EXPECT_LE(whole.size(), size_t(kHeightScanEvenFrequencies) + 1);
}

// A stand-in for the engine: at each height and frequency a gain at the
// take-off angle that rises to a peak at `peak_in` and a take-off angle that
// falls with the height, every point solved unless the height is one of
// `unsolvedAt`.
struct StandInSweep {
    double peak_in = 0;
    std::vector<float> unsolvedAt;
    bool noneSolved = false;
    size_t calls = 0;
    std::vector<std::vector<float>> rounds;  // the heights asked for, call by call
    AnalysisEnd endAt2 = AnalysisEnd::Done;  // how the second call ends

    std::vector<BandAnalysis> operator()(const Design&, const std::vector<Ground>& grounds,
                                         const std::vector<double>& frequencies, unsigned, const GroundsWatch& watch) {
        ++calls;
        rounds.emplace_back();
        std::vector<BandAnalysis> out(grounds.size());
        for (size_t i = 0; i < grounds.size(); ++i) {
            const double h = grounds[i].height_in;
            rounds.back().push_back(grounds[i].height_in);
            if (calls == 2 && endAt2 != AnalysisEnd::Done && i > 0) {
                out[i].end = endAt2;
                out[i].problem = endAt2 == AnalysisEnd::Failed ? "nec2c failed at 14 MHz (exit status 3): boom" : "";
                continue;
            }
            const bool unsolved = noneSolved || std::find(unsolvedAt.begin(), unsolvedAt.end(), grounds[i].height_in) != unsolvedAt.end();
            for (const double f : frequencies) {
                BandPoint p;
                p.F = f;
                p.R = unsolved ? -3 : 50;
                p.X = 0;
                // Weakest at the band's top; the peak a smooth hill.
                p.gain = 12 - 0.05 * (f - 14) - std::pow((h - peak_in) / 400.0, 2);
                p.back = p.gain - 20;
                p.takeOff = 5000 / h + f / 10;
                out[i].points.push_back(p);
            }
            if (!watch(i + 1, grounds.size())) {
                for (size_t k = i + 1; k < grounds.size(); ++k) out[k].end = AnalysisEnd::Stopped;
                break;
            }
        }
        return out;
    }
};

HeightScan scanWith(StandInSweep& stand, const Design& d, const HeightRange& range, const BandsThatMatter& bands,
                    const HeightScanWatch& watch = [](const HeightScanProgress&) { return true; }) {
    return scanHeights(d, presetGround(kDefaultGroundPreset, 0, false), bands, range, 2, watch,
                       [&stand](const Design& a, const std::vector<Ground>& g, const std::vector<double>& f, unsigned e,
                                const GroundsWatch& w) { return stand(a, g, f, e, w); });
}

// The first round covers the range in steps of at most a tenth of a
// wavelength at FH, both ends included; the rounds after it halve the steps
// around the best until they are at most a fortieth: the best found lies
// within a finest step of the true peak, and the heights beside it are no
// more than a twentieth of a wavelength away. The figures of each height
// are its points' over the bands; the progress only grows.
TEST(HeightScan, RefinesAroundTheBestHeight) {
    const Design d = workedCalculated(73);
    const BandsThatMatter bands = amateur(d);
    const HeightRange range = defaultHeightRange(d, false);
    StandInSweep stand;
    stand.peak_in = range.from_in + 0.6180339887 * (range.to_in - range.from_in);  // on no grid
    double share = 0;
    const HeightScan scan = scanWith(stand, d, range, bands, [&](const HeightScanProgress& p) {
        EXPECT_GE(p.share, share);
        EXPECT_LE(p.share, 1.0);
        share = p.share;
        return true;
    });
    ASSERT_EQ(scan.end, AnalysisEnd::Done) << scan.problem;
    ASSERT_GE(stand.rounds.size(), 3u);
    const std::vector<float>& first = stand.rounds.front();
    EXPECT_EQ(first.front(), float(range.from_in));
    EXPECT_EQ(first.back(), float(range.to_in));
    for (size_t i = 1; i < first.size(); ++i) EXPECT_LE(first[i] - first[i - 1], coarseHeightStep(d) * (1 + 1e-6));

    ASSERT_LT(scan.best, scan.heights.size());
    const HeightPoint& best = scan.heights[scan.best];
    EXPECT_LE(std::abs(best.height_in - stand.peak_in), finestHeightStep(d) / 2 * (1 + 1e-6)) << best.height_in;
    ASSERT_GT(scan.best, 0u);
    ASSERT_LT(scan.best + 1, scan.heights.size());
    for (const size_t beside : {scan.best - 1, scan.best + 1})
        EXPECT_LE(std::abs(scan.heights[beside].height_in - best.height_in), wavelengthInches(30) / 20);
    for (size_t i = 1; i < scan.heights.size(); ++i) EXPECT_LT(scan.heights[i - 1].height_in, scan.heights[i].height_in);
    EXPECT_GT(share, 0.5);

    // The lowest gain is the top of the highest band; the take-off angle at
    // each band's centre.
    const double h = best.height_in;
    EXPECT_NEAR(best.lowestGain, 12 - 0.05 * (29.7 - 14) - std::pow((h - stand.peak_in) / 400.0, 2), 1e-9);
    ASSERT_EQ(best.takeOff.size(), 5u);
    for (size_t b = 0; b < 5; ++b) EXPECT_NEAR(best.takeOff[b], 5000 / h + scan.centres[b] / 10, 1e-9);
    ASSERT_EQ(best.bandLowest.size(), 5u);
    EXPECT_NEAR(best.bandLowest[0], 12 - 0.05 * (14.35 - 14) - std::pow((h - stand.peak_in) / 400.0, 2), 1e-9);
    EXPECT_EQ(scan.frequencies, heightScanFrequencies(d, bands).size());
    EXPECT_EQ(scan.engineSolutions, scan.heights.size() * scan.frequencies);
}

// A height with a frequency the engine could not solve has no figure, is
// never the best and leaves its CSV cells empty; a scan where no height
// was solved fails. Stopped, the heights finished are kept; an engine's
// failure ends the scan with its problem and the heights before.
TEST(HeightScan, UnsolvedStoppedAndFailed) {
    const Design d = workedCalculated(73);
    const BandsThatMatter bands = amateur(d);
    const HeightRange range{300, 700};
    {
        StandInSweep stand;
        stand.peak_in = 500;
        stand.unsolvedAt = {500};
        const HeightScan scan = scanWith(stand, d, range, bands);
        ASSERT_EQ(scan.end, AnalysisEnd::Done);
        const auto at500 = std::find_if(scan.heights.begin(), scan.heights.end(),
                                        [](const HeightPoint& h) { return h.height_in == 500; });
        ASSERT_NE(at500, scan.heights.end());
        EXPECT_FALSE(at500->solved());
        EXPECT_TRUE(std::isnan(at500->lowestGain));
        ASSERT_LT(scan.best, scan.heights.size());
        EXPECT_NE(scan.heights[scan.best].height_in, 500.0f);
        const std::string csv = heightScanCsv(scan);
        const std::string emptyRow = "12.700,,14,14.35,14.175,,,0\r\n";
        EXPECT_NE(csv.find(emptyRow), std::string::npos) << csv;
        EXPECT_EQ(csv.substr(0, csv.find('\n') + 1),
                  "Height m,Lowest gain dBi,Band from MHz,Band to MHz,Band centre MHz,Lowest gain in band dBi,"
                  "Take-off angle degrees,Best height\r\n");
        // One row a band at each height, the best height's rows marked.
        EXPECT_EQ(size_t(std::count(csv.begin(), csv.end(), '\n')), 1 + 5 * scan.heights.size());
    }
    {
        StandInSweep stand;
        stand.peak_in = 500;
        stand.noneSolved = true;
        const HeightScan scan = scanWith(stand, d, range, bands);
        EXPECT_EQ(scan.end, AnalysisEnd::Failed);
        EXPECT_EQ(scan.problem, "nec2c could not solve the array at any height of the scan.");
    }
    for (const AnalysisEnd end : {AnalysisEnd::Stopped, AnalysisEnd::Failed}) {
        StandInSweep stand;
        stand.peak_in = 520;
        stand.endAt2 = end;
        const HeightScan scan = scanWith(stand, d, range, bands);
        EXPECT_EQ(scan.end, end);
        EXPECT_EQ(stand.calls, 2u);
        // The first round and the first height of the second.
        EXPECT_EQ(scan.heights.size(), stand.rounds[0].size() + 1);
        if (end == AnalysisEnd::Failed) {
            EXPECT_EQ(scan.problem, "nec2c failed at 14 MHz (exit status 3): boom");
        }
    }
    {
        // Escape at the first report: the height finished before is kept.
        StandInSweep stand;
        stand.peak_in = 500;
        const HeightScan scan = scanWith(stand, d, range, bands, [](const HeightScanProgress&) { return false; });
        EXPECT_EQ(scan.end, AnalysisEnd::Stopped);
        EXPECT_EQ(scan.heights.size(), 1u);
        EXPECT_EQ(stand.calls, 1u);
    }
}

// In nec2c over average ground: the best height of a short scan, its lowest
// gain at the take-off angle over the scan's frequencies within 0.3 dB and
// its take-off angle at each band's centre within 1 degree of an
// independently written model of the array at that height.
TEST(HeightScan, BestHeightAgreesWithTheHandWrittenModel) {
    TempDir dir;
    const Design d = workedCalculated(73);
    BandsThatMatter bands;
    ASSERT_EQ(typedBands(d, "14-14.35,21-21.45", bands), "");
    const Ground average = presetGround(kDefaultGroundPreset, metresToInches(12), false);
    const HeightRange range{metresToInches(12), metresToInches(14)};
    const HeightScan scan = scanHeights(d, average, bands, range, 2, [](const HeightScanProgress&) { return true; });
    ASSERT_EQ(scan.end, AnalysisEnd::Done) << scan.problem;
    ASSERT_LT(scan.best, scan.heights.size());
    const HeightPoint& best = scan.heights[scan.best];
    HandGround hand;
    hand.height_m = inchesToMetres(best.height_in);
    double lowest = INFINITY;
    for (const double f : heightScanFrequencies(d, bands)) {
        const HandGroundPoint p = handPointOverGround(d, d.ZCHAR, hand, f);
        lowest = std::min(lowest, p.gain);
        for (size_t b = 0; b < scan.centres.size(); ++b)
            if (scan.centres[b] == f) {
                EXPECT_LE(std::abs(best.takeOff[b] - p.takeOff), 1.0)
                    << f << ": " << best.takeOff[b] << " against " << p.takeOff;
            }
    }
    EXPECT_LE(std::abs(best.lowestGain - lowest), 0.3) << best.lowestGain << " against " << lowest;
}

}  // namespace
}  // namespace torva::testing

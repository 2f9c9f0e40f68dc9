// Feeders sharing the engine's solution of the array: the array's response
// read from the engine's output, the feeder solved from it, and the
// results against the engine's own runs of the array with each feeder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "engine/nec/deck.h"
#include "engine/nec/ground.h"
#include "engine/searches/feeder_sweep.h"
#include "engine/processes/jobs.h"
#include "engine/nec/output.h"
#include "engine/processes/pool.h"
#include "engine/processes/refine.h"
#include "engine/nec/response.h"
#include "engine/searches/tune.h"
#include "model/feeder.h"
#include "support/designs.h"
#include "support/engine_fixtures.h"

namespace torva::testing {
namespace {

// The engine prints impedances to five significant digits and gains to
// hundredths of a dB. The feeder solved from the array's response is built
// from currents and fields printed to five digits, so it may differ from
// the engine's own figure by a few units of that fifth digit (the feeder's
// resonances amplify them) and by a hundredth of a dB. Straight behind an
// array of a high front-to-back the fields of the elements all but cancel,
// and the printed digits of each (a hundredth of a degree of phase) count
// for more: beyond 30 dB of front-to-back the gain behind may differ by a
// few hundredths of a dB.
constexpr double kImpedanceDigits = 1.5e-4;  // relative to |Z|
constexpr double kGainDigits = 0.011;        // dB
constexpr double kDeepRearGainDigits = 0.03; // dB, behind an array of over 30 dB front-to-back

void expectSamePoint(const BandPoint& shared, const BandPoint& alone) {
    SCOPED_TRACE(alone.F);
    EXPECT_EQ(shared.F, alone.F);
    const double z = std::hypot(alone.R, alone.X);
    EXPECT_NEAR(shared.R, alone.R, kImpedanceDigits * z);
    EXPECT_NEAR(shared.X, alone.X, kImpedanceDigits * z);
    EXPECT_NEAR(shared.gain, alone.gain, kGainDigits);
    EXPECT_NEAR(shared.back, alone.back, alone.frontToBack() > 30 ? kDeepRearGainDigits : kGainDigits);
}

BandAnalysis alone(const Design& array, float zchar, const std::vector<double>& frequencies) {
    return runEngines(withFeeder(array, zchar), frequencies, engineSlots(), [](const SweepProgress&) { return true; });
}

// The worked design with 73, 181 and 600 ohm feeders at its feeder's
// resonances (16.15, 20.55 and 24.8 MHz) and at the band's ends: every
// figure as the engine gives it for that feeder alone.
TEST(SharedFeeders, EachFeederAsTheEngineGivesItAlone) {
    ASSERT_FALSE(realEngine().empty()) << "nec2c is not on PATH";
    const Design worked = workedCalculated(73);
    const std::vector<double> frequencies = {14, 16.15, 20.55, 24.8, 30};
    const EngineRun run = runEngineOnce(responseModel(worked, modelSegments(worked), frequencies), 14, [] { return true; });
    ASSERT_EQ(run.end, AnalysisEnd::Done) << run.problem;
    const std::vector<ArrayResponse> responses = readArrayResponses(run.output, size_t(worked.N), frequencies);
    ASSERT_EQ(responses.size(), frequencies.size());
    for (const float zchar : {73.0f, 181.0f, 600.0f}) {
        SCOPED_TRACE(zchar);
        const BandAnalysis band = alone(worked, zchar, frequencies);
        ASSERT_EQ(band.end, AnalysisEnd::Done) << band.problem;
        for (size_t i = 0; i < frequencies.size(); ++i)
            expectSamePoint(feederPoint(responses[i], feederLines(worked), zchar), band.points[i]);
    }
}

// Over ground the same holds at the take-off angle: the worked design 10 m
// over average ground and over perfect ground, each feeder as the engine's
// own model of the array with it gives the input impedance, the take-off
// angle and the gains there. The take-off angle is read at whole degrees:
// where two elevations are within the engine's printed hundredth of a dB,
// the two may name neighbouring degrees.
TEST(SharedFeeders, OverGroundEachFeederAsTheEngineGivesItAlone) {
    ASSERT_FALSE(realEngine().empty()) << "nec2c is not on PATH";
    const Design worked = workedCalculated(73);
    const std::vector<double> frequencies = {14, 20.55, 24.8};
    const float tenMetres = float(10.0 / 0.0254);
    for (const Ground& ground : {presetGround(kDefaultGroundPreset, tenMetres, false), perfectGround(tenMetres, false)}) {
        SCOPED_TRACE(int(ground.kind));
        const std::vector<int> segments = modelSegments(worked);
        const EngineRun run = runEngineOnce(responseModel(worked, segments, frequencies, ground), 14, [] { return true; });
        ASSERT_EQ(run.end, AnalysisEnd::Done) << run.problem;
        const std::vector<ArrayResponse> responses = readArrayResponses(run.output, size_t(worked.N), frequencies, ground);
        ASSERT_EQ(responses.size(), frequencies.size());
        for (const float zchar : {73.0f, 181.0f, 600.0f}) {
            SCOPED_TRACE(zchar);
            const EngineRun alone = runEngineOnce(analysisModel(withFeeder(worked, zchar), segments, frequencies, ground),
                                                  14, [] { return true; });
            ASSERT_EQ(alone.end, AnalysisEnd::Done) << alone.problem;
            const std::vector<BandPoint> engine = readEngineOutputs(alone.output, int(worked.N), frequencies, true);
            ASSERT_EQ(engine.size(), frequencies.size());
            for (size_t i = 0; i < frequencies.size(); ++i) {
                const BandPoint shared = feederPoint(responses[i], feederLines(worked), zchar);
                SCOPED_TRACE(frequencies[i]);
                const double z = std::hypot(engine[i].R, engine[i].X);
                EXPECT_NEAR(shared.R, engine[i].R, kImpedanceDigits * z);
                EXPECT_NEAR(shared.X, engine[i].X, kImpedanceDigits * z);
                EXPECT_NEAR(shared.takeOff, engine[i].takeOff, 1.0);
                if (shared.takeOff == engine[i].takeOff) {
                    EXPECT_NEAR(shared.gain, engine[i].gain, kGainDigits);
                    EXPECT_NEAR(shared.back, engine[i].back, kDeepRearGainDigits);
                } else {
                    EXPECT_NEAR(shared.gain, engine[i].gain, 0.02);
                }
            }
        }
    }
}

// Over the reflection-coefficient ground, which screens the optimiser's
// designs, the plane is read every 2 degrees: 46 elevations from straight
// up to the horizon, and each feeder's take-off angle and gain there are
// those of the engine's own model of the array with it (read every
// degree) to within the step and a tenth of a dB.
TEST(SharedFeeders, OverTheScreeningGroundThePlaneIsReadEveryTwoDegrees) {
    ASSERT_FALSE(realEngine().empty()) << "nec2c is not on PATH";
    const Design worked = workedCalculated(73);
    const std::vector<double> frequencies = {14, 24.8};
    const Ground screening = screeningGround(presetGround(kDefaultGroundPreset, float(10.0 / 0.0254), false));
    ASSERT_TRUE(screening.reflectionCoefficient);
    EXPECT_EQ(responseElevations(screening), 46u);
    EXPECT_EQ(responseElevations(presetGround(kDefaultGroundPreset, float(10.0 / 0.0254), false)), 91u);
    EXPECT_EQ(responseElevations(Ground()), 0u);
    const std::vector<int> segments = modelSegments(worked);
    const EngineRun run = runEngineOnce(responseModel(worked, segments, frequencies, screening), 14, [] { return true; });
    ASSERT_EQ(run.end, AnalysisEnd::Done) << run.problem;
    const std::vector<ArrayResponse> responses = readArrayResponses(run.output, size_t(worked.N), frequencies, screening);
    ASSERT_EQ(responses.size(), frequencies.size());
    ASSERT_EQ(responses[0].elevations.size(), 46u);
    EXPECT_EQ(responses[0].elevations.front(), 90.0);
    EXPECT_EQ(responses[0].elevations[1], 88.0);
    EXPECT_EQ(responses[0].elevations.back(), 0.0);
    for (const float zchar : {73.0f, 181.0f}) {
        SCOPED_TRACE(zchar);
        const EngineRun alone = runEngineOnce(analysisModel(withFeeder(worked, zchar), segments, frequencies, screening),
                                              14, [] { return true; });
        ASSERT_EQ(alone.end, AnalysisEnd::Done) << alone.problem;
        const std::vector<BandPoint> engine = readEngineOutputs(alone.output, int(worked.N), frequencies, true);
        ASSERT_EQ(engine.size(), frequencies.size());
        for (size_t i = 0; i < frequencies.size(); ++i) {
            SCOPED_TRACE(frequencies[i]);
            const BandPoint shared = feederPoint(responses[i], feederLines(worked), zchar);
            EXPECT_NEAR(shared.takeOff, engine[i].takeOff, 2.0);
            EXPECT_LE(shared.gain, engine[i].gain + kGainDigits);
            EXPECT_GE(shared.gain, engine[i].gain - 0.1);
        }
    }
}

// The refined sweep the feeders share: its frequencies include those the
// refined sweep of each feeder alone would analyse at first (the band's
// even frequencies), its midpoints follow the fast changes of every
// feeder, and each feeder's points there are the engine's own. A later
// refinement for another feeder goes on from the frequencies analysed.
TEST(SharedFeeders, OneRefinedSweepServesEveryFeeder) {
    ASSERT_FALSE(realEngine().empty()) << "nec2c is not on PATH";
    TempDir dir;
    const std::filesystem::path tmp = freshTmpdir(dir);
    EnvVar tmpdir("TMPDIR", tmp.string());
    const Design worked = workedCalculated(73);
    FeederSweep sweep(worked);
    std::string problem;
    size_t looks = 0;
    ASSERT_EQ(sweep.refine({73, 181, 600}, engineSlots(), kBandPictureColumns,
                           [&](const RefineProgress& p) {
                               ++looks;
                               EXPECT_LE(p.done, p.total);
                               return true;
                           },
                           problem),
              AnalysisEnd::Done)
        << problem;
    EXPECT_GT(looks, 0u);
    EXPECT_TRUE(isEmptyFolder(tmp));
    std::vector<double> frequencies;
    for (const ArrayResponse& r : sweep.responses()) frequencies.push_back(r.F);
    ASSERT_TRUE(std::is_sorted(frequencies.begin(), frequencies.end()));
    EXPECT_TRUE(std::adjacent_find(frequencies.begin(), frequencies.end()) == frequencies.end());
    ASSERT_GT(frequencies.size(), size_t(kSweepFrequencies));
    ASSERT_LE(frequencies.size(), kMostFrequencies);
    for (const double f : sweepFrequencies(worked, kSweepFrequencies))
        EXPECT_TRUE(std::binary_search(frequencies.begin(), frequencies.end(), f)) << f;

    for (const float zchar : {73.0f, 181.0f, 600.0f}) {
        SCOPED_TRACE(zchar);
        const std::vector<BandPoint> shared = sweep.points(zchar);
        const BandAnalysis band = alone(worked, zchar, frequencies);
        ASSERT_EQ(band.end, AnalysisEnd::Done) << band.problem;
        ASSERT_EQ(shared.size(), band.points.size());
        for (size_t i = 0; i < shared.size(); ++i) expectSamePoint(shared[i], band.points[i]);
        // Refined as far as the band picture would refine it: no interval
        // left whose change qualifies, unless the sweep is full.
        if (frequencies.size() < kMostFrequencies) {
            EXPECT_TRUE(refinementFrequencies(withFeeder(worked, zchar), shared, kMostFrequencies,
                                              oneColumn(worked, kBandPictureColumns))
                            .empty());
        }
    }

    // Another feeder later: the frequencies analysed stay, more may join.
    const size_t before = frequencies.size();
    ASSERT_NE(sweep.refine({125}, engineSlots(), kBandPictureColumns, [](const RefineProgress&) { return true; },
                           problem),
              AnalysisEnd::Failed)
        << problem;
    EXPECT_GE(sweep.responses().size(), before);
    EXPECT_EQ(sweep.points(125).size(), sweep.responses().size());
}

// The engine's output of the array's response, written here for a
// two-element array at one frequency: each element driven in turn, the
// currents at both centres, the field ahead and behind.
std::string responseOutput(const char* secondSourceVolts) {
    std::string out = "                       --------- FREQUENCY --------\n";
    const char* currents[2][2] = {{"1.0000E-02  2.0000E-03", "-3.0000E-03  4.0000E-04"},
                                  {"-3.0000E-03  4.0000E-04", "8.0000E-03 -1.0000E-03"}};
    for (int driven = 0; driven < 2; ++driven) {
        out += "                        --------- ANTENNA INPUT PARAMETERS ---------\n"
               "  TAG   SEG       VOLTAGE (VOLTS)         CURRENT (AMPS)\n";
        for (int k = 0; k < 2; ++k) {
            const char* volts = k == driven ? "1.0000E+00  0.0000E+00" : secondSourceVolts;
            out += "    " + std::to_string(k + 1) + "     3  " + volts + "  " + currents[k][driven] +
                   "  1.0E+02  1.0E+01  1.0E-02  1.0E-03  1.0E-03\n";
        }
        out += "                             ---------- RADIATION PATTERNS -----------\n"
               "   90.00      0.00   -999.99    -1.00    -1.00      0.0000    -90.00 LINEAR  0.0000E+00      0.00  "
               "2.0000E-01     90.00\n"
               "   90.00    180.00   -999.99    -9.00    -9.00      0.0000    -90.00 LINEAR  0.0000E+00      0.00  "
               "1.0000E-01    -90.00\n";
    }
    return out;
}

TEST(SharedFeeders, ResponseReadFromTheEngineOutput) {
    const std::vector<ArrayResponse> read = readArrayResponses(responseOutput("1.0000E-09  0.0000E+00"), 2, {21});
    ASSERT_EQ(read.size(), 1u);
    const ArrayResponse& r = read[0];
    EXPECT_EQ(r.F, 21);
    ASSERT_EQ(r.admittance.size(), 4u);
    // Row: the centre the current is at; column: the element driven.
    EXPECT_EQ(r.admittance[0], std::complex<double>(1e-2, 2e-3));
    EXPECT_EQ(r.admittance[1], std::complex<double>(-3e-3, 4e-4));
    EXPECT_EQ(r.admittance[3], std::complex<double>(8e-3, -1e-3));
    EXPECT_NEAR(r.ahead[1].phi.imag(), 0.2, 1e-12);
    EXPECT_NEAR(r.behind[0].phi.imag(), -0.1, 1e-12);

    // Cut short, or a source the engine did not take as given (it takes
    // 0 V as 1 V): nothing read.
    const std::string whole = responseOutput("1.0000E-09  0.0000E+00");
    EXPECT_TRUE(readArrayResponses(whole.substr(0, whole.rfind("   90.00    180.00")), 2, {21}).empty());
    EXPECT_TRUE(readArrayResponses(responseOutput("1.0000E+00  0.0000E+00"), 2, {21}).empty());
    EXPECT_TRUE(readArrayResponses(whole, 3, {21}).empty());
}

// The feeder solved by hand for a single element (no lines): the input
// impedance is the inverse of its own admittance, and the gain follows
// the field and the power it takes.
TEST(SharedFeeders, OneElementIsItsOwnInputImpedance) {
    ArrayResponse r;
    r.F = 14;
    r.elements = 1;
    r.admittance = {std::complex<double>(0.01, -0.005)};
    r.ahead = {FarField{{0, 0}, {0.5, 0}}};
    r.behind = {FarField{{0, 0}, {0.25, 0}}};
    const BandPoint p = feederPoint(r, {}, 73);
    const std::complex<double> z = 1.0 / r.admittance[0];
    EXPECT_NEAR(p.R, z.real(), 1e-9);
    EXPECT_NEAR(p.X, z.imag(), 1e-9);
    // 4 pi |E|^2 / (2 * 376.73) over the input power 0.005 W.
    EXPECT_NEAR(p.gain, 10 * std::log10(4 * M_PI * 0.25 / (2 * 376.73) / 0.005), 1e-9);
    EXPECT_NEAR(p.gain - p.back, 20 * std::log10(2.0), 1e-9);
    // An array that would give power back: no radiation, as the engine
    // prints it.
    r.admittance = {std::complex<double>(-0.01, 0.0)};
    EXPECT_EQ(feederPoint(r, {}, 73).gain, -999.99);
}

}  // namespace
}  // namespace torva::testing

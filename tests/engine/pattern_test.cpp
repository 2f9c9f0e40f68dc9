// The radiation pattern at one frequency through the engine (nec2c): its
// cuts and figures against the band analysis's own reading at the same
// frequency, in free space and over ground, and each way it can fail or be
// stopped, leaving no engine and no folder behind.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/nec/ground.h"
#include "engine/figures/pattern.h"
#include "engine/processes/pool.h"
#include "model/units.h"
#include "support/designs.h"
#include "support/engine_fixtures.h"
#include "support/environment.h"
#include "support/temp_dir.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

auto always = [] { return true; };

// The band analysis's point at one frequency, over `ground`.
BandPoint bandPointAt(const Design& d, double frequency, const Ground& ground) {
    const BandAnalysis band = runEngines(d, {frequency}, 1, [](const SweepProgress&) { return true; }, ground);
    EXPECT_EQ(band.end, AnalysisEnd::Done) << band.problem;
    return band.points.empty() ? BandPoint{} : band.points.front();
}

// In free space: both planes all round, 2 degrees a sample; straight ahead
// and straight behind as the band analysis reads them there, and the
// figures of the cuts.
TEST(PatternAnalysis, FreeSpaceCutsAgreeWithTheBandAnalysis) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    EnvVar tmpdir("TMPDIR", tmp.string());
    const Design d = workedCalculated(73);
    const PatternAnalysis a = analysePattern(d, Ground(), 22, NAN, always);
    ASSERT_EQ(a.end, AnalysisEnd::Done) << a.problem;
    EXPECT_EQ(a.problem, "");
    ASSERT_EQ(a.freeSpace.elements.size(), 180u);
    ASSERT_EQ(a.freeSpace.boom.size(), 180u);
    EXPECT_TRUE(a.overGround.elevation.empty());

    const BandPoint p = bandPointAt(d, 22, Ground());
    EXPECT_LE(std::abs(a.freeSpace.elements[0] - p.gain), 0.011);
    EXPECT_LE(std::abs(a.freeSpace.elements[90] - p.back), 0.011);
    EXPECT_LE(std::abs(a.freeSpaceFigures.forwardGain - p.gain), 0.011);
    EXPECT_LE(std::abs(a.freeSpaceFigures.frontToBack - p.frontToBack()), 0.021);
    // The same direction in both planes: straight ahead and straight behind.
    EXPECT_LE(std::abs(a.freeSpace.boom[0] - a.freeSpace.elements[0]), 0.011);
    EXPECT_LE(std::abs(a.freeSpace.boom[90] - a.freeSpace.elements[90]), 0.011);
    EXPECT_GE(a.freeSpaceFigures.maximum, a.freeSpaceFigures.forwardGain);
    EXPECT_GT(a.freeSpaceFigures.elementsLobe.width, 0);
    EXPECT_TRUE(isEmptyFolder(tmp));
}

// Over average ground: the elevation through the boom, one sample a degree
// over the top, and the azimuth at the take-off angle the band analysis
// found there; its take-off angle, gain and front-to-back are the band's.
// A take-off angle that is not a number takes the azimuth at the horizon.
TEST(PatternAnalysis, OverGroundCutsAgreeWithTheBandAnalysisThere) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    EnvVar tmpdir("TMPDIR", tmp.string());
    const Design d = workedCalculated(73);
    const Ground ground = presetGround(kDefaultGroundPreset, feetToInches(50), false);
    ASSERT_EQ(groundRefusal(d, ground), "");
    const double frequency = 21.2;
    const BandPoint p = bandPointAt(d, frequency, ground);
    ASSERT_TRUE(std::isfinite(p.takeOff));

    const PatternAnalysis a = analysePattern(d, ground, frequency, p.takeOff, always);
    ASSERT_EQ(a.end, AnalysisEnd::Done) << a.problem;
    EXPECT_TRUE(a.freeSpace.elements.empty());
    EXPECT_EQ(a.overGround.takeOff, p.takeOff);
    EXPECT_EQ(a.overGround.elevation.size(), 181u);
    ASSERT_EQ(a.overGround.azimuth.size(), 180u);
    const GroundPatternFigures& f = a.overGroundFigures;
    EXPECT_LE(std::abs(f.takeOff - p.takeOff), 1.0);
    EXPECT_LE(std::abs(f.gain - p.gain), 0.011);
    EXPECT_LE(std::abs(f.frontToBack - p.frontToBack()), 0.021);
    // The azimuth straight ahead is the elevation's sample at that angle.
    EXPECT_LE(std::abs(a.overGround.azimuth[0] - a.overGround.elevation[size_t(std::lround(p.takeOff))]), 0.011);

    const PatternAnalysis horizon = analysePattern(d, perfectGround(feetToInches(50), false), frequency, NAN, always);
    ASSERT_EQ(horizon.end, AnalysisEnd::Done) << horizon.problem;
    EXPECT_EQ(horizon.overGround.takeOff, 0);
    EXPECT_TRUE(isEmptyFolder(tmp));
}

// Each way a pattern fails, in free space and over ground, is one line: a
// design the engine cannot model (no engine starts, nothing is asked), an
// engine that fails with its own words, an output with no pattern.
TEST(PatternAnalysis, FailuresAreOneLine) {
    Design unmodelled = workedCalculated(73);
    unmodelled.F1 = 0;
    const std::string standInFails = "echo '  CARD IS NOT   RECOGNISED.' > \"$4\"\nexit 3\n";
    const std::string standInSaysNothing = "echo '  ---------- RADIATION PATTERNS -----------' > \"$4\"\n";
    struct Case {
        const char* what;
        Design design;
        std::string engine;
        std::string line;
    } cases[] = {
        {"unmodelled", unmodelled, standInFails, "No NEC model: the lowest frequency must be above 0 MHz."},
        {"engine fails", workedCalculated(73), standInFails,
         "nec2c failed at 21 MHz (exit status 3): CARD IS NOT RECOGNISED."},
        {"no pattern", workedCalculated(73), standInSaysNothing,
         "The output of nec2c at 21 MHz holds no radiation pattern."},
    };
    for (const Case& c : cases) {
        for (const Ground& ground : {Ground(), perfectGround(feetToInches(50), false)}) {
            SCOPED_TRACE(std::string(c.what) + ", " + groundPlace(c.design, ground));
            TempDir dir;
            const fs::path tmp = freshTmpdir(dir);
            const fs::path runs = dir.path() / "runs";
            EnvVar path("PATH", fakeEngine(dir, countRun(runs) + c.engine).string() + ":" + std::getenv("PATH"));
            EnvVar tmpdir("TMPDIR", tmp.string());
            size_t asked = 0;
            const PatternAnalysis a = analysePattern(c.design, ground, 21, 10, [&] {
                ++asked;
                return true;
            });
            EXPECT_EQ(a.end, AnalysisEnd::Failed);
            EXPECT_EQ(a.problem, c.line);
            const bool started = fs::exists(runs);
            EXPECT_EQ(started, std::string(c.what) != "unmodelled");
            EXPECT_EQ(asked > 0, started);
            EXPECT_TRUE(isEmptyFolder(tmp));
        }
    }
}

// A watch that answers false stops the engine at once: Stopped, no line,
// the engine gone and the folder removed.
TEST(PatternAnalysis, StoppedByTheWatchLeavesNoEngineAndNoFolder) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    const fs::path pidFile = dir.path() / "engine.pid";
    EnvVar path("PATH", fakeEngine(dir, recordPidAndWait(pidFile)).string() + ":" + std::getenv("PATH"));
    EnvVar tmpdir("TMPDIR", tmp.string());
    // The watch answers false once the stand-in has said it runs, or after
    // ten seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const PatternAnalysis a = analysePattern(workedCalculated(73), Ground(), 21, NAN, [&] {
        return pidsIn(pidFile).empty() && std::chrono::steady_clock::now() < deadline;
    });
    EXPECT_EQ(a.end, AnalysisEnd::Stopped);
    EXPECT_EQ(a.problem, "");
    const std::vector<pid_t> pids = pidsIn(pidFile);
    ASSERT_EQ(pids.size(), 1u);
    EXPECT_TRUE(gone(pids[0]));
    EXPECT_TRUE(childProcesses().empty());
    EXPECT_TRUE(isEmptyFolder(tmp));
}

}  // namespace
}  // namespace torva::testing

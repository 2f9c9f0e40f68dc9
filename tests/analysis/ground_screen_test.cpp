// The band analysis over ground on the screen: the dialogue of key G and its
// refusals, Escape during a sweep over ground, and the files saved over
// ground.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "console/backend_script.h"
#include "console/keys.h"
#include "engine/results_text.h"
#include "model/units.h"
#include "shell/program.h"
#include "support/designs.h"
#include "support/engine_fixtures.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

// The run-wide choice of ground set for one test and put back after it.
class GroundForTest {
public:
    explicit GroundForTest(const Ground& ground) : was_(analysisGround()) { analysisGround() = ground; }
    ~GroundForTest() { analysisGround() = was_; }

private:
    Ground was_;
};

// Key G on the band picture of the worked design (feet), average ground,
// vertical elements: a height at which the rear element's lower tip would
// go into the ground is refused in one line and asked again; nothing is chosen yet.
TEST(GroundScreen, TouchingHeightIsRefusedAndAskedAgain) {
    GroundForTest freeSpace{Ground()};
    const Design d = workedCalculated(73);
    ASSERT_EQ(formatShortest(inchesToFeet(d.L[1] / 2)), "17.922857");
    ScriptBackend backend("3v17.9\n");
    Screen screen(backend);
    EXPECT_THROW(groundScreen(screen, d), KeysExhausted);
    const std::string all = screen.text();
    EXPECT_NE(all.find(" At 17.9 ft an element touches the ground: the boom must be above 17.93 ft.\n"
                       " Height of the boom above the ground, feet:"),
              std::string::npos)
        << all;
    EXPECT_FALSE(analysisGround().overGround());
}

// The choice made: kept for the run, as said where the array is analysed;
// Escape keeps the choice as it was.
TEST(GroundScreen, ChoiceIsKeptAndEscapeKeepsIt) {
    GroundForTest freeSpace{Ground()};
    const Design d = workedCalculated(73, "Y");
    {
        ScriptBackend backend("Ph15\n");
        Screen screen(backend);
        EXPECT_TRUE(groundScreen(screen, d));
        EXPECT_EQ(groundPlace(d, analysisGround()), "over perfect ground at 15 m");
    }
    {
        ScriptBackend backend("c-1\n13\n-0.005\n0.005\n\n15\n");
        Screen screen(backend);
        EXPECT_TRUE(groundScreen(screen, d));
        EXPECT_EQ(groundPlace(d, analysisGround()), "over ground of 13, 0.005 S/m at 15 m");
        EXPECT_NE(screen.text().find(" The ground's constants must not be negative.\n Relative dielectric"),
                  std::string::npos)
            << screen.text();
        EXPECT_NE(screen.text().find(" The ground's constants must not be negative.\n Conductivity"),
                  std::string::npos);
    }
    {
        ScriptBackend backend("{ESC}");
        Screen screen(backend);
        EXPECT_FALSE(groundScreen(screen, d));
        EXPECT_EQ(groundPlace(d, analysisGround()), "over ground of 13, 0.005 S/m at 15 m");
    }
}

// Escape while the engines work over ground: a stand-in engine waits on
// every model with a ground card and hands the others to the real one.
// The sweep is stopped, every engine is gone and the folder removed; the
// progress screen said where the array was being analysed.
TEST(GroundScreen, EscapeDuringGroundSweepLeavesNoEngineAndNoFolder) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    const fs::path pidFile = dir.path() / "engine.pid";
    ASSERT_FALSE(realEngine().empty()) << "nec2c is not on PATH";
    const fs::path engine = fakeEngine(dir, "if grep -q '^GN ' \"$2\"; then\n" + recordPidAndWait(pidFile) +
                                                "fi\nexec '" + realEngine() + "' \"$@\"\n");
    EnvVar path("PATH", engine.string() + ":" + std::getenv("PATH"));
    EnvVar tmpdir("TMPDIR", tmp.string());

    const Design d = workedCalculated(73);
    const Ground ground = presetGround(kDefaultGroundPreset, feetToInches(50), false);
    EscapeWhenEnginesRun backend(pidFile);
    Screen screen(backend);
    std::vector<BandPoint> freeSpace;
    const BandAnalysis band = analyseBand(screen, d, ground, &freeSpace);
    EXPECT_EQ(band.end, AnalysisEnd::Stopped) << band.problem;
    EXPECT_TRUE(band.points.empty());
    EXPECT_TRUE(freeSpace.empty());
    const std::vector<pid_t> pids = pidsIn(pidFile);
    EXPECT_FALSE(pids.empty());
    for (pid_t pid : pids) EXPECT_TRUE(gone(pid)) << pid;
    EXPECT_TRUE(childProcesses().empty());
    EXPECT_TRUE(isEmptyFolder(tmp));
}

// The result files over ground say where the array was analysed and the
// CSV adds the take-off angle; in free space they are as they were.
TEST(GroundResults, FilesSayWhereAndCsvAddsTheTakeOffAngle) {
    const Design d = workedCalculated(73);
    BandPoint p{14, 61.1, -7.4, 12.7, -14.4};
    p.takeOff = 25;
    const Ground ground = presetGround(kDefaultGroundPreset, feetToInches(50), false);
    const std::string csv = bandResultsCsv(d, {p}, ground);
    EXPECT_TRUE(csv.starts_with("# TORVA band analysis, NEC-2 (nec2c) over average ground (13, 0.005 S/m) at 50 ft;"
                                " gains and front-to-back at the take-off angle\r\nMHz,R ohms,"))
        << csv;
    EXPECT_NE(csv.find(" balun,Take-off angle degrees\r\n14,61.1,-7.4,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",12.7,27.1,"), std::string::npos) << csv;
    EXPECT_TRUE(csv.ends_with(",25\r\n")) << csv;
    EXPECT_TRUE(bandResultsTouchstone(d, {p}, ground)
                    .starts_with("! TORVA 3.40 band analysis of a log-periodic dipole array, NEC-2 (nec2c) over "
                                 "average ground (13, 0.005 S/m) at 50 ft\r\n"));
    p.takeOff = NAN;
    EXPECT_EQ(bandResultsCsv(d, {p}, Ground()), bandResultsCsv(d, {p}));
    EXPECT_EQ(bandResultsTouchstone(d, {p}, Ground()), bandResultsTouchstone(d, {p}));
    EXPECT_NE(bandResultsTouchstone(d, {p}).find("NEC-2 (nec2c) in free space\r\n"), std::string::npos);
}

}  // namespace
}  // namespace torva::testing

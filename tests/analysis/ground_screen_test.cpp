// The band analysis over ground on the screen: the dialogue of key G and its
// refusals, Escape during a sweep over ground, and the files saved over
// ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/screens.h"
#include "console/backend_script.h"
#include "console/keys.h"
#include "engine/figures/results_text.h"
#include "model/units.h"
#include "shell/program.h"
#include "support/designs.h"
#include "support/engine_fixtures.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

// A context that has taken `ground` for the design, as key G would leave it.
AnalysisContext contextOver(const Design& d, const Ground& ground) {
    AnalysisContext context;
    EXPECT_EQ(context.takeGround(d, ground), "");
    return context;
}

// Key G on the band picture of the worked design (feet), average ground,
// vertical elements: a height at which the rear element's lower tip would
// go into the ground is refused in one line and asked again; nothing is chosen yet.
TEST(GroundScreen, TouchingHeightIsRefusedAndAskedAgain) {
    AnalysisContext context;
    const Design d = workedCalculated(73);
    ASSERT_EQ(formatShortest(inchesToFeet(d.L[1] / 2)), "17.922857");
    ScriptBackend backend("3v17.9\n");
    Screen screen(backend);
    EXPECT_THROW(groundScreen(screen, d, context), KeysExhausted);
    const std::string all = screen.text();
    EXPECT_NE(all.find(" At 17.9 ft an element touches the ground: the boom must be above 17.93 ft.\n"
                       " Height of the boom above the ground, feet:"),
              std::string::npos)
        << all;
    EXPECT_FALSE(context.ground().overGround());
}

// The choice made: kept for the run, as said where the array is analysed;
// Escape keeps the choice as it was.
TEST(GroundScreen, ChoiceIsKeptAndEscapeKeepsIt) {
    AnalysisContext context;
    const Design d = workedCalculated(73, "Y");
    {
        ScriptBackend backend("Ph15\n");
        Screen screen(backend);
        EXPECT_TRUE(groundScreen(screen, d, context));
        EXPECT_EQ(groundPlace(d, context.ground()), "over perfect ground at 15 m");
    }
    {
        ScriptBackend backend("c10\n0.002\n\n15\n");
        Screen screen(backend);
        EXPECT_TRUE(groundScreen(screen, d, context));
        EXPECT_EQ(groundPlace(d, context.ground()), "over ground of 10, 0.002 S/m at 15 m");
    }
    {
        // Enter alone takes the average ground the questions show.
        ScriptBackend backend("c\n\n\n15\n");
        Screen screen(backend);
        EXPECT_TRUE(groundScreen(screen, d, context));
        EXPECT_EQ(groundPlace(d, context.ground()), "over ground of 13, 0.005 S/m at 15 m");
    }
    {
        ScriptBackend backend("{ESC}");
        Screen screen(backend);
        EXPECT_FALSE(groundScreen(screen, d, context));
        EXPECT_EQ(groundPlace(d, context.ground()), "over ground of 13, 0.005 S/m at 15 m");
    }
}

// A question and its answer, then the refusal, as the screen's rows show
// them (trailing blanks removed), for each answer typed; then the question
// with the answer taken.
std::string refusedAnswers(const std::string& question,
                           const std::vector<std::pair<std::string, std::string>>& refused, const std::string& taken) {
    auto row = [](std::string text) {
        text.erase(text.find_last_not_of(' ') + 1);
        return text + "\n";
    };
    std::string rows;
    for (const auto& [typed, refusal] : refused) rows += row(question + typed) + row(refusal);
    return rows + row(question + taken);
}

// Every answer the ground dialogue cannot take: text that is no one finite
// number ("1,5" was once read as 1, Enter alone as 0), constants no ground
// has, 1 and 0 S/m (free space, which has its own key), heights too high
// or too large for a number: each refused in its one line, the question
// asked again, and the answer after it taken.
TEST(GroundScreen, AnswersNoGroundCouldHaveAreRefusedAndAskedAgain) {
    const Design d = workedCalculated(73);
    const std::string notANumber = " Please type a number, or press Enter alone for the value shown.";
    const std::string noPermittivity = " The relative dielectric constant of a ground is from 1 to 100 (sea water 81).";
    const std::string noConductivity = " The conductivity of a ground is from 0 to 10 S/m (sea water 5 S/m).";
    const std::string tooHigh = " The boom is too high: it must be below 1000 wavelengths at F1, 70254.92 ft.";
    struct Case {
        const char* keys;
        std::string rows;
        std::string chosen;  // empty: the keys end before the dialogue does
    } cases[] = {
        {"c1,5\nnan\n12abc\n0\n101\ninf\n1\n",
         refusedAnswers(" Relative dielectric constant of the ground (average 13): ",
                        {{"1,5", notANumber}, {"nan", notANumber}, {"12abc", notANumber}, {"0", noPermittivity},
                         {"101", noPermittivity}, {"inf", notANumber}},
                        "1"),
         ""},
        {"c1\n-1\n11\n0\n1e-3\n",
         refusedAnswers(" Conductivity of the ground, S/m (average 0.005): ",
                        {{"-1", noConductivity}, {"11", noConductivity},
                         {"0", " A ground of 1 and 0 S/m is no ground: that is free space (key F)."}},
                        "1e-3"),
         ""},
        {"3v\n1,5\n1e38\n1e30\n17.9\n100\n",
         refusedAnswers(" Height of the boom above the ground, feet: ",
                        {{"", " Please type a number."}, {"1,5", " Please type a number."}, {"1e38", tooHigh},
                         {"1e30", tooHigh},
                         {"17.9", " At 17.9 ft an element touches the ground: the boom must be above 17.93 ft."}},
                        "100"),
         "over average ground (13, 0.005 S/m) at 100 ft, elements vertical"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        AnalysisContext context;
        ScriptBackend backend(c.keys);
        Screen screen(backend);
        if (c.chosen.empty()) {
            EXPECT_THROW(groundScreen(screen, d, context), KeysExhausted);
            EXPECT_FALSE(context.ground().overGround());
        } else {
            EXPECT_TRUE(groundScreen(screen, d, context));
            EXPECT_EQ(groundPlace(d, context.ground()), c.chosen);
        }
        EXPECT_NE(screen.text().find(c.rows), std::string::npos) << screen.text() << "\nwanted:\n" << c.rows;
    }
}

// Escape at any question of the dialogue, typed text or not, leaves it
// with the choice as it was: nothing changes.
TEST(GroundScreen, EscapeAtAnyQuestionChangesNothing) {
    const Ground was = presetGround(5, feetToInches(40), false);
    const Design d = workedCalculated(73);
    for (const char* keys : {"{ESC}", "c{ESC}", "c12{ESC}", "c\n{ESC}", "c\n\n{ESC}", "c\n\n\n{ESC}",
                             "c\n\nv50{ESC}", "P{ESC}", "p\n{ESC}", "3h{ESC}", "7v1,5\n{ESC}"}) {
        SCOPED_TRACE(keys);
        AnalysisContext sea = contextOver(d, was);
        ScriptBackend backend(keys);
        Screen screen(backend);
        EXPECT_FALSE(groundScreen(screen, d, sea));
        EXPECT_EQ(groundPlace(d, sea.ground()), groundPlace(d, was));
        EXPECT_EQ(backend.keysLeft(), 0u);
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
    const BandAnalysis band = analyseBand(screen, d, contextOver(d, ground), freeSpace);
    EXPECT_EQ(band.end, AnalysisEnd::Stopped) << band.problem;
    EXPECT_TRUE(band.points.empty());
    EXPECT_TRUE(freeSpace.empty());
    const std::vector<pid_t> pids = pidsIn(pidFile);
    EXPECT_FALSE(pids.empty());
    for (pid_t pid : pids) EXPECT_TRUE(gone(pid)) << pid;
    EXPECT_TRUE(childProcesses().empty());
    EXPECT_TRUE(isEmptyFolder(tmp));
}

// An analysis over ground that fails (a stand-in engine refuses every
// model with a ground card) offers key G on its failure screen, or no run
// could ever get back to the ground dialogue: G, then F, analyses the band
// again in free space and the band picture opens; any other key returns
// to the main menu with the ground as it was.
TEST(GroundScreen, FailureOverGroundOffersKeyG) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    ASSERT_FALSE(realEngine().empty()) << "nec2c is not on PATH";
    const fs::path engine = fakeEngine(dir, "if grep -q '^GN ' \"$2\"; then\n  echo 'no ground here' >&2\n  exit 3\nfi\n"
                                            "exec '" + realEngine() + "' \"$@\"\n");
    EnvVar path("PATH", engine.string() + ":" + std::getenv("PATH"));
    EnvVar tmpdir("TMPDIR", tmp.string());
    const Ground average = presetGround(kDefaultGroundPreset, feetToInches(50), false);
    const std::string offer = " G chooses where the array is analysed; any other key returns to the main menu.";
    for (const char* keys : {"gF\n", "x"}) {
        SCOPED_TRACE(keys);
        Design d = workedCalculated(73);
        AnalysisContext over = contextOver(d, average);
        FirstKeyScreen backend(keys);
        Screen screen(backend);
        backend.screen = &screen;
        analysisScreen(screen, d, over);  // returns to the main menu, no key left over
        EXPECT_EQ(backend.keysLeft(), 0u);
        EXPECT_NE(backend.atFirstKey.find("nec2c failed at"), std::string::npos) << backend.atFirstKey;
        EXPECT_NE(backend.atFirstKey.find("\n\n" + offer + "\n"), std::string::npos) << backend.atFirstKey;
        if (std::string(keys) == "x") {
            EXPECT_EQ(groundPlace(d, over.ground()), groundPlace(d, average));
        } else {
            EXPECT_FALSE(over.ground().overGround());
            EXPECT_EQ(screen.rowText(30), " G ground  B bands  Enter menu") << screen.text();
        }
        EXPECT_TRUE(isEmptyFolder(tmp));
    }
}

// The ground chosen with key G stays for the run: through leaving the band
// analysis and entering it again, and into a new design, which is refused
// it in one line when its longer elements would touch the ground, and then
// analysed in free space. A stand-in engine fails every model with a
// ground card (its failure screen offers key G, which only a band over
// ground does) and hands the others to the real one.
TEST(GroundScreen, ChoiceStaysForTheRunAcrossVisitsAndDesigns) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    ASSERT_FALSE(realEngine().empty()) << "nec2c is not on PATH";
    const fs::path engine = fakeEngine(dir, "if grep -q '^GN ' \"$2\"; then\n  echo 'no ground here' >&2\n  exit 3\nfi\n"
                                            "exec '" + realEngine() + "' \"$@\"\n");
    EnvVar path("PATH", engine.string() + ":" + std::getenv("PATH"));
    EnvVar tmpdir("TMPDIR", tmp.string());
    const std::string worked = "d14\n30\n1\ny\n.9\n.16\n\nc\n\n\nn\n";
    const std::string longer = "d7\n30\n1\ny\n.9\n.16\n\nc\n\n\nyn\n";
    // The band picture in free space, then key G: perfect ground, elements
    // vertical, the boom at 20 ft; the analysis over it fails and a key
    // returns to the main menu; the band analysis entered again.
    const std::string overGroundTwice = toMenu() + worked + "pa" + "gpv20\n" + "x" + "pa";
    const std::string offer = " G chooses where the array is analysed; any other key returns to the main menu.";
    {
        const HeadlessRun r = run(overGroundTwice);
        EXPECT_FALSE(r.quit);
        std::string all;
        for (const std::string& row : r.rows) all += row + "\n";
        EXPECT_NE(std::find(r.rows.begin(), r.rows.end(), offer), r.rows.end()) << all;
        EXPECT_EQ(groundPlace(r.design, r.analysis.ground()), "over perfect ground at 20 ft, elements vertical");
    }
    {
        const HeadlessRun r = run(overGroundTwice + "x" + longer + "pa");
        EXPECT_FALSE(r.quit);
        ASSERT_TRUE(r.rows[0].starts_with(" At 20 ft an element touches the ground: the boom must be above "))
            << r.rows[0];
        EXPECT_EQ(testing::rows(r, 2, 4), (std::vector<std::string>{
                                              " The band is analysed in free space; key G of the band picture chooses again.",
                                              "", "PRESS ENTER TO CONTINUE:"}));
        EXPECT_FALSE(r.analysis.ground().overGround());
    }
    EXPECT_TRUE(isEmptyFolder(tmp));
}

// A title that names where the array is analysed keeps the whole place
// when it fits its row, byte for byte, and says it shorter when not,
// rather than cutting words off: the band picture's headline, stopped,
// over typed constants with vertical elements; the pattern's title.
TEST(GroundTitles, ShortenedOnlyWhenTheWholeDoesNotFit) {
    const Design d = workedCalculated(73);
    const Ground fits = typedGround(13, 0.005f, feetToInches(123.456789f), true);
    const Ground longer = typedGround(13.25f, 0.00525f, feetToInches(123.456789f), true);
    struct Case {
        std::string lead;
        Ground ground;
        std::string row;
    } cases[] = {
        {" NEC-2 (nec2c) ", fits, " NEC-2 (nec2c) over ground of 13, 0.005 S/m at 123.45679 ft, elements vertical"},
        {" Stopped: NEC-2 (nec2c) ", fits, " Stopped: NEC-2 (nec2c) over ground of 13, 0.005 S/m, h 123.5 ft, vertical"},
        {" NEC-2 (nec2c) ", longer, " NEC-2 (nec2c) over ground of 13.25, 0.00525 S/m, h 123.5 ft, vertical"},
        {" Radiation pattern at 14 MHz ", fits,
         " Radiation pattern at 14 MHz over ground of 13, 0.005 S/m, h 123.5 ft, vertical"},
        {" Radiation pattern at 14 MHz ", presetGround(kDefaultGroundPreset, feetToInches(50), false),
         " Radiation pattern at 14 MHz over average ground (13, 0.005 S/m) at 50 ft"},
        {" ", Ground(), " in free space"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rowWithPlace(c.lead, d, c.ground), c.row);
        EXPECT_LT(c.row.size(), 80u) << c.row;
    }
}

// The Touchstone file over ground says where the array was analysed; the
// CSV has the same columns everywhere and says the place in its own
// columns on every row: the ground's constants (real ground only), perfect
// ground 0/1, the height in metres and the take-off angle (over ground
// only); the gains are those at the take-off angle.
TEST(GroundResults, FilesSayWhereInTheSameColumnsEverywhere) {
    const Design d = workedCalculated(73);
    BandPoint p{14, 61.1, -7.4, 12.7, -14.4};
    p.takeOff = 25;
    struct Case {
        Ground ground;
        std::string row;
    };
    // SWR worked by hand: 61.1 - j7.4 against 65.65 ohms 1.1469, against 50
    // ohms (1:1 suits best) 1.2722.
    const Case cases[] = {
        {Ground(), "14,61.1,-7.4,1.1469,1.2722,12.70,27.10,1.2722,65.65073,1,,,0,,,1\r\n"},
        {presetGround(kDefaultGroundPreset, feetToInches(50), false),
         "14,61.1,-7.4,1.1469,1.2722,12.70,27.10,1.2722,65.65073,1,13,0.005,0,15.240,25,1\r\n"},
        {perfectGround(feetToInches(50), false), "14,61.1,-7.4,1.1469,1.2722,12.70,27.10,1.2722,65.65073,1,,,1,15.240,25,1\r\n"},
        {typedGround(20, 0.01f, metresToInches(10), true), "14,61.1,-7.4,1.1469,1.2722,12.70,27.10,1.2722,65.65073,1,20,0.01,0,10.000,25,1\r\n"},
    };
    for (const Case& c : cases) {
        const std::string csv = bandResultsCsv(d, {p}, c.ground);
        EXPECT_TRUE(csv.starts_with("MHz,R ohms,X ohms,SWR against Zin,")) << csv;
        EXPECT_TRUE(csv.ends_with(",In band\r\n" + c.row)) << csv;
    }
    EXPECT_TRUE(bandResultsTouchstone(d, {p}, presetGround(kDefaultGroundPreset, feetToInches(50), false))
                    .starts_with("! TORVA 3.40 band analysis of a log-periodic dipole array, NEC-2 (nec2c) over "
                                 "average ground (13, 0.005 S/m) at 50 ft\r\n"));
    EXPECT_EQ(bandResultsTouchstone(d, {p}, Ground()), bandResultsTouchstone(d, {p}));
    EXPECT_NE(bandResultsTouchstone(d, {p}).find("NEC-2 (nec2c) in free space\r\n"), std::string::npos);
}

}  // namespace
}  // namespace torva::testing

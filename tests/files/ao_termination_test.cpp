// The dialogue steps the AO, NEC4WIN95 and NW exports share: the
// termination advice and distance, the refusal of an unusable element count
// and the report of a file that could not be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/channel.h"
#include "files/screens.h"
#include "support/designs.h"
#include "support/readback.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

// One of the three wire models, with the answers that lead up to the
// termination question for a file named M.
struct Export {
    const char* name;
    void (*screen)(Screen&, Design&);
    std::string SAVEKEY;
    std::string file;
    std::string upToTermination;  // file name, descriptions, numbers
};

const std::vector<Export>& exports() {
    static const std::vector<Export> all = {
        {"AO", exportAo, "A", "M.ANT", "M\nd\n14\n2.5\n0.5\n"},
        {"NEC4WIN95", exportAo, "4", "M.N4W", "M\nd\nd2\n14\n2.5\n0.5\n5\n"},
        {"NW", exportNw, "", "M.ANT", "M\nd\n14\nN\n"},
    };
    return all;
}

ScreenRun runExport(const Export& e, Design d, const std::string& script) {
    d.SAVEKEY = e.SAVEKEY;
    return runScreen(e.screen, d, script);
}

bool shows(const ScreenRun& run, const std::string& row) {
    return std::find(run.rows.begin(), run.rows.end(), row) != run.rows.end();
}

const std::string kTooClose = "Short distance must be positive and greater than 1 inch.";
const std::string kTooFar = "Short should be less than one-eigth wavelength at F(1).";
const std::string kAdvice = "A feedline termination is recommended for this design!";

TEST(WireExports, ShortDistanceRunsFromOneInchToAQuarterOfTheRearElement) {
    // Rear element 400 inches: 1 and 100 inches are the limits, both taken.
    for (const auto& e : exports()) {
        SCOPED_TRACE(e.name);
        TempDir dir;
        auto run = runExport(e, fourElements(), e.upToTermination + "Y\n0.5\nabc\n100.5\n100\n\n");
        EXPECT_FALSE(run.exhausted);
        const auto& r = run.rows;
        const auto question = std::find(r.begin(), r.end(), "Add rear termination to antenna? (Y/N)Y");
        ASSERT_NE(question, r.end());
        EXPECT_EQ(std::vector<std::string>(question + 1, question + 8),
                  (std::vector<std::string>{
                      "Enter distance between short and rear element (inches):0.5",
                      kTooClose,
                      "Enter distance between short and rear element (inches):abc",
                      kTooClose,
                      "Enter distance between short and rear element (inches):100.5",
                      kTooFar,
                      "Enter distance between short and rear element (inches):100",
                  }));
        EXPECT_NE(readFile(e.file).find("-100"), std::string::npos);

        run = runExport(e, fourElements(), e.upToTermination + "y\n1\n\n");
        EXPECT_FALSE(run.exhausted);
        EXPECT_FALSE(shows(run, kTooClose));
        EXPECT_NE(readFile(e.file).find("-1 "), std::string::npos);
    }
}

TEST(WireExports, RecommendTerminationForALongBoomWithSmallTau) {
    struct Case {
        const char* name;
        Design design;
        bool advised;
    };
    const std::vector<Case> cases = {
        {"boom longer than half the front element, TAU 0.9", fourElements(), true},
        {"TAU 0.93 is not below the limit", calculated(enteredArray(4, 0.93f, 0.16f, 400, 1.5f), 112.5f),
         false},
        {"boom shorter than half the front element",
         calculated(enteredArray(4, 0.9f, 0.02f, 400, 1.5f), 112.5f), false},
        // Boom 173.44 inches: above half the front element (145.8), below
        // half the rear one (200); the front element decides.
        {"boom between half the front and half the rear element",
         calculated(enteredArray(4, 0.9f, 0.08f, 400, 1.5f), 112.5f), true},
    };
    for (const auto& e : exports()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(e.name) + ": " + c.name);
            TempDir dir;
            const auto run = runExport(e, c.design, e.upToTermination + "N\n\n");
            EXPECT_FALSE(run.exhausted);
            EXPECT_EQ(shows(run, kAdvice), c.advised);
        }
    }
}

TEST(WireExports, ReportsAFileThatCannotBeWritten) {
    for (const auto& e : exports()) {
        SCOPED_TRACE(e.name);
        TempDir dir;
        const auto run = runExport(e, fourElements(),
                                   "missing/" + e.upToTermination + "N\n");
        EXPECT_TRUE(run.exhausted);
        const std::string name = "missing/" + e.file;
        const std::string failure = fileFailureLine(name, "No such file or directory");
        const auto at = std::find(run.rows.begin(), run.rows.end(), failure);
        ASSERT_NE(at, run.rows.end());
        EXPECT_EQ(*(at + 1), "PRESS ENTER TO CONTINUE:");
        EXPECT_TRUE(std::filesystem::is_empty("."));
    }
}

TEST(WireExports, ReplaceAFileOfTheSameName) {
    TempDir dir;
    { std::ofstream("M.ANT") << "an older, longer file that must go entirely"; }
    runExport(exports()[0], fourElements(), exports()[0].upToTermination + "N\n\n");
    EXPECT_EQ(crlfLines(readFile("M.ANT")).size(), 29u);
    // The NW model has the same extension and replaces the AO model.
    runExport(exports()[2], fourElements(), exports()[2].upToTermination + "N\n\n");
    EXPECT_EQ(crlfLines(readFile("M.ANT")).size(), 17u);
}

TEST(WireExports, RefuseAnElementCountOutsideTheArrays) {
    for (const auto& e : exports()) {
        for (float N : {4.5f, 70.0f, 0.0f}) {
            SCOPED_TRACE(std::string(e.name) + " N=" + std::to_string(N));
            TempDir dir;
            Design d = fourElements();
            d.N = N;
            const auto run = runExport(e, d, "\n");
            EXPECT_FALSE(run.exhausted);
            // The refusal is one line (wrapped on the screen), then the
            // continue prompt; no question of the export is asked.
            const std::string top = run.rows[0] + run.rows[1];
            EXPECT_NE(top.find("is not a whole number from 1 to 65"), std::string::npos);
            EXPECT_TRUE(shows(run, "PRESS ENTER TO CONTINUE:"));
            EXPECT_EQ(run.rows[0].find("Saving Design"), std::string::npos);
            EXPECT_TRUE(std::filesystem::is_empty("."));
        }
    }
}

TEST(WireExports, RearElementTooShortForAnyDistanceGetsNoTermination) {
    // Under 4 inches no distance is both at least 1 inch and at most a
    // quarter of the rear element: the model is written without one.
    for (const auto& e : exports()) {
        SCOPED_TRACE(e.name);
        TempDir dir;
        const auto run = runExport(e, calculated(enteredArray(4, 0.9f, 0.16f, 3.9f, 0.05f), 112.5f),
                                   e.upToTermination + "Y\n\n");
        EXPECT_FALSE(run.exhausted);
        EXPECT_TRUE(
            shows(run, "Rear element too short for a termination (under 4 inches): none added."));
        const auto lines = crlfLines(readFile(e.file));
        EXPECT_EQ(lines.size(), e.file == "M.N4W" ? 25u : (e.screen == exportNw ? 17u : 29u));
    }
    // Exactly 4 inches leaves exactly 1 inch, which is taken.
    TempDir dir;
    const auto run = runExport(exports()[0], calculated(enteredArray(4, 0.9f, 0.16f, 4.0f, 0.05f), 112.5f),
                               exports()[0].upToTermination + "Y\n1\n\n");
    EXPECT_FALSE(run.exhausted);
    EXPECT_EQ(crlfLines(readFile("M.ANT")).size(), 34u);
}

}  // namespace
}  // namespace torva::testing

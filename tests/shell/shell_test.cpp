/*
 * Feeds strings of keys to the program without a window and checks what stands when the keys run
 * out: the text rows, the picture's pixels, the design record and the quit flag. Each run begins
 * at the opening screen, so a deeper screen is reached by a longer string: one key answers the
 * instructions question, the next the metric question, and the rest go to the main menu. Names in
 * braces stand for keys that have no character, and {CLOSE} for the window's close button.
 * Expected rows are written without trailing blanks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scenario.h"

namespace torva {
namespace {

using testing::rows;


// All 30 rows of the screen, since the tests compare it whole with ==. The five empty strings at
// the end are rows 26 to 30; dropping one would fail each comparison by length alone.
const std::vector<std::string> kMainMenu = {
    "                             TORVA 3.40   MAIN MENU",
    "",
    "                    Enter Design Parameters            =   D",
    "",
    "                    Edit / Review Parameters           =   E",
    "",
    "                    Calculate Design                   =   C",
    "",
    "                    Save / Export Design               =   S",
    "",
    "                    Recall Design (.LPA & .LPD files)  =   R",
    "",
    "                    Print / View Design                =   P",
    "",
    "                    Help                               =   H",
    "",
    "                    Quit Program                       =   Q",
    "",
    "             L(1)",
    "                 D(1)                                     TAU=L(2)/L(1)",
    "             L(2)",
    "                 D(2)",
    "             L(3)                                         SIGMA=D(1)/(2*L(1))",
    "                 D(3)",
    "             L(4)",
    "", "", "", "", "",
};

// Neither x nor F1 is an answer, so the question must still stand and STARTKEY stay empty.
TEST(Shell, OpeningScreenWaitsForYOrN) {
    auto r = runHeadless("x{F1}");
    EXPECT_FALSE(r.quit);
    EXPECT_EQ(r.rows[6], "                         Log Periodic Antenna Design 3.40");
    EXPECT_EQ(r.rows[7].substr(0, 34), std::string(34, ' '));
    // With the 34 blanks checked above, any other length means that text follows the indent; its
    // wording is left open.
    EXPECT_NE(r.rows[7].size(), 34u);
    EXPECT_EQ(r.rows[16], "                              INSTRUCTIONS? (Y/N)?");
    EXPECT_EQ(r.rows[17], "");
    EXPECT_EQ(r.design.STARTKEY, "");
}

TEST(Shell, MetricQuestionIgnoresOtherKeysAndStoresTheAnswer) {
    // The x is passed over and the n is taken, which shows in STARTKEY as typed.
    auto asked = runHeadless("xn");
    EXPECT_EQ(asked.rows[0], "");
    EXPECT_EQ(asked.rows[1], "Do you wish to use metric dimensions? (Y/N)");
    EXPECT_EQ(asked.design.STARTKEY, "n");

    // The first key answers the opening question, the rest the metric one. A yes is stored as
    // capital Y even when typed small, while a no keeps its case: "nzy" skips z and gives "Y",
    // "nn" gives "n".
    const struct { const char* keys; const char* metric; } cases[] = {
        {"nzy", "Y"}, {"nY", "Y"}, {"nn", "n"}, {"nN", "N"}, {"N{UP}y", "Y"},
    };
    for (const auto& c : cases) {
        auto r = runHeadless(c.keys);
        EXPECT_EQ(r.design.METRIC, c.metric) << c.keys;
        EXPECT_EQ(r.rows, kMainMenu) << c.keys;
    }
}

TEST(Shell, MainMenuRowsAndSketch) {
    // Up, F5 and x are not menu choices and must leave the menu as it was.
    auto r = runHeadless("nn{UP}{F5}x");
    EXPECT_EQ(r.rows, kMainMenu);
    const auto& p = r.picture;
    // Element halves, crossed feeder and feed leads in white on light blue.
    for (auto [x, y] : std::vector<std::pair<int, int>>{
             {190, 300}, {310, 300}, {450, 300}, {203, 327}, {437, 327}, {226, 372}, {414, 372},
             {320, 313}, {330, 391}, {310, 391}, {330, 380}})
        EXPECT_EQ(p.at(x, y), 15) << x << "," << y;
    // Background just outside the drawing: 189 and 451 lie one pixel beyond the rear element's
    // tips at 190 and 450, x 320 is the gap between its halves, and y 392 is one row below the
    // feed leads.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{189, 300}, {451, 300}, {320, 300}, {320, 392}, {330, 392}})
        EXPECT_EQ(p.at(x, y), 9) << x << "," << y;
}

TEST(Shell, QuitScreenContinuesOrEnds) {
    auto shown = runHeadless("nnq");
    EXPECT_EQ(shown.rows[2], "If you have suggestions or corrections for this software -");
    EXPECT_EQ(shown.rows[7], " PRESS  'E' TO EXIT or 'C' TO CONTINUE FROM MAIN MENU:");
    EXPECT_FALSE(shown.rows[3].empty());
    EXPECT_FALSE(shown.rows[4].empty());

    // The x is ignored on the quit screen; only then does c return to the menu.
    auto back = runHeadless("nnQxc");
    EXPECT_FALSE(back.quit);
    EXPECT_EQ(back.rows, kMainMenu);

    auto ended = runHeadless("nnqE");
    EXPECT_TRUE(ended.quit);
    for (const auto& row : ended.rows) EXPECT_EQ(row, "");
}

// The window's close button asks on the bottom row over whatever screen is
// showing; N or Escape puts the screen back exactly and it carries on, Y
// ends the program.
TEST(Shell, CloseButtonAsksOverTheMenuAndInTheMiddleOfANumber) {
    const std::string kQuestion = "Quit TORVA? Anything not saved is lost. (Y/N)";
    struct Case {
        std::string before;  // keys up to the close button
        std::string after;   // keys that go on after the answer
    };
    const Case cases[] = {
        {"nn", "q"},          // the main menu, then its Q
        {"nnd1", "4\n"},      // parameter entry, in the middle of F1 = 14
        {"nnd14\n3", "0\n"},  // the next answer
    };
    for (const Case& c : cases) {
        // The same keys without the close button give the screen that the question must cover and
        // later give back.
        const HeadlessRun plain = runHeadless(c.before);
        const HeadlessRun asked = runHeadless(c.before + "{CLOSE}");
        EXPECT_FALSE(asked.quit);
        EXPECT_EQ(asked.rows[29], kQuestion) << c.before;
        // The range has to leave out the bottom row, the only one the question may change.
        EXPECT_EQ(rows(asked, 1, 29), rows(plain, 1, 29)) << c.before;
        for (const char* no : {"n", "{ESC}"}) {
            const HeadlessRun back = runHeadless(c.before + "{CLOSE}" + no);
            EXPECT_EQ(back.rows, plain.rows) << c.before << no;
            EXPECT_TRUE(back.picture.pixels == plain.picture.pixels) << c.before << no;
            // Equal screens could still hide a lost input state, so the run types on and must end
            // like one that was never interrupted.
            const HeadlessRun goesOn = runHeadless(c.before + "{CLOSE}" + no + c.after);
            const HeadlessRun straight = runHeadless(c.before + c.after);
            EXPECT_EQ(goesOn.rows, straight.rows) << c.before << no;
            EXPECT_TRUE(goesOn.picture.pixels == straight.picture.pixels) << c.before << no;
        }
        // The keys left over after Y must not bring the program back.
        const HeadlessRun ended = runHeadless(c.before + "{CLOSE}y" + c.after);
        EXPECT_TRUE(ended.quit) << c.before;
    }
    // The 1 typed before the question and the 4 typed after it must join to 14.
    EXPECT_EQ(runHeadless("nnd1{CLOSE}n4\n").design.F1, 14);
}

const char* const kPagePrompt = " HIT ENTER TO CONTINUE WITH INSTRUCTIONS:";

TEST(Instructions, PagesFromTheOpeningQuestionEndInTheMetricQuestion) {
    auto page1 = runHeadless("y");
    EXPECT_EQ(page1.rows[1], " This is TORVA v. 3.40");
    EXPECT_TRUE(page1.rows[8].ends_with(" The *.NEC format is"));
    EXPECT_EQ(page1.rows[21], "     You may also print the design to a connected printer.");
    EXPECT_EQ(page1.rows[24], kPagePrompt);

    // Other keys typed at the prompt do not turn the page; the Enter after them does.
    auto page2 = runHeadless("ytyped text\n");
    EXPECT_EQ(page2.rows[1], " To create a new geometry, you must enter the lowest frequency");
    EXPECT_TRUE(page2.rows[19].ends_with("L/D is assumed to be 125."));
    EXPECT_EQ(page2.rows[24], kPagePrompt);

    auto page3 = runHeadless("y\n\n");
    EXPECT_EQ(page3.rows[0], " ASSUMPTIONS:");
    EXPECT_EQ(page3.rows[19], " This is required when saving in the AO format.");
    EXPECT_EQ(page3.rows[23], kPagePrompt);

    auto page4 = runHeadless("y\n\n\n");
    EXPECT_EQ(page4.rows[27], kPagePrompt);
    for (int r = 0; r < 27; ++r) EXPECT_LE(page4.rows[r].size(), 80u);

    // The fifth page has a prompt of its own, and the Enter given there leads to the metric
    // question.
    auto page5 = runHeadless("y\n\n\n\n");
    EXPECT_EQ(page5.rows[0], "");
    EXPECT_EQ(page5.rows[1], " PRESS ONLY 'ENTER' TO CONTINUE FROM MAIN MENU:");

    auto after = runHeadless("y\n\n\n\n\n");
    EXPECT_EQ(after.rows[1], "Do you wish to use metric dimensions? (Y/N)");
    auto menu = runHeadless("y\n\n\n\n\ny");
    EXPECT_EQ(menu.rows, kMainMenu);
    EXPECT_EQ(menu.design.METRIC, "Y");
}

// Five Enters leave the instructions in both cases. In the second run Y opens them first, y
// answers the metric question and H opens them again, so the last n overwrites the stored "Y".
TEST(Instructions, FromTheMenuTheEndDependsOnTheOpeningAnswer) {
    // Opening answer N: straight back to the menu, METRIC unchanged.
    auto n = runHeadless("nyh\n\n\n\n\n");
    EXPECT_EQ(n.rows, kMainMenu);
    EXPECT_EQ(n.design.METRIC, "Y");
    // Opening answer Y: the metric question again, its answer replaces METRIC.
    auto y = runHeadless("Y\n\n\n\n\nyH\n\n\n\n\n");
    EXPECT_EQ(y.rows[1], "Do you wish to use metric dimensions? (Y/N)");
    auto y2 = runHeadless("Y\n\n\n\n\nyH\n\n\n\n\nn");
    EXPECT_EQ(y2.rows, kMainMenu);
    EXPECT_EQ(y2.design.METRIC, "n");
}

TEST(Instructions, EveryPageFitsWithoutScrolling) {
    // Each page starts from a cleared screen; a page that scrolled would
    // push its first row away before the prompt.
    const struct { const char* keys; int promptRow; const char* firstRow; } pages[] = {
        {"y", 25, ""}, {"y\n", 25, " "}, {"y\n\n", 24, " ASSUMPTIONS:"}, {"y\n\n\n", 28, " VERSION NOTES"},
    };
    // promptRow counts from 1, hence the - 1 for the index: 25 is rows[24].
    for (const auto& p : pages) {
        auto r = runHeadless(p.keys);
        EXPECT_EQ(r.rows[p.promptRow - 1], kPagePrompt) << p.keys;
        // Trailing blanks are cut from the expected row. For " " nothing but blanks is found, and
        // npos + 1 wraps to 0, giving ""; for " ASSUMPTIONS:" the last index 12 gives all 13
        // characters.
        EXPECT_EQ(r.rows[0], std::string(p.firstRow).substr(0, std::string(p.firstRow).find_last_not_of(' ') + 1)) << p.keys;
    }
}

}  // namespace
}  // namespace torva

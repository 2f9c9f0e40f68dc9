// The feedline utility: the sketch, the dialogue and the tube spacing for
// round and square tubing in both unit modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/screens.h"
#include "support/designs.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

using Rows = std::vector<std::string>;

// The spacing is the diameter times cosh(Zo/120) here: 274/120 = 2.2833, its cosh is 4.9556, and
// half of that is 2.4778 inches, shown to three places but kept unrounded in FLSPC.
TEST(FeedlineUtility, RoundTubingScreen) {
    Design d = workedCalculated(274);
    ScreenRun r = runScreen(feedlineUtility, d, "n\n0.5\n");
    // The script ends at the closing prompt, which still waits for Enter, so the run stops there
    // with the finished screen in place to be compared.
    ASSERT_TRUE(r.exhausted);
    // rows() counts screen rows from 1 and includes both ends, 16 rows here, while r.rows is
    // indexed from 0: screen row 16 is r.rows[15].
    EXPECT_EQ(rows(r, 9, 24), (Rows{
        "",
        "                           Feedline Geometry Utility",
        "",
        "     Feedline characteristic impedance =  274 ohms",
        "",
        "     Enter the feedline tubing O.D. or side length in inches: ? 0.5",
        "",
        "     Feedline spacing = 2.478 inches  (CENTER-TO-CENTER)",
        "     Feedline tubing O.D. = 0.500 inch",
        "",
        "     Feeder Impedance determined by the formula:",
        "     Zo=120 cosh(-1) (D/d)",
        "",
        "",
        "     PRESS ENTER TO RETURN TO MAIN MENU",
        "",
    }));
    EXPECT_EQ(d.FLSQR, "n");
    EXPECT_EQ(d.FLDIA, 0.5f);
    EXPECT_EQ(d.FLSPC, 2.47781658f);
    EXPECT_EQ(d.CALCULATED, 1);

    d = workedCalculated(274);
    // One more Enter answers the closing prompt, so the utility returns before the keys run out.
    r = runScreen(feedlineUtility, d, "n\n0.5\n\n");
    EXPECT_FALSE(r.exhausted);
}

// The question on row 20 is blanked over 41 columns once answered; a longer
// answer keeps what lies beyond them.
TEST(FeedlineUtility, SquareTubingQuestionIsBlankedAndKeptAsTyped) {
    Design d = workedCalculated(274);
    ScreenRun r = runScreen(feedlineUtility, d, "");
    EXPECT_EQ(r.rows[19], "     Will you be using square tubing? (Y/N)");

    d = workedCalculated(274);
    r = runScreen(feedlineUtility, d, "Y\n");
    EXPECT_EQ(r.rows[19], "");
    EXPECT_EQ(d.FLSQR, "Y");

    d = workedCalculated(274);
    r = runScreen(feedlineUtility, d, "yes\n");
    // The answer starts in column 44, right after the question. The blanking reaches column 45 and
    // takes the y and the e; the s in column 46 stays.
    EXPECT_EQ(r.rows[19], std::string(45, ' ') + "s");
    EXPECT_EQ(d.FLSQR, "yes");
    d = workedCalculated(274);
    // A typed yes is not taken as Y: the spacing is the round one, where square tubing would give
    // 2.924.
    r = runScreen(feedlineUtility, d, "yes\n0.5\n");
    EXPECT_EQ(r.rows[15], "     Feedline spacing = 2.478 inches  (CENTER-TO-CENTER)");  // round
}

TEST(FeedlineUtility, SpacingForRoundAndSquareTubing) {
    struct Case {
        float ZCHAR;
        const char* metric;
        const char* keys;
        const char* spacing;
        const char* diameter;
        // Both are held in inches in either unit mode: 12.7 mm times 0.03937 is stored as
        // 0.499999, not 0.5. FLDIA stays the size entered; the 1.18 of square tubing goes into
        // FLSPC alone.
        float FLSPC, FLDIA;
        const char* FLSQR;
    };
    // Square tubing counts as 1.18 times its side: 0.5 becomes 0.59, and 0.59 * 4.9556 = 2.924
    // inches. At 300 ohms the spacing is d/2 * 10^(Zo/276): 12.217 * 0.25 = 3.054. Zero and
    // negative sizes are carried through, so -0.5 gives the 0.5 result with its sign turned.
    const Case cases[] = {
        {274, "n", "n\n0.5\n", "     Feedline spacing = 2.478 inches  (CENTER-TO-CENTER)",
         "     Feedline tubing O.D. = 0.500 inch", 2.47781658f, 0.5f, "n"},
        {274, "n", "y\n0.5\n", "     Feedline spacing = 2.924 inches  (CENTER-TO-CENTER)",
         "     Feedline tubing O.D. = 0.500 inch", 2.9238236f, 0.5f, "Y"},
        // Below 300 ohms the arccosh form, from 300 the logarithmic one.
        {299, "n", "n\n0.5\n", "     Feedline spacing = 3.041 inches  (CENTER-TO-CENTER)",
         "     Feedline tubing O.D. = 0.500 inch", 3.04104114f, 0.5f, "n"},
        {300, "n", "n\n0.5\n", "     Feedline spacing = 3.054 inches  (CENTER-TO-CENTER)",
         "     Feedline tubing O.D. = 0.500 inch", 3.05419326f, 0.5f, "n"},
        {73, "n", "N\n.5\n", "     Feedline spacing = 0.595 inches  (CENTER-TO-CENTER)",
         "     Feedline tubing O.D. = 0.500 inch", 0.595405936f, 0.5f, "N"},
        {274, "Y", "n\n12.7\n", "     Feedline spacing =  62.9 mm  (CENTER-TO-CENTER)",
         "     Feedline tubing O.D. = 12.7 mm", 2.47781157f, 0.499998987f, "n"},
        {450, "Y", "Y\n12.7\n", "     Feedline spacing = 320.0 mm  (CENTER-TO-CENTER)",
         "     Feedline tubing O.D. = 12.7 mm", 12.596674f, 0.499998987f, "Y"},
        {274, "n", "n\n0\n", "     Feedline spacing = 0.000 inches  (CENTER-TO-CENTER)",
         "     Feedline tubing O.D. = 0.000 inch", 0, 0, "n"},
        {274, "n", "n\n-0.5\n", "     Feedline spacing = -.248%e+1 inches  (CENTER-TO-CENTER)",
         "     Feedline tubing O.D. = -.500 inch", -2.47781658f, -0.5f, "n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " at " + std::to_string(c.ZCHAR));
        Design d = workedCalculated(c.ZCHAR, c.metric);
        ScreenRun r = runScreen(feedlineUtility, d, c.keys);
        EXPECT_EQ(r.rows[15], c.spacing);
        EXPECT_EQ(r.rows[16], c.diameter);
        // A typed y is stored as Y, so the expected FLSQR tells square from round for either
        // letter case.
        const bool square = std::string(c.FLSQR) == "Y";
        // Square tubing adds its note on row 22 and moves the closing prompt from row 23 to row
        // 24.
        EXPECT_EQ(rows(r, 21, 24),
                  square ? (Rows{"", "     Square tubing effective O.D. = 1.18 * O.D.", "",
                                 "     PRESS ENTER TO RETURN TO MAIN MENU"})
                         : (Rows{"", "", "     PRESS ENTER TO RETURN TO MAIN MENU", ""}));
        EXPECT_EQ(d.FLSPC, c.FLSPC);
        EXPECT_EQ(d.FLDIA, c.FLDIA);
        EXPECT_EQ(d.FLSQR, c.FLSQR);
    }
}

TEST(FeedlineUtility, MetricPromptHasNoQuestionMark) {
    Design d = workedCalculated(274, "Y");
    ScreenRun r = runScreen(feedlineUtility, d, "n\n12.7\n");
    EXPECT_EQ(r.rows[13], "     Enter the feedline tubing O.D. or side length in mm: 12.7");
}

TEST(FeedlineUtility, SketchOfTwoTubes) {
    Design d = workedCalculated(274);
    // The sketch is drawn before the first question, so a run without keys already holds it.
    ScreenRun r = runScreen(feedlineUtility, d, "");
    const Framebuffer& p = r.picture;
    const int fg = 15, bg = 9;
    // Dipole halves: every pixel of both horizontal lines.
    for (int x = 190; x <= 310; ++x) EXPECT_EQ(p.at(x, 50), fg) << x;
    // The circles reach from x = 310 to 330, so the upper line ends on the left edge of its tube
    // and this one starts on the right edge of the other.
    for (int x = 330; x <= 450; ++x) EXPECT_EQ(p.at(x, 75), fg) << x;
    EXPECT_EQ(p.at(189, 50), bg);
    EXPECT_EQ(p.at(451, 75), bg);
    // Tube ends: circles of radius 10 round (320,50) and (320,75), hollow.
    for (int cy : {50, 75}) {
        EXPECT_EQ(p.at(320, cy - 10), fg);
        EXPECT_EQ(p.at(320, cy + 10), fg);
        EXPECT_EQ(p.at(310, cy), fg);
        EXPECT_EQ(p.at(330, cy), fg);
        EXPECT_EQ(p.at(320, cy), bg);
        EXPECT_EQ(p.at(320, cy - 11), bg);
    }
    // The tubes running away: end points of the four slanted lines.
    for (auto [x, y] : {std::pair{318, 42}, {358, 2}, {330, 50}, {379, 1}, {318, 67}, {383, 2},
                        {332, 75}, {406, 1}})
        EXPECT_EQ(p.at(x, y), fg) << x << "," << y;
    EXPECT_EQ(p.at(338, 22), fg);  // middle of (318,42)-(358,2)
    EXPECT_EQ(p.at(407, 0), bg);
    // Nothing drawn outside the sketch above the title row.
    int stray = 0;
    // The title is on row 10, so the nine rows above it are searched; 85 is the lowest pixel row
    // of the lower circle, 75 + 10.
    for (int y = 0; y < 9 * kCellHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (p.at(x, y) != bg && (x < 190 || x > 450 || y > 85)) ++stray;
    EXPECT_EQ(stray, 0);
}

}  // namespace
}  // namespace torva::testing

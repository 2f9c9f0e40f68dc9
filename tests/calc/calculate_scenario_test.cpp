// The calculation reached the way a user reaches it: parameter entry from
// the main menu, then C, the feeder search and the feedline utility.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/worked_rows.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

using Rows = std::vector<std::string>;

// 14 to 30 MHz, TAU 0.9, SIGMA 0.16, entered from the main menu.
std::string enterWorkedDesign(char metric, const char* rearDiameter) {
    // The keys answer parameter entry in order: lowest and highest frequency, rear diameter, TAU
    // after the y, then SIGMA, and a last Enter back to the menu. The diameter is text in the unit
    // of the chosen display, so a metric run passes 25.4 where an inch run passes 1.
    return toMenu(metric) + "d14\n30\n" + rearDiameter + "\ny\n.9\n.16\n\n";
}

TEST(CalculateScenario, EntryThenCalculationThenFeedlineUtility) {
    TempDir dir;
    // The two Enters pass the spacing and length tables, 200 is the wanted input impedance and y
    // opens the feedline utility.
    const std::string calculate = enterWorkedDesign('n', "1") + "c\n\n200\ny";
    HeadlessRun r = run(calculate + "n\n.5\n");
    EXPECT_FALSE(r.quit);
    EXPECT_EQ(rows(r, 10, 24), (Rows{
        "                           Feedline Geometry Utility",
        "",
        "     Feedline characteristic impedance =  274 ohms",
        "",
        "     Enter the feedline tubing O.D. or side length in inches: ? .5",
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
    const Design& d = r.design;
    EXPECT_EQ(d.CALCULATED, 1);
    EXPECT_EQ(d.BL, 896.52808f);
    EXPECT_EQ(d.CS[10], d.BL);
    EXPECT_EQ(d.ZCHAR, 274);
    EXPECT_EQ(d.Zin, 199.44337f);
    // The printed formula solved for the spacing: 0.5 x cosh(274 / 120) = 0.5 x 4.9556 = 2.478
    // inches.
    EXPECT_EQ(d.FLSPC, 2.47781658f);

    // Back in the main menu, a second calculation offers the feeder found.
    r = run(calculate + "n\n.5\n\nc\n\n");
    // The feeder is offered because the record still holds 274, which is above 72; otherwise the
    // screen would ask for the wanted impedance here.
    EXPECT_EQ(rows(r, 28, 30), (Rows{" Feeder Impedance (ZCHAR) =  274 ohms",
                                     " Use recalled value of ZCHAR? (Y/N):", ""}));
}

TEST(CalculateScenario, MetricDisplayFromTheMainMenu) {
    TempDir dir;
    HeadlessRun r = run(enterWorkedDesign('y', "25.4") + "c");
    EXPECT_EQ(rows(r, 1, 3),
              (Rows{" Calculation of Design:", "", " Element Spacing:          Cumulative Spacing:"}));
    EXPECT_EQ(rows(r, 4, 13), kWorkedMetricSpacing);
    EXPECT_EQ(rows(r, 14, 15), (Rows{"", " PRESS ENTER TO CONTINUE:"}));

    // n declines the feedline utility and the last Enter leaves the screen, so the first row is
    // the main menu again.
    r = run(enterWorkedDesign('y', "25.4") + "c\n\n50\nn\n");
    EXPECT_EQ(r.rows[0], "                             TORVA 3.40   MAIN MENU");
    EXPECT_EQ(r.design.CALCULATED, 1);
    EXPECT_EQ(r.design.ZCHAR, 73);
}

TEST(CalculateScenario, NothingEnteredYet) {
    TempDir dir;
    HeadlessRun r = run(toMenu('n') + "c");
    EXPECT_EQ(rows(r, 1, 3),
              (Rows{" You must enter design parameters first.", "", "PRESS ENTER TO CONTINUE:"}));
}

}  // namespace
}  // namespace torva::testing

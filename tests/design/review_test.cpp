// The parameter review screen: its page in both unit modes, the keys, the
// guard, and the hand-over to a new entry below the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/screens.h"
#include "support/scenario.h"

namespace torva {
namespace {

using testing::rows;
using testing::run;
using testing::runScreen;
using testing::toMenu;
using Rows = std::vector<std::string>;

// 14 to 30 MHz, 1 inch rear element, TAU 0.9, SIGMA 0.16, then the review.
const std::string kWorked = "d14\n30\n1\ny\n.9\n.16\n\ne";

const Rows kWorkedLeftRows1To3 = {
    " These are the current Design Parameters:",
    "",
    " ELECTRICAL:                           MECHANICAL:",
};
const Rows kWorkedInches = {
    " These are the current Design Parameters:",
    "",
    " ELECTRICAL:                           MECHANICAL:",
    " Lowest  Frequency =  14 MHz           Boomlength =  896.5 in. ( 74.7 ft.)",
    " Highest Frequency =  30 MHz           Number of Elements =  11",
    " TAU   = 0.90                          Front-element dia. = 0.349 inches",
    " SIGMA = 0.16                          Rear-element dia. = 1.000 inches",
    " ALPHA =  8.9 Degrees                  Initial Spacing D(1) = 137.648 inches",
    " Approx. Gain =  8 dBi ( 5.85 dBd)     Longest Element L(1) =  430.15 inches",
    " Front / Back =  17 to  23 dB",
    "",
    " Edit Design Parameters? (Y/N)  Metric/American? (M/A)",
    "",
};
const Rows kWorkedMetric = {
    " These are the current Design Parameters:",
    "",
    " ELECTRICAL:                           MECHANICAL:",
    " Lowest  Frequency =  14 MHz           Boomlength =  22.8 m",
    " Highest Frequency =  30 MHz           Number of Elements =  11",
    " TAU   = 0.90                          Front-element dia. =   8.9 mm",
    " SIGMA = 0.16                          Rear-element dia. =  25.4 mm",
    " ALPHA =  8.9 Degrees                  Initial Spacing D(1) =  3.496 m",
    " Approx. Gain =  8 dBi ( 5.85 dBd)     Longest Element L(1) = 10.9 m",
    " Front / Back =  17 to  23 dB",
    "",
    " Edit Design Parameters? (Y/N)  Metric/American? (M/A)",
    "",
};

TEST(ReviewScreen, WorkedExampleInInches) {
    testing::TempDir dir;
    const auto r = run(toMenu('n') + kWorked);
    EXPECT_EQ(rows(r, 1, 13), kWorkedInches);
    EXPECT_EQ(r.design.ALPHA, 8.8806686f);
    EXPECT_EQ(r.design.GAIN, 8.0f);
    EXPECT_EQ(r.design.FB, 20.0f);
}

TEST(ReviewScreen, WorkedExampleInMetricDisplay) {
    testing::TempDir dir;
    // Entered in metric display, with the rear diameter in millimetres.
    auto r = run(toMenu('y') + "d14\n30\n25.4\ny\n.9\n.16\n\ne");
    EXPECT_EQ(rows(r, 1, 13), kWorkedMetric);
    // Entered in inches, then switched with M and back with A; other keys
    // are ignored.
    r = run(toMenu('n') + kWorked + "xm");
    EXPECT_EQ(rows(r, 1, 13), kWorkedMetric);
    EXPECT_EQ(r.design.METRIC, "Y");
    r = run(toMenu('n') + kWorked + "MqA");
    EXPECT_EQ(rows(r, 1, 13), kWorkedInches);
    EXPECT_EQ(r.design.METRIC, "n");
}

TEST(ReviewScreen, KeyNGoesBackToTheMainMenu) {
    testing::TempDir dir;
    const auto r = run(toMenu('n') + kWorked + "n");
    EXPECT_EQ(r.rows[0], "                             TORVA 3.40   MAIN MENU");
}

TEST(ReviewScreen, RefusesBeforeAnyEntry) {
    testing::TempDir dir;
    const auto r = run(toMenu('n') + "e");
    EXPECT_EQ(rows(r, 1, 4), (Rows{
        " You must enter design parameters first.",
        "",
        "PRESS ENTER TO CONTINUE:",
        "",
    }));
    EXPECT_EQ(run(toMenu('n') + "e\n").rows[0],
              "                             TORVA 3.40   MAIN MENU");
}

// A design with SIGMA below the gain table: the gain message takes row 9,
// where the right column's longest-element line overwrites it from column
// 40, and the gain lines move down to rows 10 and 11.
TEST(ReviewScreen, GainMessagePushesTheGainLinesDown) {
    Design d;
    d.ENTERED = 1;
    d.F1 = 14;
    d.FH = 30;
    d.TAU = 0.9f;
    d.SIGMA = 0.02f;
    d.N = 11;
    d.BL = 112.5f;
    d.DIAF = 0.5f;
    d.DIAR = 1;
    d.D[1] = 17.2f;
    d.L[1] = 430.14859f;
    d.GAIN = 7;
    const auto r = runScreen(reviewParameters, d, "");
    EXPECT_EQ(Rows(r.rows.begin(), r.rows.begin() + 13), (Rows{
        " These are the current Design Parameters:",
        "",
        " ELECTRICAL:                           MECHANICAL:",
        " Lowest  Frequency =  14 MHz           Boomlength =  112.5 in. (  9.4 ft.)",
        " Highest Frequency =  30 MHz           Number of Elements =  11",
        " TAU   = 0.90                          Front-element dia. = 0.500 inches",
        " SIGMA = 0.02                          Rear-element dia. = 1.000 inches",
        " ALPHA = 51.3 Degrees                  Initial Spacing D(1) =  17.200 inches",
        " SIGMA IS BELOW LIMIT, GAIN AND F/B SETLongest Element L(1) =  430.15 inches",
        " Approx. Gain =  0 dBi (-2.15 dBd)",
        " Front / Back = -3 to  3 dB",
        " Edit Design Parameters? (Y/N)  Metric/American? (M/A)",
        "",
    }));
    EXPECT_EQ(d.GAIN, 0.0f);
}

// A design read from a file that held nothing: every value 0. The angle is
// a right angle, shown through its pattern.
TEST(ReviewScreen, DesignOfZeros) {
    Design d;
    d.ENTERED = 1;
    const auto r = runScreen(reviewParameters, d, "");
    EXPECT_EQ(r.rows[7], " ALPHA = 90.0 Degrees                  Initial Spacing D(1) =   0.000 inches");
    EXPECT_EQ(d.ALPHA, 90.000076f);
    EXPECT_EQ(r.rows[8], " SIGMA IS BELOW LIMIT, GAIN AND F/B SETLongest Element L(1) =    0.00 inches");
    EXPECT_EQ(r.rows[3], " Lowest  Frequency =  0 MHz            Boomlength =    0.0 in. (  0.0 ft.)");
}

// SIGMA above the table: the page shows the earlier gain estimate beside
// the front-to-back range of the current TAU.
TEST(ReviewScreen, SigmaAboveTheTableKeepsTheShownGain) {
    Design d;
    d.ENTERED = 1;
    d.TAU = 0.95f;
    d.SIGMA = 0.3f;
    d.GAIN = 7.5f;
    const auto r = runScreen(reviewParameters, d, "");
    EXPECT_EQ(Rows(r.rows.begin() + 8, r.rows.begin() + 12), (Rows{
        " SIGMA IS ABOVE LIMIT                  Longest Element L(1) =    0.00 inches",
        " Approx. Gain =  7.5 dBi ( 5.35 dBd)",
        " Front / Back =  22 to  28 dB",
        " Edit Design Parameters? (Y/N)  Metric/American? (M/A)",
    }));
    EXPECT_EQ(d.GAIN, 7.5f);
}

// Y: a new entry below the page, from row 13, keeping the title; the
// record is marked as not calculated at once.
TEST(ReviewScreen, EditStartsTheEntryBelowThePage) {
    testing::TempDir dir;
    auto r = run(toMenu('n') + kWorked + "y14\n");
    EXPECT_EQ(rows(r, 1, 14), [] {
        Rows page = kWorkedInches;
        page[12] = "Enter Lowest Frequency (MHz):14";
        page.push_back("Enter Highest Frequency (MHz):");
        return page;
    }());

    Design d;
    d.ENTERED = 1;
    d.CALCULATED = 1;
    d.TITLE = "MY BEAM";
    d.F1 = 14;
    d.FH = 30;
    d.TAU = 0.9f;
    d.SIGMA = 0.16f;
    // A whole new design by the element-count method; the page scrolls up
    // as the dialogue runs on.
    const auto s = runScreen(reviewParameters, d, "Y7\n21\n0.5\nn\nn\n12\n300\n\n");
    EXPECT_EQ(d.TITLE, "MY BEAM");
    EXPECT_EQ(d.CALCULATED, 0.0f);
    EXPECT_EQ(d.F1, 7.0f);
    EXPECT_EQ(d.N, 12.0f);
    EXPECT_EQ(d.BL, 300.0f);
    EXPECT_FALSE(s.exhausted);  // back to the caller after the continue prompt
    // The page has moved up by one row to make room.
    EXPECT_EQ(s.rows[10], " Edit Design Parameters? (Y/N)  Metric/American? (M/A)");
    EXPECT_EQ(Rows(s.rows.begin() + 11, s.rows.end()), (Rows{
        "Enter Lowest Frequency (MHz):7",
        "Enter Highest Frequency (MHz):21",
        "Enter rear-element diameter (inches):0.5",
        "Do you wish to base design on TAU and SIGMA? (Y/N) n",
        "Do you wish to evaluate a known design? (Y/N) n",
        "",
        "The design will be based on the specified number of elements",
        "and the boom length.",
        "Enter number of elements:12",
        "Enter boomlength in inches: (Enter 0 to use Feet) 300",
        "TAU = 0.88",
        "Initial Spacing D(1) =  46.952 inches",
        "Longest Element L(1) = 860.297 inches",
        "SIGMA = 0.03",
        " SIGMA IS BELOW LIMIT, GAIN AND F/B SET TO ZERO",
        "Approx. Gain =  0 dBi ( -2.15 dBd )",
        "Front-to-Back = -3 to  3 dB",
        "",
        "PRESS ENTER TO CONTINUE:",
    }));
}

}  // namespace
}  // namespace torva

// Parameter entry through the program's own start-up and main menu, as the
// headless runner drives it: typed answers in, screen rows and the design
// record out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "design/screens.h"
#include "format/numfmt.h"
#include "support/scenario.h"

namespace torva {
namespace {

using testing::rows;
using testing::run;
using testing::runScreen;
using testing::toMenu;
using Rows = std::vector<std::string>;

// The answers that reach the main menu in inch display, then d, the menu key for parameter entry.
// What a test adds goes to the dialogue in the order of its prompts, so one answer more or less
// shifts all that follow.
const std::string kInches = toMenu('n') + "d";
const std::string kMetric = toMenu('y') + "d";

// 14 to 30 MHz, 1 inch rear element, TAU 0.9, SIGMA 0.16.
const std::string kWorkedAnswers = "14\n30\n1\ny\n.9\n.16\n";

// The summary can be followed by hand. L(1) is 6022.08 / 14 = 430.149 inches, D(1) is 2 x 0.16 x
// 430.149 = 137.648, and ten spacings shrinking by 0.9 add up to 896.528.
TEST(ParameterEntry, TauSigmaMethodInInches) {
    testing::TempDir dir;
    const auto r = run(kInches + kWorkedAnswers);
    // rows counts screen rows from 1 and includes both ends, while r.rows is a plain vector
    // counted from 0, so row 3 here is r.rows[2] in the tests below.
    EXPECT_EQ(rows(r, 1, 18), (Rows{
        "Enter Lowest Frequency (MHz):14",
        "Enter Highest Frequency (MHz):30",
        "Enter rear-element diameter (inches):1",
        "Do you wish to base design on TAU and SIGMA? (Y/N) y",
        "Enter 'TAU' ( .76 - .98 ) :.9",
        "Optimum SIGMA is: 0.17",
        "Enter 'SIGMA' ( .01 - .20 ) :.16",
        "Number of Elements =  11",
        "Boomlength =  896.528 inches",
        "           =  74.7 feet",
        "TAU =  0.9",
        "SIGMA =  0.16",
        "Approx. Gain =  8 dBi (  5.85 dBd )",
        "Initial Spacing D(1) = 137.648 inches",
        "Longest Element L(1) =  430.15 inches",
        "",
        "PRESS ENTER TO CONTINUE:",
        "",
    }));
    const Design& d = r.design;
    EXPECT_EQ(d.TITLE, "UNTITLED DESIGN ");
    EXPECT_EQ(d.N, 11.0f);
    EXPECT_EQ(d.L[1], 430.14859f);
    EXPECT_EQ(d.D[1], 137.64755f);
    EXPECT_EQ(d.BL, 896.52808f);
    EXPECT_EQ(d.DIAF, 0.34867835f);
    EXPECT_EQ(d.DIA, 1.0f);
    EXPECT_EQ(d.FA, 39.0f);
    EXPECT_EQ(d.GAIN, 8.0f);
    EXPECT_EQ(d.FB, 20.0f);
    EXPECT_EQ(d.ENTERED, 1.0f);
    EXPECT_EQ(d.CALCULATED, 0.0f);
    // Every spacing follows from the one before it by TAU.
    EXPECT_EQ(d.D[2], float(double(d.D[1]) * d.TAU));
    // D(10) is the last spacing of eleven elements, since N elements leave N - 1 gaps. Each
    // product is formed in double and rounded to single before the next one uses it, so raising
    // TAU to a power instead could miss this exact equality.
    EXPECT_EQ(d.D[10], float(double(d.D[9]) * d.TAU));
}

TEST(ParameterEntry, TauSigmaMethodInMetres) {
    testing::TempDir dir;
    const auto r = run(kMetric + "14\n30\n25.4\ny\n.9\n.16\n");
    EXPECT_EQ(rows(r, 8, 17), (Rows{
        "Number of Elements =  11",
        "Boomlength =  22.8 meters",
        "TAU =  0.9",
        "SIGMA =  0.16",
        "Approx. Gain =  8 dBi (  5.85 dBd )",
        "Initial Spacing D(1) =   3.5 meters",
        "Longest Element L(1) =  10.926 meters",
        "",
        "PRESS ENTER TO CONTINUE:",
        "",
    }));
    EXPECT_EQ(r.rows[2], "Enter rear-element diameter (mm):25.4");
    // Lengths are kept in inches whatever the display.
    EXPECT_EQ(r.design.DIAR, float(25.4f / 1000.0 * 39.37f));
    EXPECT_EQ(r.design.DIA, r.design.DIAR);
}

// Here TAU comes from the element count: (14 / 39)^(1/9) = 0.892 makes nine steps span the band
// from F1 to FA. D(1) is then the first term that makes nine spacings fill the 240 inch boom, 240
// x (1 - TAU) / (1 - TAU^9) = 40.283, and SIGMA follows from it.
TEST(ParameterEntry, ElementCountMethod) {
    testing::TempDir dir;
    const auto r = run(kInches + "14\n30\n1\nn\nn\n10\n240\n");
    EXPECT_EQ(rows(r, 4, 19), (Rows{
        "Do you wish to base design on TAU and SIGMA? (Y/N) n",
        "Do you wish to evaluate a known design? (Y/N) n",
        "",
        "The design will be based on the specified number of elements",
        "and the boom length.",
        "Enter number of elements:10",
        "Enter boomlength in inches: (Enter 0 to use Feet) 240",
        "TAU = 0.89",
        "Initial Spacing D(1) =  40.283 inches",
        "Longest Element L(1) = 430.149 inches",
        "SIGMA = 0.05",
        "Approx. Gain =  6.5 dBi (  4.35 dBd )",
        "Front-to-Back =  13 to  19 dB",
        "",
        "PRESS ENTER TO CONTINUE:",
        "",
    }));
    const Design& d = r.design;
    // The nine spacings of the series add up to the boom.
    double boom = 0, spacing = d.D[1];
    for (int i = 1; i <= 9; ++i, spacing *= d.TAU) boom += spacing;
    EXPECT_NEAR(boom, 240.0, 1e-3);
    EXPECT_EQ(d.FH, 30.0f);
    EXPECT_EQ(d.SIGMA, float(d.D[1] / (2.0 * d.L[1])));
    EXPECT_EQ(d.DIAF, float(std::pow(double(d.TAU), 9.0) * d.DIAR));
    EXPECT_EQ(d.TAUSIGMA, "n");
    EXPECT_EQ(d.KNOWN, "n");
    EXPECT_EQ(d.ENTERED, 1.0f);
}

TEST(ParameterEntry, KnownDesignMatchesTheInitialSpacing) {
    testing::TempDir dir;
    const auto r = run(kInches + "14\n30\n1\nn\ny\n10\n240\n50\n");
    EXPECT_EQ(rows(r, 11, 19), (Rows{
        "Enter initial spacing D(1) in inches: 50",
        "TAU = 0.83",
        "Initial Spacing D(1) =  50.001 inches",
        "Longest Element L(1) = 430.149 inches",
        "SIGMA = 0.06",
        "Approx. Gain =  6 dBi (  3.85 dBd )",
        "Front-to-Back =  9 to  15 dB",
        "",
        "PRESS ENTER TO CONTINUE:",
    }));
    const Design& d = r.design;
    // The match is held to 0.001 inch, not exactly, which is why the screen can show 50.001 for a
    // typed 50. S keeps the value as typed.
    EXPECT_LE(std::fabs(d.D[1] - 50.0f), 0.001f);
    EXPECT_EQ(d.S, 50.0f);
    EXPECT_EQ(d.KNOWN, "Y");  // "y" is kept as "Y"
    EXPECT_EQ(d.F1, 14.0f);
    EXPECT_GT(d.FH, 30.0f);
    EXPECT_NEAR(d.FA / d.FH, 1.3, 1e-5);
}

TEST(ParameterEntry, KnownDesignInMetresAndBelowTheEvenSpacing) {
    testing::TempDir dir;
    // 1.27 m typed; the spacing in inches is matched.
    auto r = run(kMetric + "14\n30\n25.4\nn\nY\n10\n6.096\n1.27\n");
    EXPECT_EQ(r.rows[10], "Enter initial spacing D(1) in meters: 1.27");
    EXPECT_EQ(r.rows[12], "Initial Spacing D(1) =   1.3 meters");
    // 6022.08 / 14 = 430.1486 inches, 10.9258 m through "###.###".
    EXPECT_EQ(r.rows[13], "Longest Element L(1) =  10.926 meters");
    // The metric row shows one decimal only, too coarse to judge the match, so the closeness is
    // checked on the record in inches: 39.37 x 1.27 = 49.9999.
    EXPECT_LE(std::fabs(r.design.D[1] - float(39.37f * 1.27)), 0.001f);
    // A first spacing shorter than an even share of the boom needs spacings
    // that grow towards the front: TAU goes above 1 and FH below F1,
    // without a message.
    r = run(kInches + "14\n30\n1\nn\ny\n10\n240\n20\n");
    EXPECT_LE(std::fabs(r.design.D[1] - 20.0f), 0.001f);
    // Nine equal gaps on 240 inches would be 26.67 each, and 20 is less. FA is F1 / TAU^9, so a
    // TAU of 1.07 puts FA, and FH with it, under 14 MHz.
    EXPECT_GT(r.design.TAU, 1.0f);
    EXPECT_LT(r.design.FH, r.design.F1);
    EXPECT_EQ(r.rows[11], "TAU = 1.07");
    EXPECT_EQ(r.rows[12], "Initial Spacing D(1) =  20.001 inches");
}

TEST(ParameterEntry, UnreachableSpacingIsAskedForAgain) {
    testing::TempDir dir;
    // On a boom of 100 000 inches a spacing near 20 000 inches is held only
    // to 1/512 inch, so 20000.3 can never come within 0.001 inch.
    const auto r = run(kInches + "14\n30\n1\nn\ny\n10\n100000\n20000.3\n20000\n");
    EXPECT_EQ(rows(r, 11, 14), (Rows{
        "Enter initial spacing D(1) in inches: 20000.3",
        "  This initial spacing cannot be matched - try again.",
        "Enter initial spacing D(1) in inches: 20000",
        "TAU = 0.84",
    }));
    EXPECT_EQ(r.design.S, 20000.0f);
    EXPECT_LE(std::fabs(r.design.D[1] - 20000.0f), 0.001f);
    // The second solve starts again from the frequencies as typed.
    const auto again = run(kInches + "14\n30\n1\nn\ny\n10\n100000\n20000\n");
    // Compared exactly with a run that had no failed attempt, so any shift that the refused
    // spacing left behind in FH or FA would show here.
    EXPECT_EQ(r.design.FH, again.design.FH);
    EXPECT_EQ(r.design.FA, again.design.FA);
    EXPECT_EQ(r.design.D[1], again.design.D[1]);
}

// The script walks through the limits on the frequencies and the diameter. An empty answer and
// letters are refused like 0.5, while 1 itself passes. The highest frequency must exceed the
// lowest and stay within 15 times it. A diameter that is too small gets no message, just the
// prompt again; one that is too large is told so.
TEST(ParameterEntry, RefusalsOfTheCommonPart) {
    testing::TempDir dir;
    const auto r = run(kInches + "0.5\n\nabc\n1\n1\n0\n16\n15\n0.005\n9\n8\ny\n");
    EXPECT_EQ(rows(r, 1, 20), (Rows{
        "Enter Lowest Frequency (MHz):0.5",
        " Enter Frequency greater than 1 MHz.",
        "Enter Lowest Frequency (MHz):",
        " Enter Frequency greater than 1 MHz.",
        "Enter Lowest Frequency (MHz):abc",
        " Enter Frequency greater than 1 MHz.",
        "Enter Lowest Frequency (MHz):1",
        "Enter Highest Frequency (MHz):1",
        " Highest Frequency must be greater than lowest!!",
        "Enter Highest Frequency (MHz):0",
        " Highest Frequency must be greater than lowest!!",
        "Enter Highest Frequency (MHz):16",
        " Frequency Ratio exceeds 15:1",
        "Enter Highest Frequency (MHz):15",
        "Enter rear-element diameter (inches):0.005",
        "Enter rear-element diameter (inches):9",
        "Element diameters are too large!",
        "Enter rear-element diameter (inches):8",
        "Do you wish to base design on TAU and SIGMA? (Y/N) y",
        "Enter 'TAU' ( .76 - .98 ) :",
    }));
    EXPECT_EQ(r.design.F1, 1.0f);
    EXPECT_EQ(r.design.FH, 15.0f);  // a ratio of exactly 15 is allowed
    EXPECT_EQ(r.design.DIAR, 8.0f);
}

TEST(ParameterEntry, FrequencyLimitsAndNarrowBand) {
    testing::TempDir dir;
    // With 700 MHz at the low end, 10001 / 700 is about 14.3, under the 15:1 limit, so the refusal
    // can only come from the 10,000 MHz limit, and 10000 itself passes.
    auto r = run(kInches + "700\n10001\n10000\n1\n");
    EXPECT_EQ(rows(r, 2, 5), (Rows{
        "Enter Highest Frequency (MHz):10001",
        " Enter Frequency < 10,000 MHz.",
        "Enter Highest Frequency (MHz):10000",
        "Enter rear-element diameter (inches):1",
    }));
    // A narrow band only warns, and skips the ratio and frequency limits.
    r = run(kInches + "9000\n10500\n");
    // 10500 / 9000 is about 1.17, a narrow band, so 10500 is taken although it is above 10,000.
    EXPECT_EQ(rows(r, 2, 4), (Rows{
        "Enter Highest Frequency (MHz):10500",
        "  Narrowband designs will have less gain and higher VSWR than shown!",
        "Enter rear-element diameter (inches):",
    }));
    // 12/10 lies just below the single 1.2.
    r = run(kInches + "10\n12\n");
    EXPECT_EQ(r.rows[2], "  Narrowband designs will have less gain and higher VSWR than shown!");
    r = run(kInches + "10\n12.1\n");
    EXPECT_EQ(r.rows[2], "Enter rear-element diameter (inches):");
}

TEST(ParameterEntry, MetricDiameterLimits) {
    testing::TempDir dir;
    const auto r = run(kMetric + "14\n30\n0.2\n204\n0.25\n");
    EXPECT_EQ(rows(r, 3, 7), (Rows{
        "Enter rear-element diameter (mm):0.2",
        "Enter rear-element diameter (mm):204",
        "Element diameters are too large!",
        "Enter rear-element diameter (mm):0.25",
        "Do you wish to base design on TAU and SIGMA? (Y/N)",
    }));
    // 0.25 / 1000 x 39.37 = 0.0098425 inch. The script ends at the next question, so DIAR and DIA
    // must both be stored as soon as the diameter is accepted, before a design method is chosen.
    EXPECT_EQ(r.design.DIAR, 0.0098425001f);
    EXPECT_EQ(r.design.DIA, 0.0098425001f);
    // 203.2 mm is 8 inches less a little, and allowed.
    EXPECT_EQ(run(kMetric + "14\n30\n203.2\n").rows[3],
              "Do you wish to base design on TAU and SIGMA? (Y/N)");
}

// An empty answer to the TAU and SIGMA question counts as no. The count is refused at 3, 66 and
// 7.5 and taken at 65. On the 240 inch boom a first spacing of 61 is refused, while 60, exactly a
// quarter of it, goes through. The TAU of 0.75 that results draws a warning, but the dialogue
// still finishes.
TEST(ParameterEntry, RefusalsOfTheElementCountMethod) {
    testing::TempDir dir;
    const auto r = run(kInches + "14\n30\n1\n\ny\n3\n66\n7.5\n65\n240\n61\n60\n");
    EXPECT_EQ(rows(r, 4, 30), (Rows{
        "Do you wish to base design on TAU and SIGMA? (Y/N)",
        "Do you wish to evaluate a known design? (Y/N) y",
        "",
        "The design will be based on the specified number of elements",
        "and the boom length.",
        "Enter number of elements:3",
        "The number of elements must be greater than 3 and less than 65.",
        "Enter number of elements:66",
        "The number of elements must be greater than 3 and less than 65.",
        "Enter number of elements:7.5",
        "The number of elements must be a whole number.",
        "Enter number of elements:65",
        "Enter boomlength in inches: (Enter 0 to use Feet) 240",
        "Enter initial spacing D(1) in inches: 61",
        "  Initial spacing is too large - try again.",
        "Enter initial spacing D(1) in inches: 60",
        "TAU = 0.75",
        " TAU is outside of useable range  -  please select more elements.",
        "Initial Spacing D(1) =  60.000 inches",
        "Longest Element L(1) = 430.149 inches",
        "SIGMA = 0.07",
        "Approx. Gain =  6 dBi (  3.85 dBd )",
        "Front-to-Back =  5 to  11 dB",
        "",
        "PRESS ENTER TO CONTINUE:",
        "",
        "",
    }));
    EXPECT_EQ(r.design.N, 65.0f);
    EXPECT_LE(std::fabs(r.design.D[1] - 60.0f), 0.001f);
    // 4 is allowed too.
    EXPECT_EQ(run(kInches + "14\n30\n1\nn\nn\n4\n").rows[9],
              "Enter boomlength in inches: (Enter 0 to use Feet)");
}

TEST(ParameterEntry, BoomLengthInFeet) {
    testing::TempDir dir;
    auto r = run(kInches + "14\n30\n1\nn\nn\n10\n0\n20\n");
    EXPECT_EQ(rows(r, 10, 12), (Rows{
        "Enter boomlength in inches: (Enter 0 to use Feet) 0",
        "Enter boomlength in feet: 20",
        "TAU = 0.89",
    }));
    // Feet become inches at once, 20 x 12 = 240, and the answer in feet is kept beside them in
    // BLFT.
    EXPECT_EQ(r.design.BL, 240.0f);
    EXPECT_EQ(r.design.BLFT, 20.0f);
    r = run(kMetric + "14\n30\n25.4\nn\nn\n10\n0\n0\n");
    EXPECT_EQ(r.rows[9], "Enter boomlength in meters: 0");
    EXPECT_EQ(r.rows[10], "Enter boomlength in feet: 0");
    // A boom of 0 is accepted on this path. A known design refuses it, because its typed spacing
    // has to fit on the boom.
    EXPECT_EQ(r.design.BL, 0.0f);
}

TEST(ParameterEntry, RefusalsOfTheTauSigmaMethod) {
    testing::TempDir dir;
    // 10 to 25.6 MHz with TAU 0.98 needs 61 elements; 25.5 MHz needs 60.
    auto r = run(kInches + "10\n25.6\n1\nY\n.75\n.99\n.98\n.21\n.009\n.05\n.95\n.2\n");
    EXPECT_EQ(rows(r, 4, 20), (Rows{
        "Do you wish to base design on TAU and SIGMA? (Y/N) Y",
        "Enter 'TAU' ( .76 - .98 ) :.75",
        "Enter 'TAU' ( .76 - .98 ) :.99",
        "Enter 'TAU' ( .76 - .98 ) :.98",
        "Optimum SIGMA is: 0.19",
        "Enter 'SIGMA' ( .01 - .20 ) :.21",
        "Enter 'SIGMA' ( .01 - .20 ) :.009",
        "Enter 'SIGMA' ( .01 - .20 ) :.05",
        "Number of elements exceeds 60.  Please choose a lower TAU.",
        "Enter 'TAU' ( .76 - .98 ) :.95",
        "Optimum SIGMA is: 0.18",
        "Enter 'SIGMA' ( .01 - .20 ) :.2",
        "Number of Elements =  24",
        "Boomlength = 3336.922 inches",
        "           = 278.1 feet",
        " Boom length is impractical for aluminum tubing construction.",
        "TAU =  0.95",
    }));
    r = run(kInches + "10\n25.5\n1\ny\n.98\n.05\n");
    EXPECT_EQ(r.rows[7], "Number of Elements =  60");
    EXPECT_EQ(r.design.N, 60.0f);
    // The expected boom is summed the way the record rounds it: each partial sum is cut to single
    // before the next spacing is added. A sum kept in double, or a closed formula, could differ in
    // the last bits after 59 terms.
    EXPECT_EQ(r.design.BL, [&] {
        float boom = r.design.D[1];
        for (int i = 2; i <= 59; ++i) boom = float(double(boom) + r.design.D[i]);
        return boom;
    }());
}

TEST(ParameterEntry, LongBoomWarningInMetres) {
    testing::TempDir dir;
    const auto r = run(kMetric + "10\n25.6\n25.4\ny\n.95\n.2\n");
    EXPECT_EQ(rows(r, 8, 11), (Rows{
        "Number of Elements =  24",
        "Boomlength =  84.8 meters",
        " Boom length is impractical for aluminum tubing construction.",
        "TAU =  0.95",
    }));
}

// SIGMA 0.02 passes the prompt, whose range starts at .01, but lies below the gain table. The gain
// message then lands between the SIGMA and gain rows, and the gain of 0 dBi reads as 0 - 2.15 =
// -2.15 dBd.
TEST(ParameterEntry, GainMessageInTheSummary) {
    testing::TempDir dir;
    const auto r = run(kInches + "14\n30\n1\ny\n.9\n.02\n");
    EXPECT_EQ(rows(r, 11, 14), (Rows{
        "TAU =  0.9",
        "SIGMA =  2.e-002",
        " SIGMA IS BELOW LIMIT, GAIN AND F/B SET TO ZERO",
        "Approx. Gain =  0 dBi ( -2.15 dBd )",
    }));
}

// The rear element's length at 144 MHz: thin, medium and thick tubes.
TEST(ParameterEntry, LongestElementRule) {
    struct Case {
        const char* diameter;
        float L1;
    };
    // The ratio is length over diameter, and the length used changes on the way. The thin-tube
    // length 6022.08 / 144 = 41.82 comes first: 41.82 / 0.3983 = 104.996 is below 105, so 5904 /
    // 144 = 41.0 replaces it. The second test uses that shorter length: 41.0 / 0.482 = 85.06 keeps
    // it, 41.0 / 0.483 = 84.89 does not. With 41.82 in the second test, 0.483 would give 86.58 and
    // still count as medium.
    const Case cases[] = {
        {"0.398", float(double(6022.08f) / 144)},   // ratio 105.08
        {"0.3983", float(5904.0 / 144)},            // 104.996
        {"0.482", float(5904.0 / 144)},             // 85.06
        {"0.483", float(double(5785.92f) / 144)},   // below 85
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.diameter);
        Design d;
        // runScreen calls the dialogue directly on this record, without start-up or menu, and the
        // last empty line answers the continue prompt.
        runScreen(enterParameters, d, std::string("144\n148\n") + c.diameter + "\ny\n.9\n.1\n\n");
        EXPECT_EQ(d.L[1], c.L1);
    }
    Design d;
    runScreen(enterParameters, d, "144\n148\n0.398\ny\n.9\n.1\n\n");
    EXPECT_EQ(formatPattern("####.##", d.L[1]), "  41.82");
}

// The answers to the method and known-design questions, the typed spacing
// and the boom in feet stay in the record for the rest of the run.
TEST(ParameterEntry, WorkingAnswersStayForTheRun) {
    // The same record goes through both runs. The second takes the TAU and SIGMA path, which does
    // not ask about a known design, a spacing or feet, so KNOWN, S and BLFT still hold the first
    // run's answers while TAUSIGMA is replaced.
    Design d;
    runScreen(enterParameters, d, "14\n30\n1\nn\ny\n10\n0\n20\n50\n\n");
    runScreen(enterParameters, d, "14\n30\n1\ny\n.9\n.16\n\n");
    EXPECT_EQ(d.TAUSIGMA, "y");
    EXPECT_EQ(d.KNOWN, "Y");
    EXPECT_EQ(d.S, 50.0f);
    EXPECT_EQ(d.BLFT, 20.0f);
}

// Answers that no later answer could follow, or that make no design, are
// asked again with their line, and the dialogue then goes on to its end.
TEST(ParameterEntry, AnswersThatLeaveNoWayForwardAreAskedAgain) {
    struct Case {
        const char* what;
        std::string script;
        int firstRow;
        Rows rows;
    };
    // The extreme numbers sit around the largest single, about 3.4028e38. 1e39 is beyond it and
    // reads as infinity. 3.1e38 is finite, but 1.3 times it is not, so FA would overflow; the
    // ratio 3.1 / 3 counts as a narrow band, so the 10,000 MHz limit does not stop it earlier. A
    // boom of 3.4e38 is just finite and gets past its prompt, only to fail at the spacing, and
    // there the dialogue goes back to the boom.
    const Case cases[] = {
        {"a lowest frequency that reads as infinity, or the largest single",
         kInches + "1e39\n3.4028235e38\n0\n14\n30\n", 1,
         {"Enter Lowest Frequency (MHz):1e39",
          " Frequency is too large - try again.",
          "Enter Lowest Frequency (MHz):3.4028235e38",
          " Frequency is too large - try again.",
          "Enter Lowest Frequency (MHz):0",
          " Enter Frequency greater than 1 MHz.",
          "Enter Lowest Frequency (MHz):14",
          "Enter Highest Frequency (MHz):30",
          "Enter rear-element diameter (inches):"}},
        {"an initial spacing of zero (an empty answer) or below",
         kInches + "14\n30\n1\nn\ny\n10\n240\n\n-5\n61\n50\n", 11,
         {"Enter initial spacing D(1) in inches:",
          "  Initial spacing must be greater than zero - try again.",
          "Enter initial spacing D(1) in inches: -5",
          "  Initial spacing must be greater than zero - try again.",
          "Enter initial spacing D(1) in inches: 61",
          "  Initial spacing is too large - try again.",
          "Enter initial spacing D(1) in inches: 50",
          "TAU = 0.83",
          "Initial Spacing D(1) =  50.001 inches"}},
        {"a negative initial spacing in metres",
         kMetric + "14\n30\n25.4\nn\ny\n10\n6.096\n-0.1\n1.27\n", 11,
         {"Enter initial spacing D(1) in meters: -0.1",
          "  Initial spacing must be greater than zero - try again.",
          "Enter initial spacing D(1) in meters: 1.27",
          "TAU = 0.83",
          "Initial Spacing D(1) =   1.3 meters"}},
        {"a known design's boom that leaves no room for a first spacing",
         kInches + "14\n30\n1\nn\ny\n10\n0\n0\n-240\n1e39\n0\n20\n50\n", 10,
         {"Enter boomlength in inches: (Enter 0 to use Feet) 0",
          "Enter boomlength in feet: 0",
          "  Boom length must be greater than zero - try again.",
          "Enter boomlength in inches: (Enter 0 to use Feet) -240",
          "  Boom length must be greater than zero - try again.",
          "Enter boomlength in inches: (Enter 0 to use Feet) 1e39",
          "  Boom length is too large - try again.",
          "Enter boomlength in inches: (Enter 0 to use Feet) 0",
          "Enter boomlength in feet: 20",
          "Enter initial spacing D(1) in inches: 50",
          "TAU = 0.83"}},
        {"a band so high that no TAU gives a finite element count",
         kInches + "3e38\n3.1e38\n14\n30\n", 1,
         {"Enter Lowest Frequency (MHz):3e38",
          "Enter Highest Frequency (MHz):3.1e38",
          "  Narrowband designs will have less gain and higher VSWR than shown!",
          " This band is too high for any TAU - enter the frequencies again.",
          "Enter Lowest Frequency (MHz):14",
          "Enter Highest Frequency (MHz):30",
          "Enter rear-element diameter (inches):"}},
        {"a known design's boom too long to match the spacing typed",
         kInches + "14\n30\n1\nn\ny\n10\n3.4e38\n100\n240\n50\n", 10,
         {"Enter boomlength in inches: (Enter 0 to use Feet) 3.4e38",
          "Enter initial spacing D(1) in inches: 100",
          "  This initial spacing cannot be matched - try again.",
          "  No spacing may match on a boom this long - enter the boom length again.",
          "Enter boomlength in inches: (Enter 0 to use Feet) 240",
          "Enter initial spacing D(1) in inches: 50",
          "TAU = 0.83"}},
    };
    testing::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = run(c.script);
        EXPECT_EQ(rows(r, c.firstRow, c.firstRow + int(c.rows.size()) - 1), c.rows);
    }
}

TEST(ParameterEntry, FreshEntryClearsTheScreenAndNamesTheDesign) {
    Design d;
    d.TITLE = "MY BEAM";
    d.CALCULATED = 1;
    // The screen holds something before the entry starts.
    auto r = runScreen(
        [](Screen& s, Design& design) {
            // This text would still stand in the first row if the entry did not clear the screen,
            // and the first prompt would not be there alone.
            s.print("left over");
            enterParameters(s, design);
        },
        d, "14\n");
    EXPECT_EQ(r.rows[0], "Enter Lowest Frequency (MHz):14");
    EXPECT_EQ(d.TITLE, "UNTITLED DESIGN ");
    EXPECT_EQ(d.CALCULATED, 0.0f);
    EXPECT_EQ(d.ENTERED, 0.0f);  // not yet: the dialogue is not finished
}

}  // namespace
}  // namespace torva

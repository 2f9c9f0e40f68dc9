// The calculation screen: element tables, the front-element check, the
// feeder search with its advice, and the designs it must refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "calc/screens.h"
#include "calc/worked_rows.h"
#include "model/calculation.h"
#include "support/designs.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

using Rows = std::vector<std::string>;

const Rows kWorkedSpacing = {
    " D( 1) = 137.648 inches     137.648 inches",
    " D( 2) = 123.883 inches     261.530 inches",
    " D( 3) = 111.495 inches     373.025 inches",
    " D( 4) = 100.345 inches     473.370 inches",
    " D( 5) =  90.311 inches     563.680 inches",
    " D( 6) =  81.279 inches     644.960 inches",
    " D( 7) =  73.152 inches     718.112 inches",
    " D( 8) =  65.836 inches     783.948 inches",
    " D( 9) =  59.253 inches     843.201 inches",
    " D(10) =  53.327 inches     896.528 inches",
};

// Length and diameter shrink by the same 0.9, so their ratio stays at 430.1 from the rear element
// to the front one. The metre figure is the inch sum divided by 39.37: 2951.634 / 39.37 =
// 74.97165, where a factor of 0.0254 would print 74.97150. A change of that constant shows up
// here.
const Rows kWorkedLengths = {
    " L( 1) =  430.149 inches,  Elem. Dia. = 1.000 inches",
    " L( 2) =  387.134 inches,  Elem. Dia. = 0.900 inches",
    " L( 3) =  348.420 inches,  Elem. Dia. = 0.810 inches",
    " L( 4) =  313.578 inches,  Elem. Dia. = 0.729 inches",
    " L( 5) =  282.220 inches,  Elem. Dia. = 0.656 inches",
    " L( 6) =  253.998 inches,  Elem. Dia. = 0.590 inches",
    " L( 7) =  228.599 inches,  Elem. Dia. = 0.531 inches",
    " L( 8) =  205.739 inches,  Elem. Dia. = 0.478 inches",
    " L( 9) =  185.165 inches,  Elem. Dia. = 0.430 inches",
    " L(10) =  166.648 inches,  Elem. Dia. = 0.387 inches",
    " L(11) =  149.984 inches,  Elem. Dia. = 0.349 inches",
    " Length/Diameter =   430.1",
    "",
    " Cumulative Element Length =  2951.634 inches or  74.97165 meters",
};

// The blank rows at both ends belong to the warning. A design that gets none shows the feedline
// question directly under the balun line.
const Rows kWarning = {
    "",
    " WARNING: An anomalus resonance may occur within the frequency range.",
    " This is indicated by a VSWR spike over a very narrow frequency band.",
    " To avoid this, please use a higher TAU, a higher feeder impedance,",
    " a rear termination, or a combination of all three.",
    "",
};

const char* const kFeedlineQuestion =
    " Do you wish to calculate geometry of the feeder for AO models? (Y/N)";

Rows join(std::initializer_list<Rows> parts) {
    Rows out;
    for (const Rows& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The last `count` rows of the screen.
Rows lastRows(const ScreenRun& r, int count) { return rows(r, kRows - count + 1, kRows); }

// Everything the feeder part printed after the input impedance line, up to
// the last row with text.
Rows afterInputImpedance(const ScreenRun& r) {
    // If the input impedance line is missing, this index ends at the row count and the result is
    // empty. That cannot match the expected rows, which end in the feedline question in each case.
    size_t at = 0;
    while (at < r.rows.size() && r.rows[at].rfind(" Input  Impedance = ", 0) != 0) ++at;
    // Blank rows below the text are dropped, so callers need not know how far down the screen the
    // text ended.
    size_t end = r.rows.size();
    while (end > at && r.rows[end - 1].empty()) --end;
    // The line found has text itself, so the start of the range is at most its end, even when
    // nothing follows that line.
    return at < end ? Rows(r.rows.begin() + at + 1, r.rows.begin() + end) : Rows{};
}

TEST(CalculateRefusal, NothingEnteredShowsOnlyTheRefusal) {
    Design d;
    ScreenRun r = runScreen(calculateDesign, d, "\n");
    // The flag would be set if the screen had asked for more keys than the script holds, so this
    // shows that the single Enter ends the refusal.
    EXPECT_FALSE(r.exhausted);
    EXPECT_EQ(rows(r, 1, 4),
              (Rows{" You must enter design parameters first.", "", "PRESS ENTER TO CONTINUE:", ""}));
    EXPECT_EQ(d.CALCULATED, 0);
}

TEST(CalculateRefusal, ElementCountTheArraysCannotHoldIsRefusedBeforeAnyArrayIsTouched) {
    // The arrays hold 65 elements, so 66 is the first count too many. The others are zero,
    // negative, fractional, huge or not finite; a plain comparison with the upper limit would let
    // 0, -3, 7.5 and the NaN through.
    for (float n : {0.0f, -3.0f, 7.5f, 66.0f, 1e9f, std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(n);
        Design d = firstElementOnly(workedDesign());
        d.N = n;
        // These are the first cells the tables would fill after the given first element. The marks
        // of -1 must survive, which shows that the count is checked before anything is written
        // there.
        d.D[2] = -1;
        d.L[2] = -1;
        d.CS[1] = -1;
        ScreenRun r = runScreen(calculateDesign, d, "\n");
        EXPECT_FALSE(r.exhausted);
        EXPECT_EQ(r.rows[0].rfind(" Element count =", 0), 0u) << r.rows[0];
        EXPECT_EQ(d.D[2], -1);
        EXPECT_EQ(d.L[2], -1);
        EXPECT_EQ(d.CS[1], -1);
        EXPECT_EQ(d.BL, 0);
        EXPECT_EQ(d.CALCULATED, 0);
    }
}

TEST(CalculateTables, WorkedDesignSpacingTableStopsAtTheFirstPrompt) {
    Design d = firstElementOnly(workedDesign());
    // With no keys the run ends at the first prompt, which keeps the spacing table on the screen
    // and the length table unprinted.
    ScreenRun r = runScreen(calculateDesign, d, "");
    ASSERT_TRUE(r.exhausted);
    EXPECT_EQ(rows(r, 1, 16),
              join({{" Calculation of Design:", "", " Element Spacing:          Cumulative Spacing:"},
                    kWorkedSpacing,
                    {"", " PRESS ENTER TO CONTINUE:", ""}}));
    // The comparison is exact: a change in the order of operations, or in where a double is
    // narrowed to float, can fail here while the printed rows stay the same.
    EXPECT_EQ(d.BL, 896.52808f);
    EXPECT_EQ(d.CS[10], d.BL);
    EXPECT_EQ(d.CS[0], 0);
    EXPECT_EQ(d.LDR, 430.14859f);
}

TEST(CalculateTables, WorkedDesignLengthTable) {
    Design d = firstElementOnly(workedDesign());
    d.L[12] = -1;  // beyond the design: never written
    ScreenRun r = runScreen(calculateDesign, d, "\n");
    ASSERT_TRUE(r.exhausted);
    // The second prompt is the 31st line on a screen of 30 rows, so everything has moved up by
    // one: the blank now in row 15 was printed in row 16, and the title row is gone.
    EXPECT_EQ(rows(r, 15, 30), join({{""}, kWorkedLengths, {" PRESS ENTER TO CONTINUE:"}}));
    EXPECT_EQ(d.L[11], 149.983505f);
    // The divisor is the entered front diameter, not the last one of the table, and the quotient
    // is formed in double before it is narrowed.
    EXPECT_EQ(d.LDF, float(double(d.L[11]) / d.DIAF));
    EXPECT_EQ(d.L[12], -1);
}

TEST(CalculateTables, MetricTablesShowMetres) {
    Design d = firstElementOnly(workedDesign("Y"));
    ScreenRun first = runScreen(calculateDesign, d, "");
    EXPECT_EQ(rows(first, 4, 13), kWorkedMetricSpacing);
    // The first run wrote its results into the record, so the second starts from a fresh design.
    d = firstElementOnly(workedDesign("Y"));
    ScreenRun second = runScreen(calculateDesign, d, "\n");
    // The ratio has no unit, and the cumulative line gives inches and metres whatever the display
    // setting.
    EXPECT_EQ(rows(second, 16, 30), (Rows{
        " L( 1) = 10.926 m,   Elem. Dia. = 0.0254 m",
        " L( 2) =  9.833 m,   Elem. Dia. = 0.0229 m",
        " L( 3) =  8.850 m,   Elem. Dia. = 0.0206 m",
        " L( 4) =  7.965 m,   Elem. Dia. = 0.0185 m",
        " L( 5) =  7.168 m,   Elem. Dia. = 0.0167 m",
        " L( 6) =  6.452 m,   Elem. Dia. = 0.0150 m",
        " L( 7) =  5.806 m,   Elem. Dia. = 0.0135 m",
        " L( 8) =  5.226 m,   Elem. Dia. = 0.0121 m",
        " L( 9) =  4.703 m,   Elem. Dia. = 0.0109 m",
        " L(10) =  4.233 m,   Elem. Dia. = 0.0098 m",
        " L(11) =  3.810 m,   Elem. Dia. = 0.0089 m",
        " Length/Diameter =   430.1",
        "",
        " Cumulative Element Length =  2951.634 inches or  74.97165 meters",
        " PRESS ENTER TO CONTINUE:",
    }));
}

TEST(CalculateTables, FourElementsInchesAndMetric) {
    const float L1 = longestElement(144, 0.25f);
    Design d = firstElementOnly(enteredArray(4, 0.85f, 0.12f, L1, 0.25f));
    ScreenRun r = runScreen(calculateDesign, d, "\n");
    // Four elements leave room for both tables, so the first prompt is still in row 8 and nothing
    // has scrolled. D(1) is 41.820 x 0.12 x 2 = 10.037.
    EXPECT_EQ(rows(r, 1, 18), (Rows{
        " Calculation of Design:",
        "",
        " Element Spacing:          Cumulative Spacing:",
        " D( 1) =  10.037 inches      10.037 inches",
        " D( 2) =   8.531 inches      18.568 inches",
        " D( 3) =   7.252 inches      25.820 inches",
        "",
        " PRESS ENTER TO CONTINUE:",
        "",
        " L( 1) =   41.820 inches,  Elem. Dia. = 0.250 inches",
        " L( 2) =   35.547 inches,  Elem. Dia. = 0.213 inches",
        " L( 3) =   30.215 inches,  Elem. Dia. = 0.181 inches",
        " L( 4) =   25.683 inches,  Elem. Dia. = 0.154 inches",
        " Length/Diameter =   167.3",
        "",
        " Cumulative Element Length =  133.2647 inches or  3.384929 meters",
        " PRESS ENTER TO CONTINUE:",
        "",
    }));
    EXPECT_EQ(d.CS[3], d.BL);
    EXPECT_EQ(d.BL, 25.819668f);

    d = firstElementOnly(enteredArray(4, 0.85f, 0.12f, L1, 0.25f, "Y"));
    r = runScreen(calculateDesign, d, "\n");
    EXPECT_EQ(rows(r, 4, 16), (Rows{
        " D( 1) =  0.255 m          0.255 m",
        " D( 2) =  0.217 m          0.472 m",
        " D( 3) =  0.184 m          0.656 m",
        "",
        " PRESS ENTER TO CONTINUE:",
        "",
        " L( 1) =  1.062 m,   Elem. Dia. = 0.0064 m",
        " L( 2) =  0.903 m,   Elem. Dia. = 0.0054 m",
        " L( 3) =  0.767 m,   Elem. Dia. = 0.0046 m",
        " L( 4) =  0.652 m,   Elem. Dia. = 0.0039 m",
        " Length/Diameter =   167.3",
        "",
        " Cumulative Element Length =  133.2647 inches or  3.384929 meters",
    }));
}

TEST(CalculateTables, SixtyFiveElementsFillTheArraysAndScroll) {
    Design d = firstElementOnly(enteredArray(65, 0.97f, 0.17f, longestElement(50, 0.5f), 0.5f));
    ScreenRun first = runScreen(calculateDesign, d, "");
    // 64 spacing rows: the first 36 have scrolled away at the prompt.
    EXPECT_EQ(first.rows[0], " D(37) =  13.678 inches     922.734 inches");
    EXPECT_EQ(first.rows[26], " D(63) =   6.196 inches    1164.672 inches");
    EXPECT_EQ(lastRows(first, 3),
              (Rows{" D(64) =   6.010 inches    1170.682 inches", "", " PRESS ENTER TO CONTINUE:"}));
    EXPECT_EQ(d.CS[64], d.BL);
    EXPECT_EQ(d.BL, 1170.6825f);

    d = firstElementOnly(enteredArray(65, 0.97f, 0.17f, longestElement(50, 0.5f), 0.5f));
    ScreenRun second = runScreen(calculateDesign, d, "\n");
    // The 26 lengths from L(40) to L(65) and the four closing rows fill the 30 rows exactly.
    EXPECT_EQ(second.rows[0], " L(40) =   36.718 inches,  Elem. Dia. = 0.152 inches");
    EXPECT_EQ(lastRows(second, 6), (Rows{
        " L(64) =   17.677 inches,  Elem. Dia. = 0.073 inches",
        " L(65) =   17.146 inches,  Elem. Dia. = 0.071 inches",
        " Length/Diameter =   240.9",
        "",
        " Cumulative Element Length =  3460.329 inches or  87.89253 meters",
        " PRESS ENTER TO CONTINUE:",
    }));
    // The length comes from its stored neighbour, rounded to float at each step, and not from a
    // power of TAU; over 64 steps the two ways can differ in the last bits.
    EXPECT_EQ(d.L[65], float(double(d.TAU) * d.L[64]));
}

// L/D of the front element: exactly 10 passes, 9.99 (shown rounded as 10.0)
// sends the user back to the main menu uncalculated.
TEST(CalculateFrontElement, LengthToDiameterLimitIsTen) {
    // Both designs print this table, because its diameters are the rear 10 inches scaled by 0.9
    // and not taken from DIAF: 10 x 0.729 = 7.290 in either case. The rear diameter does not fit
    // the single digit before the decimal point, so it prints in exponent form with a % mark.
    const Rows table = {
        " Calculation of Design:",
        "",
        " Element Spacing:          Cumulative Spacing:",
        " D( 1) =  20.000 inches      20.000 inches",
        " D( 2) =  18.000 inches      38.000 inches",
        " D( 3) =  16.200 inches      54.200 inches",
        "",
        " PRESS ENTER TO CONTINUE:",
        "",
        " L( 1) =  100.000 inches,  Elem. Dia. = 1.000%e+1 inches",
        " L( 2) =   90.000 inches,  Elem. Dia. = 9.000 inches",
        " L( 3) =   81.000 inches,  Elem. Dia. = 8.100 inches",
        " L( 4) =   72.900 inches,  Elem. Dia. = 7.290 inches",
        " Length/Diameter =    10.0",
        "",
        " Cumulative Element Length =  343.9 inches or  8.735078 meters",
    };
    Design pass = enteredArray(4, 0.9f, 0.1f, 100, 10);
    // L(4) is 72.9, so this front diameter gives a ratio of 72.9 / 7.29 = 10, while the 7.2972975
    // used below gives 9.99.
    pass.DIAF = 7.29f;
    ScreenRun r = runScreen(calculateDesign, pass, "\n\n");
    EXPECT_EQ(pass.LDF, 10.0f);
    EXPECT_EQ(rows(r, 1, 20), join({table,
                                    {" PRESS ENTER TO CONTINUE:", "",
                                     " ENTER DESIRED ANTENNA INPUT IMPEDANCE:", ""}}));
    // This is 120 x (ln 10 - 2.25) = 6.310, still just above zero at the limit; a ratio below
    // about 9.5 would make it negative.
    EXPECT_EQ(pass.ZAF, 6.31021452f);

    Design fail = enteredArray(4, 0.9f, 0.1f, 100, 10);
    fail.DIAF = 7.2972975f;
    // The refusal takes the place of the second prompt, so the second Enter already answers the
    // way back to the menu.
    r = runScreen(calculateDesign, fail, "\n\n");
    EXPECT_FALSE(r.exhausted);
    EXPECT_EQ(fail.LDF, 9.99f);
    EXPECT_EQ(rows(r, 1, 20), join({table,
                                    {"Front Element Diameter too large, please re-enter.", "",
                                     "Press 'ENTER' to return to Main Menu:", ""}}));
    EXPECT_EQ(fail.CALCULATED, 0);
    // The refusal comes before this field is computed, so it is still zero.
    EXPECT_EQ(fail.ZAF, 0);
}

TEST(CalculateFeeder, WorkedDesignFeederLinesBalunAndWarning) {
    struct Case {
        const char* R;
        float ZCHAR, Zin;
        Rows tail;
    };
    // The search takes the first whole feeder impedance whose Zin is no more than 1 ohm under the
    // wanted value. For 200, a feeder of 273 gives about 198.89 and is passed over, and 274 gives
    // 199.44. For 50, the lowest feeder tried, 73, already gives 65.65.
    const Case cases[] = {
        {"50", 73, 65.650726f,
         join({{" ENTER DESIRED ANTENNA INPUT IMPEDANCE: 50", " Feeder Impedance =  73",
                " Input  Impedance =  66", " A 50 ohm 1:1 balun should be used."},
               kWarning,
               {kFeedlineQuestion}})},
        // 1 ohm below the wanted impedance is close enough.
        {"200", 274, 199.44337f,
         {" ENTER DESIRED ANTENNA INPUT IMPEDANCE: 200", " Feeder Impedance = 274",
          " Input  Impedance = 199", " A 4:1 balun should be used.", kFeedlineQuestion}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.R);
        Design d = workedDesign();
        ScreenRun r = runScreen(calculateDesign, d, std::string("\n\n") + c.R + "\n");
        ASSERT_TRUE(r.exhausted);
        // The three extra rows tie the feeder part to the end of the length table, so a stray row
        // between them would be noticed.
        EXPECT_EQ(lastRows(r, int(c.tail.size()) + 3),
                  join({{" Cumulative Element Length =  2951.634 inches or  74.97165 meters",
                         " PRESS ENTER TO CONTINUE:", ""},
                        c.tail}));
        EXPECT_EQ(d.ZAF, 457.69568f);
        // Front and rear agree because both elements have the same length to diameter ratio: 120 x
        // (ln 430.149 - 2.25) = 457.696.
        EXPECT_EQ(d.ZAR, 457.69568f);
        // This is SIGMA / sqrt(TAU) = 0.16 / sqrt(0.9) = 0.168655. Zin then follows as ZCHAR /
        // sqrt(1 + ZCHAR / (4 x MSF x ZAF)): for 73 the bracket is 1 + 73 / 308.77, its root
        // 1.11195 and the result 65.65.
        EXPECT_EQ(d.MSF, 0.16865481f);
        EXPECT_EQ(d.ZCHAR, c.ZCHAR);
        EXPECT_EQ(d.Zin, c.Zin);
        EXPECT_EQ(d.CALCULATED, 1);  // set before the feedline question
    }
}

TEST(CalculateFeeder, TooHighImpedanceIsAskedAgain) {
    Design d = workedDesign();
    // Even a 600 ohm feeder gives this design only about 350 ohms, so 1000 cannot be reached, and
    // the screen returns to the question instead of ending.
    ScreenRun r = runScreen(calculateDesign, d, "\n\n1000\n");
    EXPECT_EQ(lastRows(r, 3),
              (Rows{" ENTER DESIRED ANTENNA INPUT IMPEDANCE: 1000",
                    "Feeder impedance is too high, please select a lower desired input impedance.",
                    " ENTER DESIRED ANTENNA INPUT IMPEDANCE:"}));
    EXPECT_EQ(d.ZCHAR, 601);  // the search stops one step above 600
    EXPECT_EQ(d.CALCULATED, 0);

    d = workedDesign();
    // The second search starts again from the lowest feeder and not from the 601 that a failed one
    // leaves in the record; otherwise 200 could not lead to 274.
    r = runScreen(calculateDesign, d, "\n\n1000\n200\n");
    EXPECT_EQ(lastRows(r, 6),
              (Rows{"Feeder impedance is too high, please select a lower desired input impedance.",
                    " ENTER DESIRED ANTENNA INPUT IMPEDANCE: 200", " Feeder Impedance = 274",
                    " Input  Impedance = 199", " A 4:1 balun should be used.", kFeedlineQuestion}));
    EXPECT_EQ(d.ZCHAR, 274);
}

TEST(CalculateFeeder, ZeroOrNegativeWantedImpedanceGivesTheLowestFeeder) {
    // These values are all met by the first feeder tried: 73 gives 65.65, and 66.6 - 1 = 65.6 lies
    // below that. With 66.7 the mark is 65.7, so the search moves on to 74.
    for (const char* R : {"0", "-40", "66.6"}) {
        SCOPED_TRACE(R);
        Design d = workedDesign();
        runScreen(calculateDesign, d, std::string("\n\n") + R + "\n");
        EXPECT_EQ(d.ZCHAR, 73);
    }
    Design d = workedDesign();
    runScreen(calculateDesign, d, "\n\n66.7\n");
    EXPECT_EQ(d.ZCHAR, 74);
}

TEST(CalculateFeeder, EarlierFeederImpedanceIsOfferedAboveSeventyTwo) {
    // The offer prints 72.5 as stored, while the result line after it rounds the same value to 73.
    const Rows offer = {" Feeder Impedance (ZCHAR) =  72.5 ohms", " Use recalled value of ZCHAR? (Y/N):", ""};
    Design d = workedDesign();
    d.ZCHAR = 72.5f;
    ScreenRun r = runScreen(calculateDesign, d, "\n\n");
    EXPECT_EQ(lastRows(r, 3), offer);

    // Other keys are ignored; Y keeps the value and the search is skipped.
    d = workedDesign();
    d.ZCHAR = 72.5f;
    r = runScreen(calculateDesign, d, "\n\nx\nY");
    EXPECT_EQ(lastRows(r, 13),
              join({offer, {" Feeder Impedance =  73", " Input  Impedance =  65",
                            " A 50 ohm 1:1 balun should be used."},
                    kWarning, {kFeedlineQuestion}}));
    EXPECT_EQ(d.ZCHAR, 72.5f);
    // Zin is computed from the kept 72.5 itself; the rounded 73 would give 65.65.
    EXPECT_EQ(d.Zin, 65.243805f);
    EXPECT_EQ(d.CALCULATED, 1);

    // N searches afresh.
    d = workedDesign();
    d.ZCHAR = 300;
    // The n is a single key with no Enter, so the digits after it go straight to the impedance
    // question.
    r = runScreen(calculateDesign, d, "\n\nn200\n");
    EXPECT_EQ(lastRows(r, 8),
              (Rows{" Feeder Impedance (ZCHAR) =  300 ohms", " Use recalled value of ZCHAR? (Y/N):", "",
                    " ENTER DESIRED ANTENNA INPUT IMPEDANCE: 200", " Feeder Impedance = 274",
                    " Input  Impedance = 199", " A 4:1 balun should be used.", kFeedlineQuestion}));

    // 72 is not offered.
    d = workedDesign();
    // The limit itself counts as no earlier value. A search cannot leave 72 behind, since its
    // lowest feeder is 73.
    d.ZCHAR = 72;
    r = runScreen(calculateDesign, d, "\n\n");
    EXPECT_EQ(lastRows(r, 2), (Rows{"", " ENTER DESIRED ANTENNA INPUT IMPEDANCE:"}));
}

// Balun and warning limits, reached through a kept feeder impedance chosen so
// that the input impedance lands exactly on a limit.
TEST(CalculateFeeder, BalunAndWarningLimits) {
    const Design worked = workedDesign();
    // Thick elements and tight spacing: 30 ohms input needs a feeder above 72.
    const Design low = enteredArray(4, 0.9f, 0.01f, 430.14859f, 4);
    // With this TAU the warning stays away even at a feeder of 73, so a low feeder impedance alone
    // does not raise it.
    const Design tau092 = enteredArray(4, 0.92f, 0.16f, 430.14859f, 1);
    const Rows question = {kFeedlineQuestion};
    struct Case {
        const char* name;
        // The cases refer to the three designs above, which must outlive the array; the loop
        // copies one before it changes ZCHAR.
        const Design& design;
        float ZCHAR, Zin;
        Rows after;
    };
    // The Zin limits are met from both sides with neighbouring float values. No balun is advised
    // at 30, 1:1 above that and below 76, 2:1 from 76 and below 125, and 4:1 from 125. The warning
    // needs a feeder below 120 together with a low TAU: 0.9 brings it, 0.92 does not.
    const Case cases[] = {
        {"Zin 30: no balun", low, 83.9826126f, 30.0f, join({kWarning, question})},
        {"just above 30", low, 83.9826202f, 30.000002f,
         join({{" A 50 ohm 1:1 balun should be used."}, kWarning, question})},
        {"just below 76", worked, 85.9266052f, 75.999992f,
         join({{" A 50 ohm 1:1 balun should be used."}, kWarning, question})},
        {"Zin 76", worked, 85.9266129f, 76.0f,
         join({{" A 2:1 balun should be used."}, kWarning, question})},
        {"just below 125", worked, 152.837021f, 124.99999f,
         {" A 2:1 balun should be used.", kFeedlineQuestion}},
        {"Zin 125", worked, 152.837036f, 125.0f, {" A 4:1 balun should be used.", kFeedlineQuestion}},
        {"ZCHAR 120: no warning", worked, 120, 101.83256f,
         {" A 2:1 balun should be used.", kFeedlineQuestion}},
        {"ZCHAR 119.5", worked, 119.5f, 101.46744f,
         join({{" A 2:1 balun should be used."}, kWarning, question})},
        {"TAU 0.92: no warning", tau092, 73, 65.581482f,
         {" A 50 ohm 1:1 balun should be used.", kFeedlineQuestion}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Design d = c.design;
        d.ZCHAR = c.ZCHAR;
        // Y keeps the feeder as set. This works only because every ZCHAR in the cases is above 72;
        // at 72 or less the screen would ask for a wanted impedance instead.
        ScreenRun r = runScreen(calculateDesign, d, "\n\nY");
        ASSERT_TRUE(r.exhausted);
        EXPECT_EQ(d.Zin, c.Zin);
        EXPECT_EQ(afterInputImpedance(r), c.after);
    }
}

TEST(CalculateFeeder, FeedlineQuestionTakesOnlyYesOrNo) {
    Design d = workedDesign();
    // Neither x nor the function key counts as an answer or shows on the screen; n leads to the
    // closing prompt.
    ScreenRun r = runScreen(calculateDesign, d, "\n\n200\nx{F1}n");
    EXPECT_EQ(lastRows(r, 3), (Rows{kFeedlineQuestion, "", " PRESS ENTER TO CONTINUE:"}));
    d = workedDesign();
    r = runScreen(calculateDesign, d, "\n\n200\nn\n");
    EXPECT_FALSE(r.exhausted);

    // Y clears the screen for the feedline utility.
    d = workedDesign();
    r = runScreen(calculateDesign, d, "\n\n200\ny");
    EXPECT_EQ(r.rows[9], "                           Feedline Geometry Utility");
    EXPECT_EQ(r.rows[0], "");
    EXPECT_EQ(d.CALCULATED, 1);
}

// Designs no entry would give but a file can hold: each ends in an outcome
// the user can read, never a hang or a crash.
TEST(CalculateOddDesigns, EndCleanly) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Design design;
        const char* keys;
        float calculated;
        const char* lastPrompt;
    };
    // The design is taken by value, so each case changes a copy of its own.
    auto with = [](Design d, auto change) {
        change(d);
        return d;
    };
    // A refusal may leave one of the scripted Enters unused. The zero front diameter divides to
    // infinity, which passes the limit of 10, so that design is calculated; a ratio that is not a
    // number fails the limit and is refused. One element has no spacing to list and still gets a
    // feeder.
    const Case cases[] = {
        {"SIGMA 0", enteredArray(11, 0.9f, 0, 430.14859f, 1), "\n\n\n", 0,
         "Press 'ENTER' to return to Main Menu:"},
        {"SIGMA negative", enteredArray(11, 0.9f, -0.1f, 430.14859f, 1), "\n\n\n", 0,
         "Press 'ENTER' to return to Main Menu:"},
        {"SIGMA 0 with an earlier feeder",
         with(enteredArray(11, 0.9f, 0, 430.14859f, 1), [](Design& d) { d.ZCHAR = 300; }), "\n\n\n",
         0, "Press 'ENTER' to return to Main Menu:"},
        {"nothing but zeros", with(Design{}, [](Design& d) { d.ENTERED = 1; d.N = 4; }), "\n\n\n", 0,
         "Press 'ENTER' to return to Main Menu:"},
        {"TAU 0", enteredArray(4, 0, 0.16f, 430.14859f, 1), "\n\n\n", 0,
         "Press 'ENTER' to return to Main Menu:"},
        {"front diameter 0",
         with(enteredArray(4, 0.9f, 0.16f, 430.14859f, 1), [](Design& d) { d.DIAF = 0; }),
         "\n\n50\nn\n", 1, " PRESS ENTER TO CONTINUE:"},
        {"front ratio not a number",
         with(enteredArray(4, 0.9f, 0.16f, 430.14859f, 1), [nan](Design& d) { d.DIAF = nan; }),
         "\n\n\n", 0, "Press 'ENTER' to return to Main Menu:"},
        {"one element", enteredArray(1, 0.9f, 0.16f, 430.14859f, 1), "\n\n50\nn\n", 1,
         " PRESS ENTER TO CONTINUE:"},
        {"two elements", enteredArray(2, 0.9f, 0.16f, 430.14859f, 1), "\n\n50\nn\n", 1,
         " PRESS ENTER TO CONTINUE:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Design d = c.design;
        ScreenRun r = runScreen(calculateDesign, d, c.keys);
        EXPECT_FALSE(r.exhausted);
        EXPECT_EQ(d.CALCULATED, c.calculated);
        size_t last = r.rows.size();
        while (last > 0 && r.rows[last - 1].empty()) --last;
        // On a blank screen the index below would run under zero, so the test has to stop here and
        // not merely note a failure.
        ASSERT_GT(last, 0u);
        EXPECT_EQ(r.rows[last - 1], c.lastPrompt);
    }
}

// The screen leaves in the record exactly what the model's calculation
// gives for the same design and feeder, finished or refused, so the
// screen's keys and torva-analyse's options make the same design.
TEST(CalculateRecord, IsTheModelsCalculation) {
    auto with = [](Design d, float ZCHAR) {
        d.ZCHAR = ZCHAR;
        return d;
    };
    Design thick = enteredArray(4, 0.9f, 0.1f, 100, 10);
    // This gives the front ratio of 9.99, just under the limit of 10.
    thick.DIAF = 7.2972975f;
    Design many = workedDesign();
    many.N = 66;
    struct Case {
        const char* name;
        Design entered;
        const char* keys;
        FeederRule feeder;
        CalculationRefusal refusal;
    };
    // The feeder rule is what the keys amount to. After 1000 and then 200 the record must equal
    // that of a single search for 200, so the failed try may leave no trace. The element count and
    // front element refusals come before any feeder is chosen, so no search value is needed there.
    const Case cases[] = {
        {"searched", workedDesign(), "\n\n50\nn\n", FeederRule::search(50), CalculationRefusal::None},
        {"searched after one too high", workedDesign(), "\n\n1000\n200\nn\n", FeederRule::search(200),
         CalculationRefusal::None},
        {"recalled feeder kept", with(workedDesign(), 300), "\n\nyn\n", FeederRule::keep(),
         CalculationRefusal::None},
        {"recalled feeder not kept", with(workedDesign(), 300), "\n\nn200\nn\n", FeederRule::search(200),
         CalculationRefusal::None},
        {"element count", many, "\n", FeederRule::keep(), CalculationRefusal::ElementCount},
        {"front element too thick", thick, "\n\n", FeederRule::keep(), CalculationRefusal::FrontElementTooThick},
        {"no spacing factor", enteredArray(11, 0.9f, 0, 430.14859f, 1), "\n\n\n", FeederRule::search(50),
         CalculationRefusal::NoSpacingFactor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Design d = c.entered;
        const ScreenRun r = runScreen(calculateDesign, d, c.keys);
        EXPECT_FALSE(r.exhausted);
        // The model starts from the entered design, which the screen run has not changed because
        // it worked on a copy.
        const Calculation model = calculateArray(c.entered, c.feeder);
        EXPECT_EQ(model.refusal, c.refusal);
        // Comparing the bytes of the whole record also covers fields that the tests above do not
        // name.
        EXPECT_EQ(recordBytes(d), recordBytes(model.design));
    }
}

TEST(CalculateOddDesigns, SpacingFactorOfZeroIsRefusedWithOneLine) {
    Design d = enteredArray(11, 0.9f, 0, 430.14859f, 1);
    // The two Enters pass the tables, and the refusal then stands at its closing prompt before any
    // impedance is asked for. With MSF at 0 the input impedance comes out as 0 for any feeder, so
    // raising the feeder cannot raise it.
    ScreenRun r = runScreen(calculateDesign, d, "\n\n");
    EXPECT_EQ(lastRows(r, 4),
              (Rows{"", " Spacing factor MSF =  0 is not above 0: no feeder can be found.",
                    "", "Press 'ENTER' to return to Main Menu:"}));
}

}  // namespace
}  // namespace torva::testing

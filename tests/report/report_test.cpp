/*
 * Feeds scripted keys to the print and view menu, or to the whole program, and compares the screen
 * rows, the LPT1 file and the fields of the design record with expected text and numbers. Many
 * tests start from the worked design cut down by firstElementOnly, so a correct report proves that
 * the remaining spacings and lengths were worked out again. Where a script ends while a prompt
 * still waits, the run counts as exhausted, and several tests use this to look at the state
 * halfway. LPT1 is a plain relative file name, so the tests that read it or check for its absence
 * create a TempDir first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "report/report_lines.h"
#include "report/screens.h"
#include "support/designs.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

// Twelve rows, blank ones included. Whatever a report prints below the menu therefore starts at
// index 12 of the rows, a number that later tests use directly.
const std::vector<std::string> kMenuRows = {
    "",
    "                    Print Design on LPT1            = P",
    "",
    "                    Print Design on Default Printer = D",
    "",
    "                    View Design on Screen           = V",
    "",
    "                    View Layout on Screen           = L",
    "",
    "                    Return to Main Menu             = M",
    "",
    "",
};

std::string trimmed(std::string s) {
    // For a line of blanks only, find_last_not_of returns npos, and npos + 1 wraps to 0, so the
    // whole string is erased. The report's " " and "  " lines thus become empty rows.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The screen rows that show `lines` from row 1, the rest empty.
std::vector<std::string> screenOf(const std::vector<std::string>& lines) {
    std::vector<std::string> rows;
    for (const auto& line : lines) rows.push_back(trimmed(line));
    // Pads with empty rows up to the height of the screen. It would also cut off anything after
    // the 30th line, so a transcript that scrolled has to go through lastScreenOf.
    rows.resize(30);
    return rows;
}

// The last 30 lines of a transcript that scrolled, as the screen shows them.
std::vector<std::string> lastScreenOf(const std::vector<std::string>& lines) {
    // Needs at least 30 lines, as the start iterator would otherwise lie before the beginning of
    // the vector.
    return screenOf(std::vector<std::string>(lines.end() - 30, lines.end()));
}

TEST(PrintViewMenu, RefusesADesignThatWasNeverEntered) {
    TempDir dir;
    Design d;
    // The design is default-made, with nothing entered. The single Enter answers the prompt under
    // the refusal, after which the menu function returns without wanting another key.
    auto run = runScreen(printViewMenu, d, "\n");
    EXPECT_FALSE(run.exhausted);
    EXPECT_EQ(run.rows, screenOf({" You must enter design parameters first.", " ", " ",
                                  " PRESS ENTER TO CONTINUE:"}));
    EXPECT_EQ(d.CALCULATED, 0);
    EXPECT_FALSE(fs::exists("LPT1"));
}

TEST(PrintViewMenu, ReturnsToTheMainMenuOfTheProgram) {
    TempDir dir;
    // Taken first as the reference: after a refusal and Enter the screen has to match these rows
    // exactly.
    const auto menu = run(toMenu()).rows;
    EXPECT_EQ(run(toMenu() + "p").rows[0], " You must enter design parameters first.");
    auto refused = run(toMenu() + "p\n");
    EXPECT_EQ(refused.rows, menu);
    EXPECT_FALSE(refused.quit);
}

TEST(PrintViewMenu, ShowsFiveEntriesIgnoresOtherKeysAndReturnsOnM) {
    TempDir dir;
    Design d = firstElementOnly(workedCalculated(73));
    d.CALCULATED = 0;
    // None of the keys before m picks an entry: x, q, 1, the space, F1, Esc and Enter must leave
    // the rows as they were. Only m ends the run, so exhausted stays false.
    auto run = runScreen(printViewMenu, d, "xq1 {F1}{ESC}\nm");
    EXPECT_FALSE(run.exhausted);
    EXPECT_EQ(run.rows, screenOf(kMenuRows));
    EXPECT_EQ(d.CALCULATED, 0);
    EXPECT_EQ(d.D[2], 0);  // no report was made
    EXPECT_FALSE(fs::exists("LPT1"));
}

TEST(PrintViewMenu, KeyLLeadsToTheLayoutViewer) {
    Design d = firstElementOnly(workedCalculated(73));
    d.CALCULATED = 0;
    // The message comes from the viewer's own check of CALCULATED, which is why the flag is
    // cleared above. Seeing it proves that the key got past the menu.
    auto run = runScreen(printViewMenu, d, "l\n");
    EXPECT_FALSE(run.exhausted);
    EXPECT_EQ(run.rows[0], " You must calculate the design before you view it.");
}

TEST(PrintViewMenu, RefusesAnElementCountThatIsNotWholeOrTooLarge) {
    // One count above the limit of 65, one with a fraction and one below 1, each tried with all
    // three ways of making a report.
    for (float count : {70.0f, 2.5f, 0.0f}) {
        for (const char* key : {"P", "D", "V"}) {
            SCOPED_TRACE(std::string(key) + " N=" + std::to_string(count));
            TempDir dir;
            Design d = firstElementOnly(workedCalculated(73));
            d.N = count;
            d.CALCULATED = 0;
            auto run = runScreen(printViewMenu, d, std::string(key) + "\n");
            EXPECT_FALSE(run.exhausted);
            // V clears the menu, so its message stands in row 1. P and D leave the twelve menu
            // rows in place and the message follows in row 13. Rows are counted from 1 here, hence
            // the row - 1 below.
            const int row = std::string(key) == "V" ? 1 : 13;
            EXPECT_NE(run.rows[row - 1].find("is not a whole number from 1 to 65"), std::string::npos);
            EXPECT_EQ(d.CALCULATED, 0);
            // The second spacing is still zero, so the refusal came before any geometry was worked
            // out.
            EXPECT_EQ(d.D[2], 0);
            EXPECT_FALSE(fs::exists("LPT1"));
        }
    }
}

TEST(DesignReport, WorkedDesignOnLpt1InInches) {
    TempDir dir;
    Design d = firstElementOnly(workedCalculated(73));
    d.CALCULATED = 0;
    auto run = runScreen(printViewMenu, d, "P\n");
    EXPECT_FALSE(run.exhausted);
    // The form feed and its line end come after the last report line and are not part of
    // inchPortReport.
    EXPECT_EQ(readFile("LPT1"), crlf(inchPortReport()) + "\f\r\n");
    // Printing to LPT1 does not clear the screen: with the impedance already chosen nothing is
    // asked, and the two closing lines land right below the menu.
    EXPECT_EQ(run.rows, screenOf(joined(kMenuRows, std::vector<std::string>{
                                                       "Printing job complete!",
                                                       "PRESS ENTER TO CONTINUE:"})));
    EXPECT_EQ(d.CALCULATED, 1);
    // The geometry is brought up to date exactly as the calculation does it.
    EXPECT_EQ(d.D[10], 53.32746887207031f);
    // Eleven elements have ten spacings, so index 10 holds the last one and its running total is
    // the boom length. The spacings shrink by TAU: 137.648 * 0.9^9 gives about 53.327 for the
    // tenth.
    EXPECT_EQ(d.CS[10], 896.528076171875f);
    EXPECT_EQ(d.BL, d.CS[10]);
    // Exact comparison, so a change in the order or precision of the float arithmetic can fail
    // here even when the printed three decimals stay the same. The length follows 430.149 *
    // 0.9^10, about 149.98.
    EXPECT_EQ(d.L[11], 149.98350524902344f);
    EXPECT_EQ(d.ZAF, 457.6956787109375f);
    EXPECT_EQ(d.MSF, 0.16865481436252594f);
    EXPECT_EQ(d.Zin, 65.65072631835938f);
    EXPECT_EQ(d.ALPHA, 8.880668640136719f);
    EXPECT_EQ(d.GAIN, 8);
    // The report prints this figure as a range of 3 dB to either side: 20 becomes "17 to  23 dB".
    EXPECT_EQ(d.FB, 20);
    EXPECT_EQ(d.DIAR, 1);  // the shrinking diameter is a working value only
}

TEST(DesignReport, Lpt1FormFeedFollowsOnlyTheFinalEnter) {
    TempDir dir;
    Design d = firstElementOnly(workedCalculated(73));
    auto run = runScreen(printViewMenu, d, "P");  // stops at the final prompt
    EXPECT_TRUE(run.exhausted);
    // The file already holds the complete report while the prompt waits, only without the form
    // feed. Together with the test above this fixes the moment at which the form feed is written.
    EXPECT_EQ(readFile("LPT1"), crlf(inchPortReport()));
    EXPECT_EQ(run.rows[12], "Printing job complete!");
    EXPECT_EQ(d.CALCULATED, 1);
}

TEST(DesignReport, WorkedDesignOnLpt1InMetresWithTheFeedline) {
    TempDir dir;
    Design d = firstElementOnly(workedCalculated(73, "Y"));
    // The record stays in inches even for a metric display. 0.5 * 0.0254 is 0.0127, printed as
    // 0.013 m, and 0.5954 * 0.0254 is about 0.0151, printed as 0.015 m.
    d.FLDIA = 0.5f;
    d.FLSPC = 0.5954059362411499f;
    auto run = runScreen(printViewMenu, d, "p\n");
    EXPECT_FALSE(run.exhausted);
    // Written out in full because the unit changes more than the numbers. Element diameters get
    // four decimals in the table but three in the summary (0.0254 m against 0.025 m), and the boom
    // line loses its length in feet.
    const std::vector<std::string> report = {
        " ",
        "Calculation of Design: ",
        "  ",
        "Element Spacing:          Cumulative Spacing:     ",
        "D 1 =  3.496 m          3.496 m",
        "D 2 =  3.147 m          6.643 m",
        "D 3 =  2.832 m          9.475 m",
        "D 4 =  2.549 m         12.024 m",
        "D 5 =  2.294 m         14.318 m",
        "D 6 =  2.065 m         16.382 m",
        "D 7 =  1.858 m         18.240 m",
        "D 8 =  1.672 m         19.912 m",
        "D 9 =  1.505 m         21.417 m",
        "D 10 =  1.355 m         22.772 m",
        "  ",
        "  ",
        "L( 1 ) = 10.926 m,  Elem. Dia. =0.0254 m",
        "L( 2) =  9.833 m,  Elem. Dia. =0.0229 m",
        "L( 3) =  8.850 m,  Elem. Dia. =0.0206 m",
        "L( 4) =  7.965 m,  Elem. Dia. =0.0185 m",
        "L( 5) =  7.168 m,  Elem. Dia. =0.0167 m",
        "L( 6) =  6.452 m,  Elem. Dia. =0.0150 m",
        "L( 7) =  5.806 m,  Elem. Dia. =0.0135 m",
        "L( 8) =  5.226 m,  Elem. Dia. =0.0121 m",
        "L( 9) =  4.703 m,  Elem. Dia. =0.0109 m",
        "L( 10) =  4.233 m,  Elem. Dia. =0.0098 m",
        "L( 11) =  3.810 m,  Elem. Dia. =0.0089 m",
        "  ",
        "Characteristic Z of Feedline =  73 ohms",
        "Feedline tubing O.D. = 0.013 m",
        "Feedline spacing = 0.015 m",
        "Ave. Z of front dipole = 457.7 ohms",
        "Ave. Z of rear dipole = 457.7 ohms",
        "Mean Spacing Factor = 0.169",
        "Input Resistance =  66 ohms",
        "  ",
        "TAU = 0.90",
        "SIGMA = 0.16",
        "ALPHA =  8.9 Degrees",
        "Approximate Gain =  8 dBi (  5.85 dBd )",
        "Front-to-Back =  17 to  23 dB",
        "Number of Elements =  11",
        "Boomlength = 22.772 m",
        "Rear-Element Diameter = 0.025 m ,L/D =   430.1",
        "Front-Element Diameter = 0.009 m ,L/D =   430.1",
        "Lowest Frequency =  14 MHz",
        "Highest Frequency =  30 MHz",
        "A feedline termination is recommended for this design!",
        "  ",
    };
    EXPECT_EQ(readFile("LPT1"), crlf(report) + "\f\r\n");
    EXPECT_EQ(d.CALCULATED, 1);
}

TEST(DesignReport, WorkedDesignOnTheScreenPausesTwiceThenEnds) {
    TempDir dir;
    // The transcript of the screen: the report with its two pauses, then
    // the ending.
    const std::vector<std::string> transcript =
        joined(kPortHeading, kInchSpacings, std::vector<std::string>{"PRESS ENTER TO CONTINUE:"},
               kInchElements, std::vector<std::string>{"PRESS ENTER TO CONTINUE:"}, kFeeder73, kShape,
               kAlpha, kFigures, kInchMechanics, kFrequencies,
               std::vector<std::string>{"Printing job complete!", "PRESS ENTER TO CONTINUE:"});
    ASSERT_EQ(transcript.size(), 51u);
    struct Case {
        const char* script;
        bool exhausted;
        std::vector<std::string> rows;
    };
    // The scripts stop at the first pause, stop at the second pause, and run to the end with one
    // Enter for each pause and one for the closing prompt.
    const Case cases[] = {
        {"V", true, screenOf(std::vector<std::string>(transcript.begin(), transcript.begin() + 16))},
        {"v\n", true, screenOf(std::vector<std::string>(transcript.begin(), transcript.begin() + 30))},
        {"V\n\n\n", false, lastScreenOf(transcript)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Design d = firstElementOnly(workedCalculated(73));
        d.CALCULATED = 0;
        auto run = runScreen(printViewMenu, d, c.script);
        EXPECT_EQ(run.exhausted, c.exhausted);
        EXPECT_EQ(run.rows, c.rows);
        // The design counts as calculated only once the report has got past both pauses. Breaking
        // off at either one leaves the flag at 0.
        EXPECT_EQ(d.CALCULATED, c.exhausted ? 0 : 1);
    }
    EXPECT_FALSE(fs::exists("LPT1"));
}

// A design entered after an earlier calculation: the arrays hold only D(1)
// and L(1), no feeder impedance has been chosen, and the old L/D of the rear
// element is still in the record. The report asks for Zc, clears the screen
// and marks the design calculated, so that saving and viewing accept it.
TEST(DesignReport, EnteredButNeverCalculatedDesign) {
    // Builds a fresh record for each output, because a report writes its results, such as ZCHAR
    // and CALCULATED, back into the design it is given.
    auto uncalculated = [] {
        Design d = firstElementOnly(workedCalculated(73));
        d.CALCULATED = 0;
        d.ZCHAR = 0;
        // Differs on purpose from the 430.1 that the geometry would give, so the printed line
        // tells whether the stored value was kept or worked out again.
        d.LDR = 512.5f;
        d.FLDIA = 0.5f;
        d.FLSQR = "Y";
        d.FLSPC = 2.924f;
        return d;
    };
    const std::vector<std::string> feeder = {
        "Characteristic Z of Feedline = 274 ohms",
        "Feedline tubing O.D. =  0.5 inches",
        "Square tubing used in feedline",
        "Feedline spacing = 2.924 inches",
        "Ave. Z of front dipole = 457.7 ohms",
        "Ave. Z of rear dipole = 457.7 ohms",
        "Mean Spacing Factor = 0.169",
        "Input Resistance = 199 ohms",
        "  ",
    };
    const std::vector<std::string> mechanics = {
        "Boomlength =   896.528 inches (  74.7 feet )",
        "Rear-Element Diameter = 1.000 inches ,L/D =   512.5",
        "Front-Element Diameter = 0.349 inches ,L/D =   430.1",
    };
    const std::vector<std::string> ending = {"Printing job complete!", "PRESS ENTER TO CONTINUE:"};
    {
        SCOPED_TRACE("LPT1");
        TempDir dir;
        Design d = uncalculated();
        // P starts the report, 274 and Enter answer the impedance prompt, and the last Enter
        // answers the closing prompt.
        auto run = runScreen(printViewMenu, d, "P274\n\n");
        EXPECT_FALSE(run.exhausted);
        EXPECT_EQ(readFile("LPT1"), crlf(joined(kPortHeading, kInchSpacings, kInchElements, feeder,
                                                kShape, kAlpha, kFigures, mechanics, kFrequencies)) +
                                        "\f\r\n");
        EXPECT_EQ(run.rows, screenOf(ending));  // the Zc prompt cleared the menu
        EXPECT_EQ(d.ZCHAR, 274);
        EXPECT_EQ(d.Zin, 199.44337463378906f);
        EXPECT_EQ(d.CALCULATED, 1);
        EXPECT_EQ(d.LDR, 512.5f);
        // The front ratio is worked out from the geometry, while the rear one above keeps its
        // stored value.
        EXPECT_EQ(d.LDF, 430.1485900878906f);
    }
    {
        SCOPED_TRACE("screen");
        Design d = uncalculated();
        // The two Enters after V pass the pauses behind the spacing and element tables. Only then
        // is the impedance asked for.
        auto run = runScreen(printViewMenu, d, "V\n\n274\n\n");
        EXPECT_FALSE(run.exhausted);
        // The prompt clears both tables from the screen, so the rows begin with the feeder block.
        // The 24 lines left fit without scrolling.
        EXPECT_EQ(run.rows, screenOf(joined(feeder, kShape, kAlpha, kFigures, mechanics, kFrequencies,
                                            ending)));
        EXPECT_EQ(d.CALCULATED, 1);
    }
}

// Lines that come and go with the design's values, on LPT1.
TEST(DesignReport, ConditionalLines) {
    struct Case {
        const char* name;
        void (*change)(Design&);
        const char* line;
        bool shown;
    };
    // Most cases come in pairs on either side of a limit: 0.01 against 0.0099 for the tubing, 0.92
    // against 0.93 for TAU, 0.1 against 0.099 for the stored L/D. The short boom keeps TAU
    // unchanged and has two elements, so its length is the single spacing of 70 inches.
    const Case cases[] = {
        {"feedline at 0.01 inch", [](Design& d) { d.FLDIA = 0.01f; }, "Feedline tubing O.D. =  1.e-002 inches", true},
        {"feedline below 0.01 inch", [](Design& d) { d.FLDIA = 0.0099f; }, "Feedline spacing = 0.000 inches", false},
        {"round tubing", [](Design& d) { d.FLDIA = 0.5f; d.FLSQR = "y"; }, "Square tubing used in feedline", false},
        {"TAU below 0.93", [](Design& d) { d.TAU = 0.92f; }, "A feedline termination is recommended for this design!", true},
        {"TAU of 0.93", [](Design& d) { d.TAU = 0.93f; }, "A feedline termination is recommended for this design!", false},
        {"short boom", [](Design& d) { d.N = 2; d.D[1] = 70; }, "A feedline termination is recommended for this design!", false},
        {"L/D of 0.1 kept", [](Design& d) { d.LDR = 0.1f; }, "Rear-Element Diameter = 1.000 inches ,L/D =     0.1", true},
        {"L/D below 0.1 refilled", [](Design& d) { d.LDR = 0.099f; }, "Rear-Element Diameter = 1.000 inches ,L/D =   430.1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Design d = firstElementOnly(workedCalculated(73));
        c.change(d);
        runScreen(printViewMenu, d, "P\n");
        const std::string file = readFile("LPT1");
        // The line ends on both sides make this a match of the whole line, so a longer line that
        // merely contains the text does not count. The very first line of the file could not be
        // found this way.
        EXPECT_EQ(file.find("\r\n" + std::string(c.line) + "\r\n") != std::string::npos, c.shown) << file;
    }
}

// The estimate's limit messages go to the screen, never into the report.
TEST(DesignReport, GainLimitMessageStaysOnTheScreen) {
    TempDir dir;
    Design d = firstElementOnly(workedCalculated(73));
    d.SIGMA = 0.25f;
    // The gain set here is the one that reaches the report: 7.5 dBi, and 7.5 - 2.15 = 5.35 dBd.
    d.GAIN = 7.5f;
    auto run = runScreen(printViewMenu, d, "P\n");
    // The message takes the first row below the menu and pushes the closing lines down by one.
    EXPECT_EQ(run.rows[12], " SIGMA IS ABOVE LIMIT");  // rows lose trailing blanks
    EXPECT_EQ(run.rows[13], "Printing job complete!");
    const std::string file = readFile("LPT1");
    EXPECT_EQ(file.find("LIMIT"), std::string::npos);
    EXPECT_NE(file.find("\r\nApproximate Gain =  7.5 dBi (  5.35 dBd )\r\n"), std::string::npos);
}

// From start-up: the worked design typed in, never calculated, reported on
// LPT1 from the main menu; the report asks for the feeder impedance, and the
// save menu accepts the design afterwards.
TEST(DesignReport, FromParameterEntryThroughTheMainMenu) {
    TempDir dir;
    const std::string entry = toMenu('n') + "d14\n30\n1\ny\n.9\n.16\n\n";
    const auto menu = run(toMenu()).rows;
    // The small p opens the print menu from the main menu and the capital P picks LPT1. The result
    // is called r because a variable named run would hide the function that is called again below.
    auto r = run(entry + "pP274\n\n");
    const std::vector<std::string> feeder = {
        "Characteristic Z of Feedline = 274 ohms",
        "Ave. Z of front dipole = 457.7 ohms",
        "Ave. Z of rear dipole = 457.7 ohms",
        "Mean Spacing Factor = 0.169",
        "Input Resistance = 199 ohms",
        "  ",
    };
    EXPECT_EQ(readFile("LPT1"), crlf(joined(kPortHeading, kInchSpacings, kInchElements, feeder, kShape,
                                            kAlpha, kFigures, kInchMechanics, kFrequencies)) +
                                    "\f\r\n");
    EXPECT_EQ(r.rows, menu);
    EXPECT_EQ(r.design.CALCULATED, 1);
    EXPECT_EQ(r.design.ZCHAR, 274);
    // The counterpart to the next check: the same entry without a report is refused by the save
    // menu, so it is the report that makes the design acceptable.
    EXPECT_EQ(run(entry + "s").rows[0], " You must calculate the design before you save it.");
    EXPECT_EQ(run(entry + "pP274\n\ns").rows[1], "                            TORVA 3.4 SAVE  MENU");
}

TEST(DesignReport, Lpt1ThatCannotBeWrittenIsReported) {
    TempDir dir;
    // Opening a folder for writing fails on every run, whatever the rights of the user, and gives
    // a known system message.
    fs::create_directory("LPT1");  // the name is taken by a folder
    Design d = firstElementOnly(workedCalculated(73));
    d.CALCULATED = 0;
    auto run = runScreen(printViewMenu, d, "P\n");
    EXPECT_FALSE(run.exhausted);
    EXPECT_EQ(run.rows[12], " Could not write LPT1: Is a directory");
    EXPECT_EQ(run.rows[13], "PRESS ENTER TO CONTINUE:");
    EXPECT_TRUE(fs::is_directory("LPT1"));
    // The folder is the only entry in the directory, so the failed attempt left no other file
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
    EXPECT_EQ(d.CALCULATED, 1);  // the report was made
}

}  // namespace
}  // namespace torva::testing

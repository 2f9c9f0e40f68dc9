// The NW model: whole files for the four-element test array, swept and
// unswept, with and without termination, and the dialogue around them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/screens.h"
#include "support/designs.h"
#include "support/readback.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

// The four-element array (fourElements()) with DIA 1.25 beside DIAR 1.5,
// ZCHAR 112.5 and FMODEL 14.2; the terminations stand 20 inches behind the
// rear element, the sweeps are 30 and 12.5 degrees.
// 17 lines
const std::vector<std::string> kNwStraightPlain = {
    "NW model",
    "FREE SPACE SYMMETRIC",
    " 14.2MHz",
    " 4 6061-T6 Wires, Inches",
    "  ",
    " 1 0-200 0 0 200 0 1.5",
    " 1 128-180 0 128 180 0 1.35",
    " 1 243.2-162 0 243.2 162 0 1.215",
    " 1 346.88-145.8000030517578 0 346.88 145.8000030517578 0 1.0935",
    "  ",
    "1 SOURCE",
    "Wire  4, Center",
    "  ",
    " 3 transmission lines",
    "Wire  1 center to wire  2 center  z= 112.5",
    "Wire  2 center to wire  3 center  z= 112.5",
    "Wire  3 center to wire  4 center  z= 112.5",
};
// 19 lines
const std::vector<std::string> kNwStraightTerminated = {
    "NW model",
    "FREE SPACE SYMMETRIC",
    " 14.2MHz",
    " 5 6061-T6 Wires, Inches",
    "  ",
    " 1-20-20 0-20 20 0 1.25",
    " 1 0-200 0 0 200 0 1.5",
    " 1 128-180 0 128 180 0 1.35",
    " 1 243.2-162 0 243.2 162 0 1.215",
    " 1 346.88-145.8000030517578 0 346.88 145.8000030517578 0 1.0935",
    "  ",
    "1 SOURCE",
    "Wire  5, Center",
    "  ",
    " 4 transmission lines",
    "Wire  1  center to wire  2  center  z= 112.5short end1",
    "Wire  2 center to wire  3 center  z= 112.5",
    "Wire  3 center to wire  4 center  z= 112.5",
    "Wire  4 center to wire  5 center  z= 112.5",
};
// 27 lines
const std::vector<std::string> kNwSweptTerminated = {
    "NW model",
    "FREE SPACE SYMMETRIC",
    " 14.2MHz",
    " 13 6061-T6 Wires, Inches",
    "  ",
    " 1-20-20 0-20 20 0 1.25",
    " 1 0-20 0 0 20 0 1.25",
    " 1 0-20 0 99.95402355740714-173.2316171334936 0 1.25",
    " 1 0 20 0 99.95402355740714 173.2316171334936 0 1.25",
    " 1 128-18 0 128 18 0 1.25",
    " 1 128-18 0 217.9586212016664-155.9084554201442 0 1.25",
    " 1 128 18 0 217.9586212016664 155.9084554201442 0 1.25",
    " 1 243.2-16.2 0 243.2 16.2 0 1.25",
    " 1 243.2-16.2 0 324.162756029742-140.3176098781298 0 1.25",
    " 1 243.2 16.2 0 324.162756029742 140.3176098781298 0 1.25",
    " 1 346.88-14.58000030517578 0 346.88 14.58000030517578 0 1.25",
    " 1 346.88-14.58000030517578 0 419.7464895813397-126.2858515336215 0 1.25",
    " 1 346.88 14.58000030517578 0 419.7464895813397 126.2858515336215 0 1.25",
    "  ",
    "1 SOURCE",
    "Wire  11, Center",
    "  ",
    " 4 transmission lines",
    "Wire  1  center to wire  2  center  z= 112.5short end1",
    "Wire  2 center to wire  5 center  z= 112.5",
    "Wire  5 center to wire  8 center  z= 112.5",
    "Wire  8 center to wire  11 center  z= 112.5",
};
// 25 lines
const std::vector<std::string> kNwSweptPlain = {
    "NW model",
    "FREE SPACE SYMMETRIC",
    " 14.2MHz",
    " 12 6061-T6 Wires, Inches",
    "  ",
    " 1 0-20 0 0 20 0 1.25",
    " 1 0-20 0 43.26632809345332-195.2639875996331 0 1.25",
    " 1 0 20 0 43.26632809345332 195.2639875996331 0 1.25",
    " 1 128-18 0 128 18 0 1.25",
    " 1 128-18 0 166.939695284108-175.7375888396697 0 1.25",
    " 1 128 18 0 166.939695284108 175.7375888396697 0 1.25",
    " 1 243.2-16.2 0 243.2 16.2 0 1.25",
    " 1 243.2-16.2 0 278.2457227039394-158.1638299557028 0 1.25",
    " 1 243.2 16.2 0 278.2457227039394 158.1638299557028 0 1.25",
    " 1 346.88-14.58000030517578 0 346.88 14.58000030517578 0 1.25",
    " 1 346.88-14.58000030517578 0 378.4211587231317-142.3474499396245 0 1.25",
    " 1 346.88 14.58000030517578 0 378.4211587231317 142.3474499396245 0 1.25",
    "  ",
    "1 SOURCE",
    "Wire  10, Center",
    "  ",
    " 3 transmission lines",
    "Wire  1 center to wire  4 center  z= 112.5",
    "Wire  4 center to wire  7 center  z= 112.5",
    "Wire  7 center to wire  10 center  z= 112.5",
};

// Each script runs the export screen on the same four-element design, and the file it leaves is
// held against one of the fixed texts above. The cases pair both sweep choices with both
// termination choices because together they decide the wire numbers that the source and the lines
// refer to: swept centre pieces are wires 1, 4, 7 and 10, but 2, 5, 8 and 11 once the termination
// wire goes in front.
TEST(NwExport, WritesTheWholeModelOfTheFourElementArray) {
    struct Case {
        const char* name;
        std::string script;
        const std::vector<std::string>* lines;
    };
    // Answers run in the order name, description, frequency, sweep, angle if swept, termination,
    // distance if terminated, then Enter for the closing prompt. An empty answer differs between
    // the two questions: in the second script it leaves the elements unswept, in the third it
    // accepts the termination, so that 20 is read as the distance.
    const std::vector<Case> cases = {
        {"unswept", "NW\nNW model\n14.2\nN\nN\n\n", &kNwStraightPlain},
        {"unswept with termination", "NW\nNW model\n14.2\n\nY\n20\n\n", &kNwStraightTerminated},
        {"swept with termination", "NW\nNW model\n14.2\ny\n30\n\n20\n\n", &kNwSweptTerminated},
        {"swept", "NW\nNW model\n14.2\nY\n12.5\nn\n\n", &kNwSweptPlain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes the same NW.ANT, so a directory of its own keeps it from reading what
        // an earlier case left.
        TempDir dir;
        Design d = fourElements();
        // Being unlike DIAR, this shows which diameter a wire takes: swept pieces and the
        // termination wire are 1.25, while unswept elements start at 1.5 and shrink by 0.9 each,
        // to 1.35, 1.215 and 1.0935.
        d.DIA = 1.25f;
        const auto run = runScreen(exportNw, d, c.script);
        EXPECT_FALSE(run.exhausted);
        const std::string bytes = readFile("NW.ANT");
        EXPECT_EQ(crlfLines(bytes).size(), c.lines->size());
        // Comparing bytes also pins the line endings and the number spacing, which the line count
        // above cannot see.
        EXPECT_EQ(bytes, crlf(*c.lines));
    }
}

TEST(NwExport, AsksItsQuestionsInOrder) {
    TempDir dir;
    Design d = fourElements();
    d.DIA = 1.25f;
    // These are the choices of the swept and terminated case without the last Enter, so the run
    // stops while the whole dialogue is still on the screen.
    const auto run = runScreen(exportNw, d, "NW\nNW model\n14.2\ny\n30\nY\n20\n");
    EXPECT_TRUE(run.exhausted);  // waiting at the closing prompt
    // rows() counts screen rows from 1 and includes both ends, so this gives fourteen strings. A
    // typed answer stands in the row of its question.
    EXPECT_EQ(rows(run, 1, 14),
              (std::vector<std::string>{
                  "Saving Design as 'NEC for Wires' input file.",
                  "",
                  "Enter NW file name (with no extension):    NW",
                  "Enter short description of LP: NW model",
                  "Enter Frequency (MHz): 14.2",
                  "Sweep elements forward? (Y/N) y",
                  "Enter forward sweep angle in degrees:  30",
                  "A feedline termination is recommended for this design!",
                  "",
                  "Add rear termination to antenna? (Y/N)Y",
                  "Enter distance between short and rear element (inches):20",
                  "",
                  "PRESS ENTER TO CONTINUE:",
                  "",
              }));
}

TEST(NwExport, OnlyYOrLowerYSweepsTheElements) {
    struct Case {
        std::string answer;
        bool swept;
    };
    // The whole answer counts, not its first letter, so "yes" is a no. Leading blanks are dropped
    // first, so " Y" is a yes.
    for (const Case& c : std::vector<Case>{
             {"Y", true}, {"y", true}, {"yes", false}, {"N", false}, {"", false}, {" Y", true}}) {
        SCOPED_TRACE("answer '" + c.answer + "'");
        TempDir dir;
        Design d = fourElements();
        d.DIA = 1.25f;
        // The angle is asked for only after a yes. Sent without one, the 10 would be taken as the
        // termination answer and every later answer would slip by one question.
        const std::string angle = c.swept ? "10\n" : "";
        const auto run = runScreen(exportNw, d, "S\nd\n14\n" + c.answer + "\n" + angle + "N\n\n");
        EXPECT_FALSE(run.exhausted);
        const auto lines = crlfLines(readFile("S.ANT"));
        ASSERT_GE(lines.size(), 4u);
        // The fourth line declares the wire count: three pieces for each of four elements make 12,
        // otherwise one wire each makes 4.
        EXPECT_EQ(lines[3], c.swept ? " 12 6061-T6 Wires, Inches" : " 4 6061-T6 Wires, Inches");
    }
}

// The arm tips are worked out in double, so the tip of a later element shows
// its single-precision position with 16 digits.
TEST(NwExport, ZeroSweepStillWritesThreeWiresWithTipsOnTheElementLine) {
    TempDir dir;
    Design d = fourElements();
    d.DIA = 1.25f;
    // The sweep answer, not the angle, decides the split into three pieces, so 0 degrees still
    // takes the swept path.
    runScreen(exportNw, d, "Z\nd\n14\nY\n0\nN\n\n");
    const auto lines = crlfLines(readFile("Z.ANT"));
    // Five heading lines, 12 wires, five lines around the source and three transmission lines make
    // 25.
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[3], " 12 6061-T6 Wires, Inches");
    EXPECT_EQ(lines[6], " 1 0-20 0 0-200 0 1.25");
    EXPECT_EQ(lines[7], " 1 0 20 0 0 200 0 1.25");
    // Wires begin at index 5 and each element takes three lines, so the fourth element starts at 5
    // + 9 = 14 and 15 is its first arm.
    EXPECT_EQ(lines[15], " 1 346.88-14.58000030517578 0 346.8800048828125-145.8000030517578 0 1.25");
}

}  // namespace
}  // namespace torva::testing

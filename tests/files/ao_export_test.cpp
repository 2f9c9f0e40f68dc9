// The AO and NEC4WIN95 models: whole files for the four-element test array,
// and the dialogue around them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/channel.h"
#include "files/screens.h"
#include "support/designs.h"
#include "support/readback.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

// The four-element array (fourElements()) with FMODEL 14.2. The plain
// models have FEEDSP 2.5 and FEEDDIA 0.5; the terminated ones FEEDSP 2.3
// (whose half, worked out in double from the single, shows 16 digits) and
// FEEDDIA 0.75. The NEC4WIN95 models have 5 segments per element half.
// 29 lines
const std::vector<std::string> kAoPlain = {
    "LPDA 4 element",
    "Free Space ",
    " 14.2MHz",
    " 15 6061-T6 Wires, Inches",
    "  ",
    " 1 0  -200  -1.25 0 0  -1.25 1.5",
    " 1 0 0 1.25 0 200 1.25 1.5",
    "  ",
    " 1 128  -180   1.25 128 0   1.25 1.5",
    " 1 128 0  -1.25 128 180  -1.25 1.5",
    "  ",
    " 1 243.2  -162  -1.25 243.2 0  -1.25 1.5",
    " 1 243.2 0   1.25 243.2 162   1.25 1.5",
    "  ",
    " 1 346.88  -145.8000030517578   1.25 346.88 0   1.25 1.5",
    " 1 346.88 0  -1.25 346.88 145.8000030517578  -1.25 1.5",
    "  ",
    "  ",
    " 1 0 0 1.25 128 0 1.25 0.5",
    " 1 0 0  -1.25 128 0  -1.25 0.5",
    " 1 128 0 1.25 243.2 0 1.25 0.5",
    " 1 128 0  -1.25 243.2 0  -1.25 0.5",
    " 1 243.2 0 1.25 346.88 0 1.25 0.5",
    " 1 243.2 0  -1.25 346.88 0  -1.25 0.5",
    " 1 346.88 0 1.25 346.88 0  -1.25 0.5",
    " ",
    "1 SOURCE",
    "Wire  15, Center",
    "  ",
};
// 34 lines
const std::vector<std::string> kAoTerminated = {
    "LPDA 4 element",
    "Free Space ",
    " 14.2MHz",
    " 19 6061-T6 Wires, Inches",
    "  ",
    " 1  -20  -20 1.149999976158142  -20 0 1.149999976158142 1.5",
    " 1  -20 0  -1.149999976158142  -20 20  -1.149999976158142 1.5",
    " 1  -20 0 1.149999976158142 0 0 1.149999976158142 0.75",
    " 1  -20 0  -1.149999976158142 0 0  -1.149999976158142 0.75",
    " ",
    " 1 0  -200  -1.149999976158142 0 0  -1.149999976158142 1.5",
    " 1 0 0 1.149999976158142 0 200 1.149999976158142 1.5",
    "  ",
    " 1 128  -180   1.149999976158142 128 0   1.149999976158142 1.5",
    " 1 128 0  -1.149999976158142 128 180  -1.149999976158142 1.5",
    "  ",
    " 1 243.2  -162  -1.149999976158142 243.2 0  -1.149999976158142 1.5",
    " 1 243.2 0   1.149999976158142 243.2 162   1.149999976158142 1.5",
    "  ",
    " 1 346.88  -145.8000030517578   1.149999976158142 346.88 0   1.149999976158142 1.5",
    " 1 346.88 0  -1.149999976158142 346.88 145.8000030517578  -1.149999976158142 1.5",
    "  ",
    "  ",
    " 1 0 0 1.149999976158142 128 0 1.149999976158142 0.75",
    " 1 0 0  -1.149999976158142 128 0  -1.149999976158142 0.75",
    " 1 128 0 1.149999976158142 243.2 0 1.149999976158142 0.75",
    " 1 128 0  -1.149999976158142 243.2 0  -1.149999976158142 0.75",
    " 1 243.2 0 1.149999976158142 346.88 0 1.149999976158142 0.75",
    " 1 243.2 0  -1.149999976158142 346.88 0  -1.149999976158142 0.75",
    " 1 346.88 0 1.149999976158142 346.88 0  -1.149999976158142 0.75",
    " ",
    "1 SOURCE",
    "Wire  19, Center",
    "  ",
};
// 28 lines
const std::vector<std::string> kNecWinTerminated = {
    "CM Test array",
    "CM second line",
    "CE file created by TORVA 3.4",
    "Free Space ",
    "UNITS Inches",
    "Height 120.000",
    "Circular Boundary",
    "F 14.2",
    "GW 1 1  -12.5  -20 2.3  -12.5 0 2.3 1.5",
    "GW 2 1  -12.5 0 0  -12.5 20 0 1.5",
    "GW 3 1  -12.5 0 2.3 0 0 2.3 0.75",
    "GW 4 1  -12.5 0 0 0 0 0 0.75",
    "GW 5 5 0  -200 0 0 0 0 1.5",
    "GW 6 5 0 0 2.3 0 200 2.3 1.5",
    "GW 7 5 128  -180 2.299999952316284 128 0   2.299999952316284 1.5",
    "GW 8 5 128 0   0 128 180   0 1.5",
    "GW 9 5 243.2  -162 0 243.2 0   0 1.5",
    "GW 10 5 243.2 0   2.299999952316284 243.2 162   2.299999952316284 1.5",
    "GW 11 5 346.88  -145.8000030517578 2.299999952316284 346.88 0   2.299999952316284 1.5",
    "GW 12 5 346.88 0   0 346.88 145.8000030517578   0 1.5",
    "GW 13 5 0 0 2.299999952316284 128 0 2.299999952316284 0.75",
    "GW 14 5 0 0   0 128 0   0 0.75",
    "GW 15 5 128 0 2.299999952316284 243.2 0 2.299999952316284 0.75",
    "GW 16 5 128 0   0 243.2 0   0 0.75",
    "GW 17 5 243.2 0 2.299999952316284 346.88 0 2.299999952316284 0.75",
    "GW 18 5 243.2 0   0 346.88 0   0 0.75",
    "GW 19 2 346.88 0 2.299999952316284 346.88 0   0 0.75",
    "S  1 73 100  0",
};
// 25 lines
const std::vector<std::string> kNecWinPlain = {
    "CM Test array",
    "CM second line",
    "CE file created by TORVA 3.4",
    "Free Space ",
    "UNITS Inches",
    "Height 120.000",
    "Circular Boundary",
    "F 14.2",
    "GW 1 5 0  -200 0 0 0 0 1.5",
    "GW 2 5 0 0 2.5 0 200 2.5 1.5",
    "GW 3 5 128  -180 2.5 128 0   2.5 1.5",
    "GW 4 5 128 0   0 128 180   0 1.5",
    "GW 5 5 243.2  -162 0 243.2 0   0 1.5",
    "GW 6 5 243.2 0   2.5 243.2 162   2.5 1.5",
    "GW 7 5 346.88  -145.8000030517578 2.5 346.88 0   2.5 1.5",
    "GW 8 5 346.88 0   0 346.88 145.8000030517578   0 1.5",
    "GW 9 5 0 0 2.5 128 0 2.5 0.5",
    "GW 10 5 0 0   0 128 0   0 0.5",
    "GW 11 5 128 0 2.5 243.2 0 2.5 0.5",
    "GW 12 5 128 0   0 243.2 0   0 0.5",
    "GW 13 5 243.2 0 2.5 346.88 0 2.5 0.5",
    "GW 14 5 243.2 0   0 346.88 0   0 0.5",
    "GW 15 2 346.88 0 2.5 346.88 0   0 0.5",
    "S  1 70 100  0",
    "Coax  50",
};

// One row of the whole-file comparison: the key that picks the format, the answers typed into the
// dialogue, and the file that must come out.
struct ModelCase {
    const char* name;
    // Letter case does not matter for the AO key: "A" and "a" both give an .ANT file. "4" and "$"
    // both give a .N4W file.
    std::string SAVEKEY;
    // One answer per line, in the order the questions come. The last, empty line answers the
    // closing PRESS ENTER prompt.
    std::string script;
    // The typed name plus the extension of the format, so "LPDA" becomes LPDA.ANT. It is relative,
    // hence looked up in the current directory.
    std::string file;
    // Not owned: points at one of the constants above, which hold the lines without their CR LF.
    const std::vector<std::string>* lines;
};

TEST(AoExport, WritesTheWholeModelOfTheFourElementArray) {
    // The tube heights differ between the formats. With a spacing of 2.5, AO centres the tubes at
    // 1.25 and -1.25, while NEC4WIN95 puts them at 2.5 and 0. The scripts differ too: NEC4WIN95
    // takes a second description line and a segment count, and a distance follows only a
    // termination that was accepted.
    const std::vector<ModelCase> cases = {
        {"AO", "A", "LPDA\nLPDA 4 element\n14.2\n2.5\n0.5\nN\n\n", "LPDA.ANT", &kAoPlain},
        {"AO with termination", "a", "LPDA\nLPDA 4 element\n14.2\n2.3\n.75\nY\n20\n\n", "LPDA.ANT",
         &kAoTerminated},
        {"NEC4WIN95 with termination", "4",
         "T4\nTest array\nsecond line\n14.2\n2.3\n0.75\n5\ny\n12.5\n\n", "T4.N4W",
         &kNecWinTerminated},
        {"NEC4WIN95", "$", "T4\nTest array\nsecond line\n14.2\n2.5\n0.5\n5\nn\n\n", "T4.N4W",
         &kNecWinPlain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the export runs, and be new for each case: two cases write LPDA.ANT and
        // two write T4.N4W, and the directory count at the end expects a single entry.
        TempDir dir;
        Design d = fourElements();
        d.SAVEKEY = c.SAVEKEY;
        const auto run = runScreen(exportAo, d, c.script);
        // The script had an answer for every prompt, the closing one included. A question added to
        // the dialogue would use up one line too many and show here.
        EXPECT_FALSE(run.exhausted);
        const std::string bytes = readFile(c.file);
        // The count depends on the wires: 4 * 4 - 1 = 15 for four elements, and four more with a
        // termination. For NEC4WIN95 with termination that is 8 heading lines, 19 GW lines and the
        // S line, 28 in all.
        EXPECT_EQ(crlfLines(bytes).size(), c.lines->size());
        // Compares bytes, so line ends, doubled blanks and the digits of each number count as
        // well. A change in number formatting fails here even when the geometry stays the same.
        EXPECT_EQ(bytes, crlf(*c.lines));
        // Only the one file, no temporary left behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

// Both scripts stop one empty line short of the end, so the run halts at the closing prompt with
// the dialogue still on the screen to be compared.
TEST(AoExport, AsksTheQuestionsOfEachFormatInOrder) {
    TempDir dir;
    Design d = fourElements();
    d.SAVEKEY = "A";
    auto run = runScreen(exportAo, d, "LPDA\nLPDA 4 element\n14.2\n2.5\n0.5\nY\n20\n");
    EXPECT_TRUE(run.exhausted);  // waiting at the closing prompt
    // Fourteen rows hold either dialogue. Here the closing prompt is in row 13 and row 14 is
    // blank; in the NEC4WIN95 dialogue below the prompt is in row 14.
    EXPECT_EQ(rows(run, 1, 14),
              (std::vector<std::string>{
                  "Saving Design as 'AO - Antenna Optimizer' input file.",
                  "",
                  "Enter file name (with no extension):    LPDA",
                  "Enter short description of LP: LPDA 4 element",
                  "Enter Frequency (MHz): 14.2",
                  "Enter feeder center-to-center spacing in inches: 2.5",
                  "Enter feeder tubing diameter in inches: 0.5",
                  "A feedline termination is recommended for this design!",
                  "",
                  "Add rear termination to antenna? (Y/N)Y",
                  "Enter distance between short and rear element (inches):20",
                  "",
                  "PRESS ENTER TO CONTINUE:",
                  "",
              }));

    d.SAVEKEY = "4";
    // Two questions more than AO, the second description line and the segments per element half,
    // and one fewer because "n" skips the distance.
    run = runScreen(exportAo, d, "T4\nTest array\nsecond line\n14.2\n2.5\n0.5\n5\nn\n");
    EXPECT_TRUE(run.exhausted);
    EXPECT_EQ(rows(run, 1, 14),
              (std::vector<std::string>{
                  "Saving Design as NEC4WIN95 input file",
                  "",
                  "Enter file name (with no extension):    T4",
                  "Enter short description of LP: Test array",
                  "Enter second line of description: second line",
                  "Enter Frequency (MHz): 14.2",
                  "Enter feeder center-to-center spacing in inches: 2.5",
                  "Enter feeder tubing diameter in inches: 0.5",
                  "Enter number of segments per element-half: 5",
                  "A feedline termination is recommended for this design!",
                  "",
                  "Add rear termination to antenna? (Y/N)n",
                  "",
                  "PRESS ENTER TO CONTINUE:",
              }));
}

// The test is for the exact answer, not its first letter: "no" and an empty line both add the
// termination.
TEST(AoExport, OnlyExactlyNOrLowerNLeavesTheTerminationOut) {
    struct Case {
        std::string answer;
        bool terminated;
    };
    for (const Case& c : std::vector<Case>{{"Y", true},
                                           {"yes", true},
                                           {"x", true},
                                           {"", true},
                                           {"no", true},
                                           {"N", false},
                                           {"n", false}}) {
        SCOPED_TRACE("answer '" + c.answer + "'");
        TempDir dir;
        Design d = fourElements();
        d.SAVEKEY = "A";
        // The distance is asked for only with a termination. Leaving it out when it is needed
        // would let the final empty line answer that question, with nothing left for the closing
        // prompt.
        const std::string distance = c.terminated ? "20\n" : "";
        const auto run =
            runScreen(exportAo, d, "M\nd\n14.2\n2.5\n0.5\n" + c.answer + "\n" + distance + "\n");
        EXPECT_FALSE(run.exhausted);
        const auto lines = crlfLines(readFile("M.ANT"));
        // A termination adds five lines: two element halves, two tube extensions and a separator,
        // so 29 becomes 34.
        EXPECT_EQ(lines.size(), c.terminated ? 34u : 29u);
        // The fourth line declares the number of wires, which has to grow with the termination: 15
        // + 4 = 19. at() throws if the file is too short, instead of reading past the end.
        EXPECT_EQ(lines.at(3), c.terminated ? " 19 6061-T6 Wires, Inches" : " 15 6061-T6 Wires, Inches");
    }
}

TEST(AoExport, OddAndEvenCountsPutTheFrontMinusHalfOnOppositeTubes) {
    // Five elements: the front element is odd, so its minus half sits on
    // the lower tube; the feed wire still runs from the upper tube down.
    TempDir dir;
    // The front element stands at 128 + 115.2 + 103.68 + 93.312 = 440.192 inches, and its half
    // length is 400 * 0.9^4 / 2 = 131.22. The wires below are checked against these numbers.
    Design d = calculated(enteredArray(5, 0.9f, 0.16f, 400.0f, 1.5f), 112.5f);
    d.SAVEKEY = "A";
    runScreen(exportAo, d, "F\nfive\n14\n2.5\n0.5\nN\n\n");
    const auto lines = crlfLines(readFile("F.ANT"));
    ASSERT_EQ(lines.size(), 34u);
    // Five heading lines and three lines for each of the four elements before it put the front
    // element at index 5 + 3 * 4 = 17. In the four-element file the front minus half is at +1.25
    // instead.
    EXPECT_EQ(lines[17], " 1 440.192  -131.2200012207031  -1.25 440.192 0  -1.25 1.5");
    EXPECT_EQ(lines[18], " 1 440.192 0   1.25 440.192 131.2200012207031   1.25 1.5");
    // After the front element come two separators and eight feeder wires, 21 to 28, so the feed
    // wire is at index 29. It runs from +1.25 to -1.25 for odd and even counts alike.
    EXPECT_EQ(lines[29], " 1 440.192 0 1.25 440.192 0  -1.25 0.5");
}

// Uses NEC4WIN95 because it has two description lines, so the cut is checked on both.
TEST(AoExport, DescriptionEndsAtTheFirstComma) {
    TempDir dir;
    Design d = fourElements();
    d.SAVEKEY = "4";
    runScreen(exportAo, d, "C\nBand 1, wide\nsecond, part\n14\n2.5\n0.5\n5\nN\n\n");
    const auto lines = crlfLines(readFile("C.N4W"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "CM Band 1");
    // The part after the first comma is dropped, not carried over: " wide" does not turn up as the
    // second description line, and the later answers still meet their own questions.
    EXPECT_EQ(lines[1], "CM second");
}

}  // namespace
}  // namespace torva::testing

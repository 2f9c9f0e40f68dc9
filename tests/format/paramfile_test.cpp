// Parameter files: the one-line format and the reader's rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/paramfile.h"
#include "support/designs.h"

namespace torva::testing {
namespace {

// The flag picks the format: false gives nine values, true the same nine and then three more, with
// 274 as the last.
TEST(ParameterLine, WorkedDesignInBothFormats) {
    const Design d = workedCalculated(274);
    EXPECT_EQ(parameterLine(d, false), " 14 30 0.9 0.16 896.5281 11 137.6476 430.1486 1");
    EXPECT_EQ(parameterLine(d, true), " 14 30 0.9 0.16 896.5281 11 137.6476 430.1486 1 0.3486784 1 274");
}

// The default number format keeps a blank for the sign of a positive number but starts a negative
// one with its minus, so the line needs an added blank before -1.5; without it the text would run
// together as " 10-1.5".
TEST(ParameterLine, NegativeValueGetsItsOwnBlankAndSmallValuesKeepExponentForm) {
    Design d;
    d.F1 = 10;
    d.FH = -1.5f;
    d.SIGMA = 0.05f;
    d.ZCHAR = -274;
    EXPECT_EQ(parameterLine(d, true), " 10 -1.5 0 5.e-002 0 0 0 0 0 0 0 -274");
    // What the writer puts down, the reader takes back value for value.
    const auto v = readParameterValues(parameterLine(d, true) + "\r\n", kFullFileValues);
    // The comparison is exact: 5.e-002 has to come back as the same single as 0.05f, and the line
    // end must not disturb the twelfth value.
    EXPECT_EQ(v, (std::vector<float>{10, -1.5f, 0, 0.05f, 0, 0, 0, 0, 0, 0, 0, -274}));
}

TEST(ParameterReader, ReadingRules) {
    struct Case {
        const char* what;
        std::string text;
        // How many values to ask for; the result has exactly this many.
        int count;
        std::vector<float> values;
    };
    // A run of blanks and tabs parts two values once and merges with a comma beside it, but a
    // second comma, or a line end after a comma or another line end, closes a field that reads 0.
    // In the prefix row &o17 is 1 x 8 + 7 = 15.
    const Case cases[] = {
        {"the writer's own line", " 14 30 0.9\r\n", 4, {14, 30, 0.9f, 0}},
        {"commas", "14,30,0.9,0.16", 4, {14, 30, 0.9f, 0.16f}},
        {"one value per line, every kind of line end", "14\n30\r\n0.9\r0.16\n", 5, {14, 30, 0.9f, 0.16f, 0}},
        {"blanks and tabs around commas", " 14 ,  30\t,\t0.9", 3, {14, 30, 0.9f}},
        {"runs of blanks and tabs", "\t14 \t 30\t\t0.9  ", 4, {14, 30, 0.9f, 0}},
        {"two commas hold an empty field", "14,,30", 3, {14, 0, 30}},
        {"a comma before a line end holds an empty field", "14,\r\n30", 3, {14, 0, 30}},
        {"an empty line is one value", "14\r\n\r\n30", 3, {14, 0, 30}},
        {"a blank line is one value too", "14\r\n  \t\r\n30", 3, {14, 0, 30}},
        {"exponent letters", "1.5e2 2d2 1.6E-001 5.e-002 3D1", 5, {150, 200, 0.16f, 0.05f, 30}},
        {"signs and prefixes", "-.5 +3 &H10 &o17 &B101 -7", 6, {-0.5f, 3, 16, 15, 5, -7}},
        {"no number at the start reads 0 and the rest still counts", "abc 7 12abc 1.2.3", 4, {0, 7, 12, 1.2f}},
        {"values missing at the end read 0", "14 30", 5, {14, 30, 0, 0, 0}},
        {"an empty file reads all 0", "", 3, {0, 0, 0}},
        {"extra values are ignored", "1 2 3 4 5 6 7 8 9 10 11 12", 9, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) EXPECT_EQ(readParameterValues(c.text, c.count), c.values) << c.what;
}

// What counts as a parameter file for a script: its format's values, each
// written as a number, split as the reader splits them.
TEST(ParameterReader, HoldsTheFormatsNumbers) {
    struct Case {
        const char* what;
        std::string text;
        // True asks for twelve values, false for nine, so the same nine-value text holds as short
        // and fails as full.
        bool full;
        bool holds;
    };
    // Stricter than readParameterValues, which turns a word or an empty field into 0 and 12abc
    // into 12: here one such field among the needed values fails the text. &B12 fails because 2 is
    // no binary digit.
    const Case cases[] = {
        {"the writer's full line", " 14 30 0.9 0.16 896.5281 11 137.6476 430.1486 1 0.3486784 1 274\r\n", true, true},
        {"the writer's short line", " 14 30 0.9 0.16 896.5281 11 137.6476 430.1486 1\r\n", false, true},
        {"exponents, signs, prefixes, commas, lines", "1.5e2,2d2\n1.6E-001 5.e-002\r\n-.5 +3 &H1f &o17 &B101", false, true},
        {"nan and inf are numbers the calculation refuses", "14 30 nan .16 1 -inf 1 1 1", false, true},
        {"what follows the values does not count", "1 2 3 4 5 6 7 8 9 and notes", false, true},
        {"an empty file", "", false, false},
        {"a short line named full", " 14 30 0.9 0.16 896.5281 11 137.6476 430.1486 1\r\n", true, false},
        {"words", "My antenna notes: 14 to 30 MHz", false, false},
        {"a field with a word", "14 30 .9 .16 896 11 137 x 1", false, false},
        {"a number run into a word", "14 30 .9 .16 896 11 137 12abc 1", false, false},
        {"an empty field", "14,,30,.9,.16,896,11,137,1", false, false},
        {"no exponent after its letter", "14 30 .9 .16 896 11 137 1e 1", false, false},
        {"a point alone", "14 30 . .16 896 11 137 1 1", false, false},
        {"a prefix with no digit of its kind", "14 30 .9 .16 896 11 137 &B12 1", false, false},
    };
    for (const Case& c : cases) EXPECT_EQ(holdsParameterValues(c.text, c.full), c.holds) << c.what;
}

}  // namespace
}  // namespace torva::testing

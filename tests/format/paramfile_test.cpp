// Parameter files: the one-line format and the reader's rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/paramfile.h"
#include "support/designs.h"

namespace torva::testing {
namespace {

TEST(ParameterLine, WorkedDesignInBothFormats) {
    const Design d = workedCalculated(274);
    EXPECT_EQ(parameterLine(d, false), " 14 30 0.9 0.16 896.5281 11 137.6476 430.1486 1");
    EXPECT_EQ(parameterLine(d, true), " 14 30 0.9 0.16 896.5281 11 137.6476 430.1486 1 0.3486784 1 274");
}

TEST(ParameterLine, NegativeValueGetsItsOwnBlankAndSmallValuesKeepExponentForm) {
    Design d;
    d.F1 = 10;
    d.FH = -1.5f;
    d.SIGMA = 0.05f;
    d.ZCHAR = -274;
    EXPECT_EQ(parameterLine(d, true), " 10 -1.5 0 5.e-002 0 0 0 0 0 0 0 -274");
    // What the writer puts down, the reader takes back value for value.
    const auto v = readParameterValues(parameterLine(d, true) + "\r\n", kFullFileValues);
    EXPECT_EQ(v, (std::vector<float>{10, -1.5f, 0, 0.05f, 0, 0, 0, 0, 0, 0, 0, -274}));
}

TEST(ParameterReader, ReadingRules) {
    struct Case {
        const char* what;
        std::string text;
        int count;
        std::vector<float> values;
    };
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

}  // namespace
}  // namespace torva::testing

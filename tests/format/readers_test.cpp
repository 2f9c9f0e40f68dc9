/*
 * Runs tables of typed answers through three readers and compares the results exactly.
 * readNumberFrom and readTextFrom take what they can from the front of an answer and ignore the
 * rest, while typedValue accepts or refuses the answer as a whole. The first two also take a
 * position, which the tests set to 0 before each call so that reading starts at the first
 * character.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "format/readers.h"

namespace torva {
namespace {

struct NumberCase {
    const char* typed;
    float value;
};

TEST(ReadNumber, TypedAnswers) {
    // A number ends at the first character that cannot continue it, so "1.2.3" gives 1.2 and "1e"
    // gives 1; with no number at the start the result is 0. An opening quote is skipped, but a
    // blank or comma inside the quotes still ends the number.
    const NumberCase cases[] = {
        {"", 0},          {"  7  ", 7},     {"7,", 7},          {"1,5", 1},
        {"1.2.3", 1.2f},  {"1e", 1},        {".5", 0.5f},       {"+3", 3},
        {"-0", 0},        {"&HFF", 255},    {"&hff", 255},      {"&O17", 15},
        {"&B101", 5},     {"&H10", 16},     {"12abc", 12},      {"1.5e3", 1500},
        {"2d2", 200},     {"2D-1", 0.2f},   {"-.5", -0.5f},     {"1 2", 1},
        {"abc", 0},       {"yes", 0},       {"y", 0},           {"\t 42", 42},
        {"\"1 5\"", 1},   {"\"3,5\"", 3},   {"&HD", 13},        {"&H1.5", 1},
        {"&12", 0},       {"e5", 0},        {"1.5E+2x", 150},   {"0.1", 0.1f},
        {"14", 14},       {"-12.5", -12.5f},
    };
    for (const auto& c : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(readNumberFrom(c.typed, pos), c.value) << "typed '" << c.typed << "'";
    }
}

TEST(ReadNumber, RoundsToSingleAndKeepsOverflowFinite) {
    std::size_t pos = 0;
    EXPECT_EQ(readNumberFrom("0.1", pos), 0.1f);
    pos = 0;
    // Singles are 8 apart here: 123456789 lies between 123456784 and 123456792, and the upper one
    // is nearer.
    EXPECT_EQ(readNumberFrom("123456789", pos), 123456792.0f);
    pos = 0;
    EXPECT_TRUE(std::isinf(readNumberFrom("1e999", pos)));
}

TEST(ReadNumber, TokenStopsAt67Characters) {
    // Leading zeros push the exponent digit past the 67th character.
    const struct { int zeros; float value; } cases[] = {{64, 100}, {65, 1}};
    // With 64 zeros "1e2" ends exactly at character 67 and gives 100; with 65 the 2 is cut off and
    // "1e" reads as 1.
    for (const auto& c : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(readNumberFrom(std::string(c.zeros, '0') + "1e2", pos), c.value) << c.zeros;
    }
}

struct TextCase {
    const char* typed;
    const char* text;
};

TEST(ReadText, TypedAnswers) {
    // Blanks in front are dropped but those at the end stay. A comma ends the text unless it is
    // quoted, and an unclosed quote runs to the end.
    const TextCase cases[] = {
        {"", ""},
        {"  name", "name"},
        {"a,b", "a"},
        {"\"a,b\"", "a,b"},
        {"LPDA, 14-30 MHz", "LPDA"},
        {"\"LPDA, 14-30 MHz\"", "LPDA, 14-30 MHz"},
        {" y", "y"},
        {"y ", "y "},
        {"it's", "it's"},
        {"\"quoted\" rest", "quoted"},
        {"\t two  words ", "two  words "},
        {"\"open", "open"},
    };
    for (const auto& c : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(readTextFrom(c.typed, pos), c.text) << "typed '" << c.typed << "'";
    }
}

TEST(ReadText, TakesAtMost4096Characters) {
    std::size_t pos = 0;
    EXPECT_EQ(readTextFrom(std::string(5000, 'x'), pos).size(), 4096u);
}

// The strict reader of the program's own dialogues: the whole answer one
// finite number, or Enter alone; what the two readers above would read as
// a number with something after it ("1,5" is 1 to them) is no number here.
TEST(TypedValue, WholeAnswerIsOneFiniteNumber) {
    struct Case {
        const char* typed;
        bool number;
        bool empty;
        double value;
    } cases[] = {
        {"", true, true, 0},         {"   ", true, true, 0},       {" \t", true, true, 0},
        {"1.5", true, false, 1.5},   {" 40 ", true, false, 40},    {"-3", true, false, -3},
        {"1e3", true, false, 1000},  {"1e38", true, false, 1e38},  {"1e308", true, false, 1e308},
        {"0.005", true, false, 0.005},
        {"abc", false, false, 0},    {"1.5x", false, false, 0},    {"12abc", false, false, 0},
        {"1,5", false, false, 0},    {"1 5", false, false, 0},     {"nan", false, false, 0},
        {"inf", false, false, 0},    {"-inf", false, false, 0},    {"1e400", false, false, 0},
        {"&HFF", false, false, 0},   {"\"3\"", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto v = typedValue(c.typed);
        // The outer optional tells whether the answer is accepted, the inner one whether it holds
        // a number or was blank. ASSERT ends the test on a mismatch, before the lines below
        // dereference v.
        ASSERT_EQ(v.has_value(), c.number);
        if (!c.number) continue;
        EXPECT_EQ(!v->has_value(), c.empty);
        if (!c.empty) {
            EXPECT_EQ(**v, c.value);
        }
    }
}

}  // namespace
}  // namespace torva

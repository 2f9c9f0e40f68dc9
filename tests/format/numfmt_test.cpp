#include "format/numfmt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "format/text.h"

namespace torva {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A value as the program holds it: a single (a design record value) or a
// double (a few export quantities). Single cases are written as float
// literals, so `value` holds the single exactly.
struct DefaultCase {
    double value;
    bool single;
    const char* text;
};

struct PatternCase {
    const char* pattern;
    double value;
    bool single;
    const char* text;
};

std::string format(const DefaultCase& c) {
    return c.single ? formatDefault(static_cast<float>(c.value)) : formatDefault(c.value);
}

std::string format(const PatternCase& c) {
    return c.single ? formatPattern(c.pattern, static_cast<float>(c.value))
                    : formatPattern(c.pattern, c.value);
}

const char* kind(bool single) { return single ? "single" : "double"; }

void expectAll(const std::vector<DefaultCase>& cases) {
    for (const auto& c : cases)
        EXPECT_EQ(format(c), c.text) << kind(c.single) << " value " << c.value;
}

void expectAll(const std::vector<PatternCase>& cases) {
    for (const auto& c : cases)
        EXPECT_EQ(format(c), c.text)
            << kind(c.single) << " value " << c.value << " through \"" << c.pattern << '"';
}

// The documented examples of both formats.
TEST(NumFmt, DocumentedDefaultExamples) {
    expectAll({
        {0.0f, true, " 0"},
        {1.0f, true, " 1"},
        {-1.0f, true, "-1"},
        {0.5f, true, " 0.5"},
        {0.1f, true, " 0.1"},
        {12.5f, true, " 12.5"},
        {123.456f, true, " 123.456"},
        {245.67f, true, " 245.67"},
        {9999999.0f, true, " 9999999"},
        {10000000.0f, true, " 1.e+007"},
        {12345678.0f, true, " 1.234568e+007"},
        {0.05f, true, " 5.e-002"},
        {0.065f, true, " 6.5e-002"},
        {0.0254f, true, " 2.54e-002"},
        {-3.25f, true, "-3.25"},
        {4.45f, true, " 4.45"},
        {12.3456789012345, false, " 12.3456789012345"},
        {1.0 / 3.0, false, " 0.3333333333333333"},
        {-12.28349990844727, false, "-12.28349990844727"},
        {-0.0125, false, "-1.25e-002"},
    });
}

TEST(NumFmt, DocumentedPatternExamples) {
    expectAll({
        {"#.##", 0.85f, true, "0.85"},
        {"#.##", 0.125f, true, "0.13"},
        {"#.##", 0.125, false, "0.12"},
        {"#.##", 0.006f, true, "0.00"},
        {"#.##", 9.996f, true, "10.00"},
        {"#.##", 12.3f, true, "1.23%e+1"},
        {"#.##", -0.5f, true, "-.50"},
        {"#.##", -1.5f, true, "-.15%e+1"},
        {"##.#", 0.09f, true, " 0.0"},
        {"##.#", 12.34f, true, "12.3"},
        {"##.#", 99.96f, true, "100.0"},
        {"##.#", 123.4f, true, "12.3%e+1"},
        {"##.#", -5.55f, true, "-5.6"},
        {"###", 0.4f, true, "  0"},
        {"###", 0.5f, true, "  1"},
        {"###", 73.0f, true, " 73"},
        {"###", 123.5f, true, "124"},
        {"###", 1234.0f, true, "123%e+1"},
        {"###", -12.0f, true, "-12"},
        {"###", 2.5f, true, "  3"},
        {"###", -2.5f, true, " -2"},
        {"##", 5.0f, true, " 5"},
        {"##", 10.0f, true, "10"},
        {"###.#", 0.0f, true, "  0.0"},
        {"###.#", 999.96f, true, "1000.0"},
        {"###.###", static_cast<float>(100 / double(39.37f)), true, "  2.540"},
        {"####.##", 41.8172f, true, "  41.82"},
        {"####.###", -5.5f, true, "  -5.500"},
        {"####.###", -123.456f, true, "-123.456"},
        {"####.###", 12345.678f, true, "1234.568%e+1"},
        {"####.###", -1234.5f, true, "-123.450%e+1"},
        {"####.###", -0.0004f, true, "  -0.000"},
        {"####.###", -6.1375, false, "  -6.137"},
        {"#.###", 0.0012f, true, "0.001"},
        {"#.###", 0.0004f, true, "0.000"},
        {"#.####", 0.0098425f, true, "0.0098"},
        {"#####.#", 123.456f, true, "  123.5"},
        {"#####.###", 1234.5678f, true, " 1234.568"},
    });
}

// One print statement, one pattern, several values: the pattern starts over
// for each value and the results touch.
TEST(NumFmt, PatternRepeatsForEachValueInALine) {
    EXPECT_EQ(cat(pat("####.###", -3.0f), pat("####.###", 12.5f)), "  -3.000  12.500");
    EXPECT_EQ(cat(1.0f, -12.5f, 3.0f), " 1-12.5 3");
    EXPECT_EQ(cat("Number of Elements = ", 12.0f), "Number of Elements =  12");
}

// Edge cases worked out by hand from the two rules.
TEST(NumFmt, DefaultFormatEdges) {
    expectAll({
        // Exponent form below 0.1 and from the eighth integer digit up.
        {0.09f, true, " 9.e-002"},
        {9999999.5f, true, " 1.e+007"},  // the nearest single is 10 000 000
        {-12345678.0f, true, "-1.234568e+007"},
        {-0.05f, true, "-5.e-002"},
        // Rounding to seven digits carries into a new leading digit.
        {9.99999991097579e-38f, true, " 1.e-037"},
        {1e-14, false, " 1.e-014"},  // 9.99999999999999998819...e-15
        // Exact halves round away from zero, on either side of zero.
        {1234568.5f, true, " 1234569"},
        {-1234568.5f, true, "-1234569"},
        {0.10001373291015625, false, " 0.1000137329101563"},  // 13109 / 2^17
        {5.9604644775390625e-08, false, " 5.960464477539063e-008"},  // 2^-24
        {5.9604644775390625e-08f, true, " 5.960464e-008"},
        // Digits come from the exact binary value, not its 17-digit form
        // (16.323408126831055 would round the other way).
        {16.3234081268310546875, false, " 16.32340812683105"},
        {1e23, false, " 9.999999999999999e+022"},
        {0.09999999999999999167, false, " 9.999999999999999e-002"},
        // Where a double switches to exponent form.
        {9999999999999998.0, false, " 9999999999999998"},
        {1e16, false, " 1.e+016"},
        // Extremes, with three-digit exponents.
        {3.4028234663852886e38f, true, " 3.402823e+038"},
        {1.7976931348623157e308, false, " 1.797693134862316e+308"},
        {4.9406564584124654e-324, false, " 4.940656458412465e-324"},
        {1.401298464324817e-45f, true, " 1.401298e-045"},
        // A negated zero shows no sign.
        {-0.0f, true, " 0"},
        {-0.0, false, " 0"},
        // Values that are not numbers print readably.
        {kInf, true, " inf"},
        {-kInf, true, "-inf"},
        {kNaN, true, " nan"},
        {kInf, false, " inf"},
        {-kInf, false, "-inf"},
        {kNaN, false, " nan"},
        {-kNaN, false, " nan"},
    });
}

TEST(NumFmt, PatternFormatEdges) {
    expectAll({
        // Exact halves: doubles towards zero, singles upwards.
        {"###", 2.5, false, "  2"},
        {"###", -2.5, false, " -2"},
        {"###", 3.5, false, "  3"},
        {"###", 0.5, false, "  0"},
        {"#.##", 0.375, false, "0.37"},
        {"#.##", 0.375f, true, "0.38"},
        {"#.##", -0.125, false, "-.12"},
        {"#.###", 0.0125, false, "0.012"},
        {"#.###", 0.0125f, true, "0.013"},
        // A minus sign in a one-position integer field.
        {"#.##", -0.5, false, "-.50"},
        {"#.##", -1e-10f, true, "-.00"},
        {"##.#", -0.04f, true, "-0.0"},
        {"##.###", -0.0005, false, "-0.000"},
        // Below one unit of the last place shows as zero, never rounds up.
        {"#.####", 0.00005, false, "0.0000"},
        {"#.##", 4.9406564584124654e-324, false, "0.00"},
        {"####.###", 1.401298464324817e-45f, true, "   0.000"},
        // Zero of either sign fills the width.
        {"###.#", -0.0f, true, "  0.0"},
        {"###", 0.0f, true, "  0"},
        {"###.#", 999.94f, true, "999.9"},
        // Rounding that gains a digit widens the text without a marker.
        {"#####.#", 99999.96f, true, "100000.0"},
        {"####.#", -999.96f, true, "-1000.0"},
        {"#.##", 9.996, false, "10.00"},
        // Overflow: the leading digits, then the marker. Without decimals
        // the digits are cut; the decimals are rounded and may carry.
        {"##", 100.0f, true, "10%e+1"},
        {"###", 1239.0f, true, "123%e+1"},
        {"###", -1234.0f, true, "-12%e+2"},
        {"####.###", 12345.678, false, "1234.568%e+1"},
        {"####.###", 12349.996, false, "1235.000%e+1"},
        {"#.##", -9.996f, true, "-1.00%e+1"},
        // Huge values: exact digits, no integer overflow, no hang.
        {"###", 1e38f, true, "999%e+35"},
        {"###", 3.4028234663852886e38f, true, "340%e+36"},
        {"####.##", 1.5e300, false, "1500.00%e+297"},
        {"#.##", 1.7976931348623157e308, false, "1.80%e+308"},
        // Values that are not numbers: right-aligned, never cut.
        {"####.##", kInf, false, "    inf"},
        {"####.##", -kInf, false, "   -inf"},
        {"####.###", kNaN, true, "     nan"},
        {"###", kInf, true, " inf"},
        {"#.##", kNaN, false, " nan"},
        {"##", -kInf, true, "-inf"},
    });
}

// Splits "digits%e+X" into the digits' value times 10^X.
double readBack(const std::string& text) {
    size_t marker = text.find("%e+");
    double shown = std::strtod(text.c_str(), nullptr);
    if (marker == std::string::npos) return shown;
    return shown * std::pow(10.0, std::atoi(text.c_str() + marker + 3));
}

// Across many magnitudes, every text reads back as the value it shows:
// the default format to within half a unit of its last significant digit,
// a pattern to within one unit of its last place (a value below one unit
// shows as zero) or of the last place before the marker.
TEST(NumFmt, TextsReadBackAsTheirValues) {
    std::mt19937_64 rng(20240611);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> power(-12, 14);
    const char* patterns[] = {"##",    "###",    "#.##",    "#.###",    "#.####",
                              "##.#",  "##.###", "###.#",   "###.###",  "####.#",
                              "####.##", "####.###", "#####.#", "#####.###"};
    for (int i = 0; i < 20000; ++i) {
        double v = mantissa(rng) * std::pow(10.0, power(rng));
        if (rng() & 1) v = -v;
        const bool single = rng() & 1;
        if (single) v = static_cast<float>(v);

        const std::string text = single ? formatDefault(static_cast<float>(v)) : formatDefault(v);
        const int n = single ? 7 : 16;
        const double lastDigit = std::pow(10.0, std::floor(std::log10(std::fabs(v))) - (n - 1));
        // Reading the text back as a double may itself be off by one step.
        const double readError = std::fabs(v) * std::numeric_limits<double>::epsilon();
        EXPECT_LE(std::fabs(std::strtod(text.c_str(), nullptr) - v), 0.5 * lastDigit + readError)
            << kind(single) << " " << v << " -> '" << text << "'";

        const std::string p = patterns[i % std::size(patterns)];
        const std::string shown =
            single ? formatPattern(p, static_cast<float>(v)) : formatPattern(p, v);
        const size_t point = p.find('.');
        const int decimals = point == std::string::npos ? 0 : int(p.size() - point - 1);
        const size_t marker = shown.find("%e+");
        const double scale = marker == std::string::npos ? 1 : std::pow(10.0, std::atoi(shown.c_str() + marker + 3));
        // Cut digits (no decimals, overflow) lose up to one unit as well.
        const double unit = std::pow(10.0, -decimals) * scale;
        EXPECT_LE(std::fabs(readBack(shown) - v), unit * (1 + 1e-9) + std::fabs(v) * 1e-12)
            << kind(single) << " " << v << " through \"" << p << "\" -> '" << shown << "'";
        EXPECT_GE(shown.size(), p.size()) << v << " through \"" << p << "\" -> '" << shown << "'";
    }
}

// ---- Full-precision text for result files ----

TEST(NumFmt, ShortestTextReadsBackExactly) {
    struct Case {
        double value;
        bool single;
        const char* text;
    };
    const Case cases[] = {
        {20.55f, true, "20.55"},     // the single as typed, not its binary value
        {20.55f, false, "20.549999237060547"},
        {0.1, false, "0.1"},
        {1.0 / 3, false, "0.3333333333333333"},
        {-1.5e-7, false, "-1.5e-07"},
        {14, true, "14"},
        {-0.0, false, "-0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.single ? formatShortest(static_cast<float>(c.value)) : formatShortest(c.value), c.text) << c.text;
}

}  // namespace
}  // namespace torva

// The text of the band's result files: the CSV table and the Touchstone
// file, whole and read back to the values found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <complex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/figures/results_text.h"
#include "support/band_points.h"
#include "support/designs.h"

namespace torva::testing {
namespace {

// Lines without their CR LF ends; a line end missing anywhere fails.
std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "no CR LF after: " << text.substr(start);
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::vector<std::string> split(const std::string& line, char separator) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, separator)) fields.push_back(field);
    if (!line.empty() && line.back() == separator) fields.emplace_back();
    return fields;
}

// The whole text must be the number.
template <class Number>
Number parsed(const std::string& text) {
    Number value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(result.ec == std::errc() && result.ptr == text.data() + text.size()) << "'" << text << "'";
    return value;
}


// The files of those points, whole: R and X to the five significant digits
// the engine prints, SWRs to four decimals, dB to two; the design's and the
// place's columns on every row, the unsolved frequency's too.
const std::string kHeader =
    "MHz,R ohms,X ohms,SWR against Zin,SWR against 50 ohms,Gain dBi,Front-to-back dB,"
    "SWR on 50-ohm coax through the best balun,Zin ohms,Balun ratio,Ground permittivity,"
    "Ground conductivity S/m,Perfect ground,Height m,Take-off angle degrees,In band";
const std::string kSweepCsv = kHeader + "\r\n"
    "14,66.069,0.0000001,1.0064,1.3214,6.25,5.84,1.3214,65.65073,1,,,0,,,1\r\n"
    "16.15,66.667,-45.679,1.9691,2.2685,5.50,3.00,2.2685,65.65073,1,,,0,,,1\r\n"
    "20.55,12.346,-0.033333,5.3177,4.0500,5.01,22.95,4.0500,65.65073,1,,,0,,,1\r\n"
    "30,,,,,,,,65.65073,1,,,0,,,1\r\n";
const std::string kSweepTouchstone =
    "! TORVA 3.40 band analysis of a log-periodic dipole array, NEC-2 (nec2c) in free space\r\n"
    "! Design: Untitled Design\r\n"
    "! Band 14 to 30 MHz, 11 elements, TAU 0.9, SIGMA 0.16\r\n"
    "! Feeder Z 73 ohms, Zin 65.65073 ohms\r\n"
    "! S11 at the feed point, referred to 50 ohms\r\n"
    "! Left out, 1 frequency the engine could not solve: 30 MHz\r\n"
    "# MHZ S RI R 50\r\n"
    "14 0.13844536853666206 7.42276382995928e-10\r\n"
    "16.15 0.2567900624028485 -0.29099154287680795\r\n"
    "20.55 -0.6039599403992548 -0.0008575627419398125\r\n";

TEST(BandResultsFiles, WholeTextOfASmallSweep) {
    const Design d = workedCalculated(73);
    EXPECT_EQ(bandResultsCsv(d, sweepPoints()), kSweepCsv);
    EXPECT_EQ(bandResultsTouchstone(d, sweepPoints()), kSweepTouchstone);
}

// What the files hold reads back: every number parses whole, frequencies
// rise strictly, no inf or nan anywhere, S11 gives back the impedance.
TEST(BandResultsFiles, NumbersReadBackAndFrequenciesRiseStrictly) {
    const Design d = workedCalculated(73);
    const std::string csv = bandResultsCsv(d, sweepPoints()), s1p = bandResultsTouchstone(d, sweepPoints());
    for (const std::string* text : {&csv, &s1p}) {
        EXPECT_EQ(text->find("inf"), std::string::npos) << *text;
        EXPECT_EQ(text->find("nan"), std::string::npos) << *text;
    }
    const std::vector<std::string> rows = crlfLines(csv);
    double previous = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> f = split(rows[i], ',');
        ASSERT_EQ(f.size(), 16u) << rows[i];
        const double F = parsed<double>(f[0]);
        EXPECT_GT(F, previous) << rows[i];
        previous = F;
        for (const std::string& field : f)
            if (!field.empty()) parsed<double>(field);
    }
    const std::vector<BandPoint> points = sweepPoints();
    const std::vector<std::string> lines = crlfLines(s1p);
    ASSERT_EQ(lines.size(), 10u);
    previous = 0;
    for (size_t i = 7; i < lines.size(); ++i) {
        const std::vector<std::string> f = split(lines[i], ' ');
        ASSERT_EQ(f.size(), 3u) << lines[i];
        const double F = parsed<double>(f[0]);
        EXPECT_GT(F, previous) << lines[i];
        previous = F;
        const BandPoint& p = *std::find_if(points.begin(), points.end(), [&](const BandPoint& q) { return q.F == F; });
        const std::complex<double> s11(parsed<double>(f[1]), parsed<double>(f[2]));
        const std::complex<double> z = 50.0 * (1.0 + s11) / (1.0 - s11);
        EXPECT_NEAR(z.real(), p.R, 1e-9 * std::abs(p.R)) << lines[i];
        EXPECT_NEAR(z.imag(), p.X, 1e-6) << lines[i];
    }
}

TEST(BandResultsCsv, UnknownZinLeavesItsSwrEmpty) {
    Design d = workedCalculated(73);
    d.Zin = 0;
    const std::vector<std::string> lines = crlfLines(bandResultsCsv(d, sweepPoints()));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], kHeader);
    EXPECT_EQ(lines[1], "14,66.069,0.0000001,,1.3214,6.25,5.84,1.3214,,1,,,0,,,1");
}

// The last column is on 50-ohm coax through the balun that suits the band
// best: for these points a 4:1 balun (worst SWR 1.370 against 200 ohms,
// 2.618 against 100, 5.208 against 50), so the SWR against 200 ohms.
TEST(BandResultsCsv, LastColumnThroughTheBandsBestBalun) {
    const Design d = workedCalculated(73);
    const std::vector<BandPoint> points = {{14, 180, 0, 6, 0}, {20, 250, 50, 6, 0}};
    const std::vector<std::string> lines = crlfLines(bandResultsCsv(d, points));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], kHeader);
    const char* expected[] = {"1.1111", "1.3702"};  // worked by hand against 200 ohms: 1.11111, 1.37016
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = split(lines[i], ',');
        ASSERT_EQ(f.size(), 16u) << lines[i];
        EXPECT_EQ(f[7], expected[i - 1]) << lines[i];
        EXPECT_EQ(f[9], "4") << lines[i];  // the balun's ratio
    }
}

// The comment lines name the design in plain decimals, each on its own line
// whatever the title holds.
TEST(BandResultsTouchstone, CommentLinesArePlainAndHoldNoControlCharacter) {
    struct Case {
        std::string title;
        float SIGMA, Zin;
        std::vector<std::string> comments;  // the second to fourth lines
    };
    const Case cases[] = {
        {"bad\nname", 0.009675666f, 0,
         {"! Design: bad name", "! Band 14 to 30 MHz, 11 elements, TAU 0.9, SIGMA 0.009675666",
          "! Feeder Z 73 ohms, Zin unknown"}},
        {" \tcr\rlf\nesc\x1b del\x7f nel\xc2\x85 \xc3\xa9t\xc3\xa9 \x01", 0.16f, 1.5e-7f,
         {"! Design: cr lf esc  del  nel  \xc3\xa9t\xc3\xa9", "! Band 14 to 30 MHz, 11 elements, TAU 0.9, SIGMA 0.16",
          "! Feeder Z 73 ohms, Zin 0.00000015 ohms"}},
        {"\r\n", 1e-3f, 65.65073f,
         {"! Band 14 to 30 MHz, 11 elements, TAU 0.9, SIGMA 0.001", "! Feeder Z 73 ohms, Zin 65.65073 ohms",
          "! S11 at the feed point, referred to 50 ohms"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Design d = workedCalculated(73);
        d.TITLE = c.title;
        d.SIGMA = c.SIGMA;
        d.Zin = c.Zin;
        const std::string text = bandResultsTouchstone(d, sweepPoints());
        const std::vector<std::string> lines = crlfLines(text);
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 4), c.comments);
        for (const std::string& line : lines) {
            ASSERT_FALSE(line.empty());
            EXPECT_TRUE(line[0] == '!' || line[0] == '#' || std::isdigit(static_cast<unsigned char>(line[0])))
                << line;
            for (const char ch : line) EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) << line;
        }
    }
}

}  // namespace
}  // namespace torva::testing

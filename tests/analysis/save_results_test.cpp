// The band's results as files: the CSV table and the Touchstone file read
// back to the values found, and the save dialogue on the band picture's
// bottom rows, its failures included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <complex>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/save_results.h"
#include "console/text.h"
#include "support/designs.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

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

// Points handed over out of frequency order, as an analysis may hold them:
// impedances that need all 17 digits of a double to come back exactly,
// gains to the engine's two decimals whose differences carry binary residue
// (5.01 - -17.94 is 22.950000000000003 in double, 5.1 - 2.1 is
// 2.9999999999999996), a frequency found twice,
// and at 30 MHz an impedance of exactly -50 ohms (no finite S11, no finite
// SWR).
std::vector<BandPoint> sweepPoints() {
    return {
        {20.55, 12.345678901234567, -0.1 / 3, 5.01, -17.94},
        {14, 66.069250106811523, 1e-7, 6.25, 0.41},
        {30, -50, 0, 5.1, 2.1},
        {16.15, 200.0 / 3, -45.678901234, 5.5, 2.5},
        {16.15, 50, 0, 1, 1},
    };
}

// The files of those points, whole.
const std::string kSweepCsv =
    "MHz,R ohms,X ohms,SWR against Zin (65.65073 ohms),SWR against 50 ohms,Gain dBi,Front-to-back dB,"
    "SWR on 50-ohm coax through a 1:1 balun\r\n"
    "14,66.06925010681152,1e-07,1.0063750062173358,1.3213850021362303,6.25,5.84,1.3213850021362303\r\n"
    "16.15,66.66666666666667,-45.678901234,1.969142001052306,2.268477675459774,5.5,3,2.268477675459774\r\n"
    "20.55,12.345678901234567,-0.03333333333333333,5.317710300793887,4.050001953314103,5.01,22.95,"
    "4.050001953314103\r\n"
    "30,-50,0,,,5.1,3,\r\n";
const std::string kSweepTouchstone =
    "! TORVA 3.40 band analysis of a log-periodic dipole array, NEC-2 (nec2c) in free space\r\n"
    "! Design: Untitled Design\r\n"
    "! Band 14 to 30 MHz, 11 elements, TAU 0.9, SIGMA 0.16\r\n"
    "! Feeder Z 73 ohms, Zin 65.65073 ohms\r\n"
    "! S11 at the feed point, referred to 50 ohms\r\n"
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
        ASSERT_EQ(f.size(), 8u) << rows[i];
        const double F = parsed<double>(f[0]);
        EXPECT_GT(F, previous) << rows[i];
        previous = F;
        for (const std::string& field : f)
            if (!field.empty()) parsed<double>(field);
    }
    const std::vector<BandPoint> points = sweepPoints();
    const std::vector<std::string> lines = crlfLines(s1p);
    ASSERT_EQ(lines.size(), 9u);
    previous = 0;
    for (size_t i = 6; i < lines.size(); ++i) {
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
    EXPECT_EQ(lines[0], "MHz,R ohms,X ohms,SWR against Zin (unknown),SWR against 50 ohms,Gain dBi,Front-to-back dB,"
                        "SWR on 50-ohm coax through a 1:1 balun");
    EXPECT_EQ(lines[1], "14,66.06925010681152,1e-07,,1.3213850021362303,6.25,5.84,1.3213850021362303");
}

// The last column is on 50-ohm coax through the balun that suits the band
// best: for these points a 4:1 balun (worst SWR 1.370 against 200 ohms,
// 2.618 against 100, 5.208 against 50), so the SWR against 200 ohms.
TEST(BandResultsCsv, LastColumnThroughTheBandsBestBalun) {
    const Design d = workedCalculated(73);
    const std::vector<BandPoint> points = {{14, 180, 0, 6, 0}, {20, 250, 50, 6, 0}};
    const std::vector<std::string> lines = crlfLines(bandResultsCsv(d, points));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "MHz,R ohms,X ohms,SWR against Zin (65.65073 ohms),SWR against 50 ohms,Gain dBi,"
                        "Front-to-back dB,SWR on 50-ohm coax through a 4:1 balun");
    const double expected[] = {1.1111111111, 1.3701562119};  // worked by hand against 200 ohms
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = split(lines[i], ',');
        ASSERT_EQ(f.size(), 8u) << lines[i];
        EXPECT_NEAR(parsed<double>(f[7]), expected[i - 1], 1e-9) << lines[i];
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

ScreenRun save(const std::string& keys) {
    Design d = workedCalculated(73);
    return runScreen([](Screen& s, Design& design) { saveBandResults(s, design, sweepPoints()); }, d, keys);
}

size_t filesIn(const fs::path& dir) {
    return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(SaveBandResults, WritesBothFilesAndNamesThem) {
    TempDir dir;
    const Design d = workedCalculated(73);
    const ScreenRun run = save("RESULTS\nx");
    EXPECT_FALSE(run.exhausted);  // back to the band picture after one key
    EXPECT_EQ(rows(run, 26, 28), (std::vector<std::string>{
                                     " Results saved to RESULTS.CSV and RESULTS.S1P",
                                     " Left out of the S1P file: 1 frequency with no finite S11 (Z = -50 ohms).",
                                     " Press any key to return to the band picture.",
                                 }));
    EXPECT_EQ(readFile("RESULTS.CSV"), bandResultsCsv(d, sweepPoints()));
    EXPECT_EQ(readFile("RESULTS.S1P"), bandResultsTouchstone(d, sweepPoints()));
    EXPECT_EQ(filesIn("."), 2u);  // no temporary file left
}

TEST(SaveBandResults, AsksOnTheBottomRows) {
    TempDir dir;
    const ScreenRun run = save("PART");
    EXPECT_TRUE(run.exhausted);  // still typing the name
    EXPECT_EQ(rows(run, 26, 27), (std::vector<std::string>{
                                     " Save the results as <name>.CSV (spreadsheet) and <name>.S1P (Touchstone).",
                                     " Enter file name (with no extension):   PART",
                                 }));
    EXPECT_EQ(filesIn("."), 0u);
}

TEST(SaveBandResults, FailuresSayWhatWasWrittenAndWhatNot) {
    struct Case {
        std::string keys;
        std::vector<std::string> rows;  // 26 to 28
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"no/such/dir/x\n ",
         {" Could not write no/such/dir/x.CSV: No such file or directory", " Nothing saved.",
          " Press any key to return to the band picture."},
         {}},
        // A folder stands where the Touchstone file should go.
        {"P\n ",
         {" Could not write P.S1P: Is a directory", " P.CSV was written, P.S1P was not.",
          " Press any key to return to the band picture."},
         {"P.CSV"}},
        {"\n ", {" No file name given: nothing saved.", " Press any key to return to the band picture.", ""}, {}},
        {"   \n ", {" No file name given: nothing saved.", " Press any key to return to the band picture.", ""}, {}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        fs::create_directory("P.S1P");
        const ScreenRun run = save(c.keys);
        EXPECT_FALSE(run.exhausted) << c.keys;
        EXPECT_EQ(rows(run, 26, 28), c.rows) << c.keys;
        EXPECT_EQ(filesIn("."), 1 + c.files.size()) << c.keys;
        for (const std::string& name : c.files) EXPECT_TRUE(fs::is_regular_file(name)) << name;
        EXPECT_TRUE(fs::is_empty("P.S1P"));
    }
}

// A long name typed at S keeps the band picture above the dialogue in view:
// the answer stops where the bottom row ends, and the messages show long
// names shortened around "...".
TEST(SaveBandResults, LongNamesKeepThePictureAbove) {
    struct Case {
        size_t typed;                   // characters typed as the name
        std::vector<std::string> rows;  // 26 to 30 once saved
        size_t files;
    };
    const Case cases[] = {
        {200,
         {" Results saved to nnnnnnnnnnnn...nnnnnnnn.CSV and nnnnnnnnnnnn...nnnnnnnn.S1P",
          " Left out of the S1P file: 1 frequency with no finite S11 (Z = -50 ohms).",
          " Press any key to return to the band picture.", "", ""},
         2},
        // More than the dialogue's rows hold: the name stops at 279
        // characters, which no file system takes with its extension.
        {300,
         {" Could not write nnnnnnnnnnnn...nnnnnnnn.CSV: File name too long", " Nothing saved.",
          " Press any key to return to the band picture.", "", ""},
         0},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Design d = workedCalculated(73);
        const ScreenRun run = runScreen(
            [](Screen& s, Design& design) {
                for (int row = 1; row <= 25; ++row) {
                    s.locate(row, 1);
                    s.print(cat(" picture row", float(row)), false);
                }
                saveBandResults(s, design, sweepPoints());
            },
            d, std::string(c.typed, 'n') + "\nx");
        EXPECT_FALSE(run.exhausted) << c.typed;
        for (int row = 1; row <= 25; ++row) EXPECT_EQ(run.rows[size_t(row - 1)], cat(" picture row", float(row))) << row;
        EXPECT_EQ(rows(run, 26, 30), c.rows) << c.typed;
        EXPECT_EQ(filesIn("."), c.files) << c.typed;
    }
}

}  // namespace
}  // namespace torva::testing

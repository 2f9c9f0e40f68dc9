// The band's results as files: the CSV table and the Touchstone file read
// back to the values found, and the save dialogue on the band picture's
// bottom rows, its failures included.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <complex>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/results_file.h"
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
        // A bare LF does not end a line here: it stays inside the returned text and shows up in
        // the callers' line counts and comparisons.
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            // What follows the last CR LF is reported and dropped, not returned. A text that does
            // end in CR LF adds no empty line, because start then equals the size and the loop
            // stops.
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
    // getline yields nothing after a final separator, so "a,b," would give two fields; the empty
    // third one is added here to keep the column count true. An empty line gives no fields.
    if (!line.empty() && line.back() == separator) fields.emplace_back();
    return fields;
}

// The whole text must be the number.
template <class Number>
Number parsed(const std::string& text) {
    // from_chars leaves the value untouched when it fails, so the zero set here is what a bad text
    // returns after the failure is recorded.
    Number value{};
    // from_chars ignores the locale and skips no leading blanks, so a padded number or a decimal
    // comma fails the test.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end pointer catches trailing characters: "14 MHz" would parse as 14 but stop short of
    // the end.
    EXPECT_TRUE(result.ec == std::errc() && result.ptr == text.data() + text.size()) << "'" << text << "'";
    return value;
}

// Points handed over out of frequency order, with values that need all 17
// digits of a double to come back exactly.
std::vector<BandPoint> sweepPoints() {
    return {
        {20.55f, 12.345678901234567, -0.1 / 3, 4.1234567890123456, 4.8},
        {14, 66.069250106811523, 1e-7, 6.25, -8.5},
        {30, 1234.5678, 987.654321, 8 + 1.0 / 3, -12.000000000000002},
        {16.15f, 200.0 / 3, -45.678901234, 5.5, 1.25},
    };
}

std::vector<BandPoint> ascendingPoints() {
    std::vector<BandPoint> p = sweepPoints();
    // The order is written out by hand: 14, 16.15, 20.55, 30 MHz. Whoever changes sweepPoints()
    // must change these indices too.
    return {p[1], p[3], p[0], p[2]};
}

TEST(BandResultsCsv, ReadsBackToTheExactValuesInFrequencyOrder) {
    const Design d = workedCalculated(73);
    const std::vector<std::string> lines = crlfLines(bandResultsCsv(d, sweepPoints()));
    // One heading and four points. The assertion stops the test before the loop indexes lines that
    // are not there.
    ASSERT_EQ(lines.size(), 5u);
    // The last column: on 50-ohm coax through the balun whose worst SWR is
    // smallest here, 4:1 (16.2 at worst, against 20.3 through 2:1 and 40.5
    // through 1:1).
    EXPECT_EQ(lines[0], "MHz,R ohms,X ohms,SWR against Zin (65.65073 ohms),SWR against 50 ohms,Gain dBi,"
                        "Front-to-back dB,SWR on 50-ohm coax through a 4:1 balun");
    const std::vector<BandPoint> expected = ascendingPoints();
    for (size_t i = 0; i < expected.size(); ++i) {
        const BandPoint& p = expected[i];
        const std::vector<std::string> f = split(lines[i + 1], ',');
        ASSERT_EQ(f.size(), 8u) << lines[i + 1];
        // Read as float, like the 20.55f it came from: the double nearest to 20.55 is a different
        // number and would not compare equal.
        EXPECT_EQ(parsed<float>(f[0]), p.F);
        EXPECT_EQ(parsed<double>(f[1]), p.R);
        EXPECT_EQ(parsed<double>(f[2]), p.X);
        // The comparison is exact, so the expected value must come from the same function with the
        // same double arguments.
        EXPECT_EQ(parsed<double>(f[3]), standingWaveRatio(p.R, p.X, double(d.Zin)));
        EXPECT_EQ(parsed<double>(f[4]), standingWaveRatio(p.R, p.X, 50));
        EXPECT_EQ(parsed<double>(f[5]), p.gain);
        EXPECT_EQ(parsed<double>(f[6]), p.frontToBack());
        // A 4:1 balun brings 200 ohms down to 50, so the SWR on the coax is the SWR against 200
        // ohms. Its worst value is at 20.55 MHz, 200 / 12.35 = 16.2; through 2:1 or 1:1 the 30 MHz
        // point is the worst.
        EXPECT_EQ(parsed<double>(f[7]), standingWaveRatio(p.R, p.X, 200));
    }
    EXPECT_EQ(lines[1].substr(0, 3), "14,");  // a frequency as typed, not as its binary value
    EXPECT_EQ(lines[3].substr(0, 6), "20.55,");
}

TEST(BandResultsCsv, UnknownZinLeavesItsSwrEmpty) {
    Design d = workedCalculated(73);
    // Zero stands for an input impedance not known.
    d.Zin = 0;
    const std::vector<std::string> lines = crlfLines(bandResultsCsv(d, sweepPoints()));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "MHz,R ohms,X ohms,SWR against Zin (unknown),SWR against 50 ohms,Gain dBi,Front-to-back dB,"
                        "SWR on 50-ohm coax through a 4:1 balun");
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> f = split(lines[i], ',');
        // The column stays when its value is missing, so the later fields keep their positions.
        ASSERT_EQ(f.size(), 8u) << lines[i];
        EXPECT_EQ(f[3], "");
        EXPECT_EQ(parsed<double>(f[4]), standingWaveRatio(ascendingPoints()[i - 1].R, ascendingPoints()[i - 1].X, 50));
    }
}

TEST(BandResultsTouchstone, NamesTheDesignAndReadsBackToTheImpedances) {
    const Design d = workedCalculated(73);
    const std::vector<std::string> lines = crlfLines(bandResultsTouchstone(d, sweepPoints()));
    // Six heading lines, then one line for each of the four points.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
              (std::vector<std::string>{
                  "! TORVA 3.40 band analysis of a log-periodic dipole array, NEC-2 (nec2c) in free space",
                  "! Design: Untitled Design",
                  "! Band 14 to 30 MHz, 11 elements, TAU 0.9, SIGMA 0.16",
                  "! Feeder Z 73 ohms, Zin 65.65073 ohms",
                  "! S11 at the feed point, referred to 50 ohms",
                  "# MHZ S RI R 50",
              }));
    const std::vector<BandPoint> expected = ascendingPoints();
    for (size_t i = 0; i < expected.size(); ++i) {
        // Splitting at single spaces makes a doubled space an extra empty field, which the count
        // below rejects.
        const std::vector<std::string> f = split(lines[i + 6], ' ');
        ASSERT_EQ(f.size(), 3u) << lines[i + 6];
        EXPECT_EQ(parsed<float>(f[0]), expected[i].F);
        const std::complex<double> s11(parsed<double>(f[1]), parsed<double>(f[2]));
        // The inverse of S11 = (Z - 50) / (Z + 50). For Z = 200 ohms S11 is 0.6, and 50 * 1.6 /
        // 0.4 gives 200 back.
        const std::complex<double> z = 50.0 * (1.0 + s11) / (1.0 - s11);
        EXPECT_NEAR(z.real(), expected[i].R, 1e-6 * std::abs(expected[i].R)) << lines[i + 6];
        // The tolerance is relative, so the X of 1e-7 ohms at 14 MHz must return within 1e-13.
        // That needs significant digits in the file, not a fixed number of decimals; abs keeps the
        // tolerance positive for negative X.
        EXPECT_NEAR(z.imag(), expected[i].X, 1e-6 * std::abs(expected[i].X)) << lines[i + 6];
    }

    Design unknown = d;
    unknown.Zin = 0;
    EXPECT_EQ(crlfLines(bandResultsTouchstone(unknown, sweepPoints()))[3], "! Feeder Z 73 ohms, Zin unknown");
}

// Runs the save dialogue on the typed keys. Names without a folder land in the current one, so the
// tests hold a TempDir while they call this and then look in ".".
ScreenRun save(const std::string& keys) {
    Design d = workedCalculated(73);
    return runScreen([](Screen& s, Design& design) { saveBandResults(s, design, sweepPoints()); }, d, keys);
}

size_t filesIn(const fs::path& dir) {
    // Counts folders as well as files, without looking inside them.
    return size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(SaveBandResults, WritesBothFilesAndNamesThem) {
    TempDir dir;
    const Design d = workedCalculated(73);
    // The line feed ends the name; the x is the key that returns.
    const ScreenRun run = save("RESULTS\nx");
    EXPECT_FALSE(run.exhausted);  // back to the band picture after one key
    EXPECT_EQ(rows(run, 28, 30), (std::vector<std::string>{
                                     " Results saved to RESULTS.CSV and RESULTS.S1P",
                                     " Press any key to return to the band picture.",
                                     "",
                                 }));
    EXPECT_EQ(readFile("RESULTS.CSV"), bandResultsCsv(d, sweepPoints()));
    EXPECT_EQ(readFile("RESULTS.S1P"), bandResultsTouchstone(d, sweepPoints()));
    EXPECT_EQ(filesIn("."), 2u);  // no temporary file left
}

TEST(SaveBandResults, AsksOnTheBottomRows) {
    TempDir dir;
    // The keys run out before Enter, so the dialogue is caught in the middle of the prompt.
    const ScreenRun run = save("PART");
    EXPECT_TRUE(run.exhausted);  // still typing the name
    EXPECT_EQ(rows(run, 28, 29), (std::vector<std::string>{
                                     " Save the results as <name>.CSV (spreadsheet) and <name>.S1P (Touchstone).",
                                     " Enter file name (with no extension):   PART",
                                 }));
    EXPECT_EQ(filesIn("."), 0u);
}

TEST(SaveBandResults, FailuresSayWhatWasWrittenAndWhatNot) {
    struct Case {
        std::string keys;
        std::vector<std::string> rows;  // 28 to 30
        // The regular files expected afterwards, beside the P.S1P folder that is made for each
        // case.
        std::vector<std::string> files;
    };
    // Each entry types a name, Enter and a space to return. The second shows that the CSV file is
    // written first and stays when the Touchstone file fails; the last shows that a name of blanks
    // counts as none.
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
        // A new folder for each case, so files from the one before are not counted.
        TempDir dir;
        fs::create_directory("P.S1P");
        const ScreenRun run = save(c.keys);
        EXPECT_FALSE(run.exhausted) << c.keys;
        EXPECT_EQ(rows(run, 28, 30), c.rows) << c.keys;
        // The 1 is the P.S1P folder itself: the case that writes P.CSV must find 2 entries, the
        // others 1.
        EXPECT_EQ(filesIn("."), 1 + c.files.size()) << c.keys;
        for (const std::string& name : c.files) EXPECT_TRUE(fs::is_regular_file(name)) << name;
        // The failed save must leave nothing inside the folder that blocked it.
        EXPECT_TRUE(fs::is_empty("P.S1P"));
    }
}

}  // namespace
}  // namespace torva::testing

// The save dialogue of the band's results on the band picture's bottom
// rows, its failures included.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "analysis/save_results.h"
#include "format/text.h"
#include "support/band_points.h"
#include "support/designs.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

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
                                     " Left out of the S1P file: 1 frequency the engine could not solve.",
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
          " Left out of the S1P file: 1 frequency the engine could not solve.",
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

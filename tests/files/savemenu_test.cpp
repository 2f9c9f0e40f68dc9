// The save menu: its guard, its keys, and what every writer does when its
// file cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "files/screens.h"
#include "support/designs.h"
#include "support/run_as.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

std::size_t filesIn(const fs::path& dir) {
    return std::size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(SaveMenu, RefusesAnUncalculatedDesign) {
    TempDir dir;
    Design d = workedCalculated(274);
    d.CALCULATED = 0;
    const auto run = runScreen(saveMenu, d, "\nL");
    EXPECT_EQ(rows(run, 1, 4), (std::vector<std::string>{
                                   " You must calculate the design before you save it.",
                                   "",
                                   "PRESS ENTER TO CONTINUE:",
                                   "",
                               }));
    EXPECT_FALSE(run.exhausted);  // back to the main menu after Enter; the L is never read
    EXPECT_EQ(filesIn("."), 0u);
}

TEST(SaveMenu, MenuWaitsThroughOtherKeys) {
    TempDir dir;
    Design d = workedCalculated(274);
    const auto run = runScreen(saveMenu, d, "X5{UP}{F1}\n ");
    EXPECT_TRUE(run.exhausted);
    EXPECT_EQ(rows(run, 1, 12), (std::vector<std::string>{
                                    "",
                                    "                            TORVA 3.4 SAVE  MENU",
                                    "",
                                    "",
                                    "                      Save as ZEREZODO (.LPD) file = D",
                                    "",
                                    "                      Save as AO file              = A",
                                    "",
                                    "                      Save as NEC/GNEC/4NEC2 file  = N",
                                    "",
                                    "                      Return to Main Menu          = M",
                                    "",
                                }));
    EXPECT_EQ(filesIn("."), 0u);
}

TEST(SaveMenu, KeepsTheKeyThatChoseTheWriter) {
    // The AO export tells AO (A) from NEC4WIN95 (4 or $) by the kept key.
    for (const std::string key : {"A", "a", "4", "$", "W", "w", "M", "m"}) {
        TempDir dir;
        Design d = workedCalculated(274);
        runScreen(saveMenu, d, key);
        EXPECT_EQ(d.SAVEKEY, key);
        EXPECT_FALSE(d.FULLFORMAT) << key;
    }
}

TEST(SaveMenu, FileThatCannotBeWrittenIsReported) {
    TempDir dir;
    std::ofstream("plain") << "a file, not a folder";
    struct Case {
        std::string typed;
        std::string line;
    };
    const Case cases[] = {
        {"nofolder/TEST", " Could not write nofolder/TEST.LPA: No such file or directory"},
        {"plain/TEST", " Could not write plain/TEST.LPA: Not a directory"},
    };
    for (const Case& c : cases) {
        Design d = workedCalculated(274);
        const auto run = runScreen(saveMenu, d, "L" + c.typed + "\n\n");
        EXPECT_FALSE(run.exhausted);
        EXPECT_EQ(rows(run, 4, 7), (std::vector<std::string>{"", c.line, "", "PRESS ENTER TO CONTINUE:"}));
    }
    EXPECT_EQ(filesIn("."), 1u);
}

TEST(SaveMenu, ReadOnlyPlaceIsReported) {
    // Tests may run as root, which ignores permission bits; /sys refuses new
    // files to root as well.
    TempDir dir;
    Design d = workedCalculated(274);
    const auto run = runScreen(saveMenu, d, "L/sys/TORVA\n\n");
    const std::string prefix = " Could not write /sys/TORVA.LPA: ";
    ASSERT_EQ(run.rows[4].substr(0, prefix.size()), prefix);
    const std::string reason = run.rows[4].substr(prefix.size());
    EXPECT_TRUE(reason == "Permission denied" || reason == "Read-only file system") << reason;
    EXPECT_FALSE(fs::exists("/sys/TORVA.LPA"));
}

TEST(SaveMenu, FailedReplaceLeavesThePreviousEntryWhole) {
    // A folder stands where the file should go: the save fails and the
    // folder and what it holds are untouched, with no temporary file left.
    TempDir dir;
    fs::create_directory("OLD.LPD");
    std::ofstream("OLD.LPD/inside") << "kept";
    Design d = workedCalculated(274);
    const auto run = runScreen(saveMenu, d, "DOLD\n\n");
    EXPECT_EQ(run.rows[4], " Could not write OLD.LPD: Is a directory");
    EXPECT_EQ(readFile("OLD.LPD/inside"), "kept");
    EXPECT_EQ(filesIn("."), 1u);
    EXPECT_EQ(filesIn("OLD.LPD"), 1u);
}

// The parameter-file save, as a user saving over their own read-only file:
// the reason in place of the confirmation, the file as it was.
TEST(FileReplace, ParameterFileSaveRefusesAReadOnlyFile) {
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    const Writer user = ordinaryUser();
    std::ofstream("MINE.LPD") << "keep\n";
    ASSERT_EQ(chown("MINE.LPD", user.uid, user.gid), 0);
    fs::permissions("MINE.LPD", fs::perms(0444));
    const std::string row = runAs(user, 022, [] {
        Design d = workedCalculated(274);
        return runScreen(saveMenu, d, "DMINE\n\n").rows[4];
    });
    EXPECT_EQ(row, " Could not write MINE.LPD: Permission denied");
    EXPECT_EQ(readFile("MINE.LPD"), "keep\n");
    EXPECT_EQ(modeOf("MINE.LPD"), 0444u);
}

}  // namespace
}  // namespace torva::testing

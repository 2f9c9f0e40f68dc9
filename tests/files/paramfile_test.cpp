// Parameter files: the save and recall screens around the one-line format
// (tests/format holds the format and the reader's rules).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "files/screens.h"
#include "format/paramfile.h"
#include "support/designs.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the line endings exactly as the test spells them. The temporary stream closes
// at the end of the statement, so the file is complete before a recall opens it. A folder in the
// path has to be created first, because the stream does not make one.
void writeText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Every field a recall may touch, and the ones it must leave alone.
void expectSameDesign(const Design& a, const Design& b) {
    // Pointers to members let one loop compare the scalars. The list is kept by hand: a field
    // missing from it is not compared, and a new one has to be added here.
    const float Design::*scalars[] = {
        &Design::F1,  &Design::FH,  &Design::FA,   &Design::TAU,   &Design::SIGMA, &Design::ALPHA,
        &Design::N,   &Design::BL,  &Design::DIA,  &Design::DIAF,  &Design::DIAR,  &Design::ZCHAR,
        &Design::GAIN, &Design::FB, &Design::LDR,  &Design::LDF,   &Design::ZAF,   &Design::ZAR,
        &Design::MSF, &Design::Zin, &Design::FLDIA, &Design::FLSPC, &Design::ENTERED, &Design::CALCULATED};
    // Equality is exact, so this suits records that took the same path or were not touched. A
    // value that went out to text and back needs expectSevenDigits instead.
    for (auto field : scalars) EXPECT_EQ(a.*field, b.*field);
    // The loops run past the N elements in use and include index 0, so a stray write to an unused
    // entry shows up too.
    for (int i = 0; i < 65; ++i) EXPECT_EQ(a.D[i], b.D[i]) << "D(" << i << ")";
    for (int i = 0; i < 66; ++i) EXPECT_EQ(a.L[i], b.L[i]) << "L(" << i << ")";
    for (int i = 0; i < 66; ++i) EXPECT_EQ(a.CS[i], b.CS[i]) << "CS(" << i << ")";
    EXPECT_EQ(a.TITLE, b.TITLE);
    EXPECT_EQ(a.METRIC, b.METRIC);
    EXPECT_EQ(a.FULLFORMAT, b.FULLFORMAT);
}

// Seven significant digits bring a value back to within a few units of
// its last place.
void expectSevenDigits(float expected, float actual, const char* what) {
    // The tolerance is relative: a BL of 896.5281 may be off by about 0.0009, while an expected 0
    // allows no difference at all.
    EXPECT_NEAR(actual, expected, std::abs(expected) * 1e-6) << what;
}

TEST(SaveParameters, ShortFileScreenAndBytes) {
    TempDir dir;
    Design d = workedCalculated(274);
    // The menu takes L as a single key without Enter, so the file name follows it directly. The
    // first Enter ends the name and the second answers the closing prompt.
    const auto run = runScreen(saveMenu, d, "LTEST\n\n");
    EXPECT_FALSE(run.exhausted);
    EXPECT_EQ(rows(run, 1, 8), (std::vector<std::string>{
                                   "Saving Design Parameters as TOR-VA file.",
                                   "",
                                   "ENTER TOR-VA FILE NAME (with no extension):   TEST",
                                   "",
                                   "F1,FH,TAU,SIGMA,BL,N,D(1),L(1), and DIA saved to:   TEST.LPA",
                                   "",
                                   "PRESS ENTER TO CONTINUE:",
                                   "",
                               }));
    // The nine values stand in the order the screen names them, each with a blank in front, on one
    // line ended by CR LF.
    EXPECT_EQ(readFile("TEST.LPA"), " 14 30 0.9 0.16 896.5281 11 137.6476 430.1486 1\r\n");
    EXPECT_FALSE(fs::exists("TEST.LPD"));
    EXPECT_FALSE(d.FULLFORMAT);
}

// Choosing D sets FULLFORMAT in the design record, and later saves of that record look at the
// flag. The second save therefore has to use the same d; a fresh design would write the short file
// again.
TEST(SaveParameters, FullFormatStaysSetForTheRun) {
    TempDir dir;
    Design d = workedCalculated(274);
    const auto run = runScreen(saveMenu, d, "dFULL\n\n");
    EXPECT_EQ(run.rows[4],
              "F1,FH,TAU,SIGMA,BL,N,D(1),L(1),DIA,DIAF,DIAR, and ZCHAR saved to:   FULL.LPD");
    // DIAF is the diameter at the far end of the array: with DIAR 1, TAU 0.9 and 11 elements, ten
    // steps of 0.9 give 0.3486784 in seven digits.
    EXPECT_EQ(readFile("FULL.LPD"), " 14 30 0.9 0.16 896.5281 11 137.6476 430.1486 1 0.3486784 1 274\r\n");
    EXPECT_TRUE(d.FULLFORMAT);
    // The unlisted L now writes the full file as well.
    runScreen(saveMenu, d, "lAGAIN\n\n");
    EXPECT_TRUE(fs::exists("AGAIN.LPD"));
    EXPECT_FALSE(fs::exists("AGAIN.LPA"));
}

TEST(SaveParameters, NameIsTakenAsTypedPlusUpperCaseExtension) {
    TempDir dir;
    fs::create_directory("sub");
    struct Case {
        std::string typed;
        std::string file;
    };
    // The extension is appended even when the typed name already has one, and an empty name leaves
    // just the extension. The case of the typed part is kept.
    const Case cases[] = {
        {"test.lpd", "test.lpd.LPA"},
        {"  Mixed Case ", "Mixed Case .LPA"},  // the reader drops leading blanks only
        {"sub/inner", "sub/inner.LPA"},
        {"", ".LPA"},
        {"part,ignored", "part.LPA"},  // the text reader stops at a comma
    };
    for (const Case& c : cases) {
        // A fresh design for each name keeps FULLFORMAT clear, so that L goes on writing .LPA
        // files.
        Design d = workedCalculated(274);
        runScreen(saveMenu, d, "L" + c.typed + "\n\n");
        EXPECT_TRUE(fs::is_regular_file(c.file)) << c.typed;
    }
}

TEST(SaveParameters, SavingTwiceKeepsOnlyTheSecondAndNoTemporaryFiles) {
    TempDir dir;
    Design d = workedCalculated(274);
    runScreen(saveMenu, d, "LSAME\n\n");
    // Only F1 changes between the saves, so the 7 at the start of the file tells the second save
    // from the first. The design still counts as calculated, which the save menu insists on.
    d.F1 = 7;
    runScreen(saveMenu, d, "LSAME\n\n");
    EXPECT_EQ(readFile("SAME.LPA"), " 7 30 0.9 0.16 896.5281 11 137.6476 430.1486 1\r\n");
    // The iterator leaves out the entries for the directory itself and its parent, so 1 means that
    // SAME.LPA is alone and no helper file was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST(Recall, FullFileRoundTrip) {
    TempDir dir;
    Design saved = workedCalculated(274);
    runScreen(saveMenu, saved, "DTRIP\n\n");
    Design d;
    // Stop at the prompt before the review screen, then let it hand over.
    const auto run = runScreen(recallMenu, d, "DTRIP\n");
    EXPECT_TRUE(run.exhausted);
    // The name appears twice: row 1 is the listing of matching files, row 6 names the file being
    // read after the prompt was answered.
    EXPECT_EQ(rows(run, 1, 10), (std::vector<std::string>{
                                    "TRIP.LPD",
                                    "No more LPD files found",
                                    "",
                                    "",
                                    "Enter filename (no extension) to recall:  TRIP",
                                    "TRIP.LPD",
                                    "Finished recalling parameters.",
                                    "",
                                    "PRESS 'ENTER' TO EDIT OR REVIEW PARAMETERS",
                                    "",
                                }));
    Design again;
    // The second Enter moves on to the review screen and n leaves it, so this run returns where
    // the first one was left waiting.
    const auto review = runScreen(recallMenu, again, "DTRIP\n\nn");
    EXPECT_FALSE(review.exhausted);
    EXPECT_EQ(review.rows[3], " Lowest  Frequency =  14 MHz           Boomlength =  896.5 in. ( 74.7 ft.)");
    // The values checked are those of d, whose run stopped before the review screen, so they are
    // what the reader itself stored.
    expectSevenDigits(saved.F1, d.F1, "F1");
    expectSevenDigits(saved.FH, d.FH, "FH");
    expectSevenDigits(saved.TAU, d.TAU, "TAU");
    expectSevenDigits(saved.SIGMA, d.SIGMA, "SIGMA");
    expectSevenDigits(saved.BL, d.BL, "BL");
    expectSevenDigits(saved.N, d.N, "N");
    expectSevenDigits(saved.D[1], d.D[1], "D(1)");
    expectSevenDigits(saved.L[1], d.L[1], "L(1)");
    expectSevenDigits(saved.DIA, d.DIA, "DIA");
    expectSevenDigits(saved.DIAF, d.DIAF, "DIAF");
    expectSevenDigits(saved.DIAR, d.DIAR, "DIAR");
    expectSevenDigits(saved.ZCHAR, d.ZCHAR, "ZCHAR");
    EXPECT_EQ(d.TITLE, "TRIP");
    // A recall fills in the entered parameters only. CALCULATED drops to 0 because the element
    // tables no longer belong to them until the next calculation.
    EXPECT_EQ(d.ENTERED, 1);
    EXPECT_EQ(d.CALCULATED, 0);
    EXPECT_TRUE(d.FULLFORMAT);
}

TEST(Recall, ShortFileRoundTripSetsBothDiametersFromDia) {
    TempDir dir;
    Design saved = workedCalculated(274);
    saved.DIA = 0.75f;
    runScreen(saveMenu, saved, "LSHORT\n\n");
    Design d = workedCalculated(274);  // calculated, feeder 274 ohms, other diameters
    // These values differ from anything the file would supply, so each one shows whether the
    // recall wrote the field: DIAF must change to 0.75, while ZCHAR and L(2) must keep 123 and 99.
    d.DIAF = 5;
    d.ZCHAR = 123;
    d.L[2] = 99;
    runScreen(recallMenu, d, "lSHORT\n\n");
    EXPECT_EQ(d.DIA, 0.75f);
    EXPECT_EQ(d.DIAF, 0.75f);
    EXPECT_EQ(d.DIAR, 0.75f);
    EXPECT_EQ(d.ZCHAR, 123);      // only the full file carries the feeder
    EXPECT_EQ(d.L[2], 99);        // the geometry waits for the next calculation
    EXPECT_EQ(d.CALCULATED, 0);
    EXPECT_EQ(d.ENTERED, 1);
    EXPECT_FALSE(d.FULLFORMAT);
    // A recalled design must be calculated again before it is saved.
    const auto guard = runScreen(saveMenu, d, "\n");
    EXPECT_EQ(guard.rows[0], " You must calculate the design before you save it.");
}

// The menu key decides how many values are used, not the content of the file. Read as full, nine
// values leave DIAF, DIAR and ZCHAR at zero instead of falling back to DIA. Read as short, a
// twelve-value line gives up its first nine, and both end diameters become DIA, 2, in place of the
// 0.25 and 3 that follow it.
TEST(Recall, ShortFileReadAsFullAndFullFileReadAsShort) {
    TempDir dir;
    writeText("SHORT.LPD", " 14 30 0.9 0.16 896.5281 11 137.6476 430.1486 1\r\n");
    writeText("FULL.LPA", " 14 30 0.9 0.16 896.5281 11 137.6476 430.1486 2 0.25 3 274\r\n");
    Design a = workedCalculated(274);
    runScreen(recallMenu, a, "DSHORT\n\n");
    EXPECT_EQ(a.DIA, 1);
    EXPECT_EQ(a.DIAF, 0);
    EXPECT_EQ(a.DIAR, 0);
    EXPECT_EQ(a.ZCHAR, 0);
    Design b = workedCalculated(274);
    runScreen(recallMenu, b, "LFULL\n\n");
    EXPECT_EQ(b.DIA, 2);
    EXPECT_EQ(b.DIAF, 2);
    EXPECT_EQ(b.DIAR, 2);
    EXPECT_EQ(b.ZCHAR, 274);
    EXPECT_EQ(b.BL, 896.5281f);
}

TEST(Recall, HandMadeFileWithCommasAndLines) {
    TempDir dir;
    // Fields may be split by commas or line ends and padded with blanks or tabs. An empty field or
    // an empty line still uses up a place and reads as zero, which is why 11 lands in N and not in
    // BL. A d marks an exponent as e does, so 1.37d2 is 137.
    writeText("hand.lpd", "14,30\n.9 , 1.6e-1\n\n11,1.37d2,430.1,1,,1,\t&H112\n");
    Design d;
    runScreen(recallMenu, d, "Dhand\n\n");
    // The file is hand.lpd, the name asked for is hand.LPD: on this system
    // those are two names, so nothing matches and the design stays as it was.
    EXPECT_EQ(d.ENTERED, 0);
    // Recall appends .LPD in capitals to the typed name, so changing the extension's case is
    // enough for the same keys to find the file.
    fs::rename("hand.lpd", "hand.LPD");
    runScreen(recallMenu, d, "Dhand\n\n");
    EXPECT_EQ(d.F1, 14);
    EXPECT_EQ(d.FH, 30);
    EXPECT_EQ(d.TAU, 0.9f);
    EXPECT_EQ(d.SIGMA, 0.16f);
    EXPECT_EQ(d.BL, 0);  // the empty line
    EXPECT_EQ(d.N, 11);
    EXPECT_EQ(d.D[1], 137);
    EXPECT_EQ(d.L[1], 430.1f);
    EXPECT_EQ(d.DIA, 1);
    EXPECT_EQ(d.DIAF, 0);  // the empty field between two commas
    EXPECT_EQ(d.DIAR, 1);
    // &H marks a hexadecimal number: 112 is 256 + 16 + 2 = 274.
    EXPECT_EQ(d.ZCHAR, 274);
}

TEST(Recall, ListsMatchingOrdinaryFilesIgnoringCase) {
    TempDir dir;
    // Only the first three belong in the LPD list. The others each miss for one reason: another
    // extension, no dot before lpd, a leading dot that hides the file, or a further extension
    // after .LPD.
    for (const char* name : {"A.LPD", "b.lpd", "c.Lpd", "x.lpa", "lpd", "xlpd", ".hidden.lpd", "D.LPD.bak"})
        writeText(name, " 1\r\n");
    // A directory with a matching name must stay out of the list as well.
    fs::create_directory("folder.lpd");
    Design d;
    const auto run = runScreen(recallMenu, d, "D");
    ASSERT_TRUE(run.exhausted);  // waiting at the name prompt
    // The order in which a directory hands out its entries is not fixed, so the three names are
    // sorted before they are compared.
    std::vector<std::string> listed(run.rows.begin(), run.rows.begin() + 3);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"A.LPD", "b.lpd", "c.Lpd"}));
    // The closing line in row 4 directly after three names shows that nothing else was listed.
    EXPECT_EQ(rows(run, 4, 7), (std::vector<std::string>{"No more LPD files found", "", "",
                                                         "Enter filename (no extension) to recall:"}));
    const auto shortRun = runScreen(recallMenu, d, "L");
    EXPECT_EQ(rows(shortRun, 1, 3), (std::vector<std::string>{"x.lpa", "No more LPA files found", ""}));
}

TEST(Recall, MenuAndEmptyListing) {
    TempDir dir;
    Design d;
    // None of these keys is a choice, Up and Enter included, so the script runs out with the menu
    // still on screen and unchanged.
    const auto menu = runScreen(recallMenu, d, "xq5{UP}\n");
    ASSERT_TRUE(menu.exhausted);  // other keys leave the menu waiting
    EXPECT_EQ(rows(menu, 1, 14), (std::vector<std::string>{
                                     "",
                                     "                        TORVA 3.4 RECALL MENU",
                                     "",
                                     "",
                                     "                    Recall TOR-VA (.LPA) file   = L",
                                     "",
                                     "                    Recall TOR-VA (.LPD) file   = D",
                                     "",
                                     "                    Return to Main Menu         = M",
                                     "",
                                     "",
                                     "           WARNING: If no files exist, data will be input as zero",
                                     "",
                                     "",
                                 }));
    EXPECT_FALSE(runScreen(recallMenu, d, "m").exhausted);
    const auto empty = runScreen(recallMenu, d, "D");
    // With no match, row 1 is blank and the prompt still comes in row 5, so a name can be typed
    // all the same.
    EXPECT_EQ(rows(empty, 1, 5), (std::vector<std::string>{"", "No more LPD files found", "", "",
                                                           "Enter filename (no extension) to recall:"}));
}

TEST(Recall, TitleIsTheNameAsTypedWithItsPath) {
    TempDir dir;
    fs::create_directory("designs");
    writeText("designs/20m Beam.LPA", " 14 30 0.9 0.16 896.5281 11 137.6476 430.1486 1\r\n");
    Design d;
    runScreen(recallMenu, d, "Ldesigns/20m Beam\n\n");
    // Folder, blanks and capitals stay in the title and only the extension is left off. A file
    // named at start-up differs here: its title drops the folder too.
    EXPECT_EQ(d.TITLE, "designs/20m Beam");
    EXPECT_EQ(d.F1, 14);
}

TEST(Recall, FileThatCannotBeOpenedLeavesTheDesignAlone) {
    TempDir dir;
    // A folder with exactly the name asked for makes the open fail in another way than a missing
    // file does.
    fs::create_directory("FOLDER.LPD");
    struct Case {
        std::string keys;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"DNOPE\n", {"NOPE.LPD", " Could not read NOPE.LPD: No such file or directory", "",
                     "PRESS ENTER TO CONTINUE:"}},
        {"DFOLDER\n", {"FOLDER.LPD", " Could not read FOLDER.LPD: Is a directory", "",
                       "PRESS ENTER TO CONTINUE:"}},
        {"Lmissing/NOPE\n", {"missing/NOPE.LPA", " Could not read missing/NOPE.LPA: No such file or directory",
                             "", "PRESS ENTER TO CONTINUE:"}},
    };
    for (const Case& c : cases) {
        const Design before = workedCalculated(274);
        Design d = before;
        // The added Enter closes the error message. Without it the run would stop there and count
        // as exhausted.
        const auto run = runScreen(recallMenu, d, c.keys + "\n");
        EXPECT_FALSE(run.exhausted) << c.keys;
        // The empty listing and its prompt fill rows 1 to 5, because the folder is not listed
        // either, so the name and the error start in row 6.
        EXPECT_EQ(rows(run, 6, 9), c.expected);
        expectSameDesign(before, d);
    }
}

TEST(Recall, FileWithFewerValuesReadsTheRestAsZero) {
    TempDir dir;
    writeText("FEW.LPD", " 14 30 0.9\r\n");
    // Starting from a calculated design, with its own SIGMA, N and ZCHAR, proves that the absent
    // values are written as zero and not merely left alone.
    Design d = workedCalculated(274);
    runScreen(recallMenu, d, "DFEW\n\n");
    EXPECT_EQ(d.TAU, 0.9f);
    EXPECT_EQ(d.SIGMA, 0);
    EXPECT_EQ(d.N, 0);
    EXPECT_EQ(d.ZCHAR, 0);
    EXPECT_EQ(d.ENTERED, 1);
}


// A design file named on the command line is recalled after the start-up
// questions exactly as R would recall it: the same record, the same review
// screen behind the main menu's E.
TEST(RecallAtStartUp, GivesWhatRecallingWithRGives) {
    TempDir dir;
    fs::create_directory("designs");
    const std::string full = " 14 30 0.9 0.16 896.5281 11 137.6476 430.1486 1 0.3486784 1 274\r\n";
    const std::string brief = " 7 15 0.92 0.15 1500 9 280 860 1.25\r\n";
    // WORKED.LPD and worked.LPD have to be two separate files, because the title follows the
    // spelling and each start-up argument is compared with a menu recall that gives the same
    // title. This relies on a file system that tells case apart.
    writeText("WORKED.LPD", full);
    writeText("worked.LPD", full);
    writeText("designs/worked.lpd", full);
    writeText("Short.LPA", brief);
    writeText("designs/Short.lpa", brief);
    struct Case {
        std::string argument;  // the file named on the command line
        std::string recallKeys;  // the same design through the recall menu
    };
    const Case cases[] = {
        {"WORKED.LPD", "rdWORKED\n\n"},
        {"designs/worked.lpd", "rdworked\n\n"},  // title without folder or extension
        {"Short.LPA", "rlShort\n\n"},
        {"designs/Short.lpa", "rlShort\n\n"},
    };
    for (const Case& c : cases) {
        // The left side goes through the menus: r opens the recall menu, d or l picks the kind,
        // and the last Enter leads to the review screen. The right side names the file as an
        // argument and needs only e to reach that screen.
        const HeadlessRun recalled = runHeadless(toMenu() + c.recallKeys);
        const HeadlessRun menu = runHeadless(toMenu(), c.argument);
        EXPECT_EQ(menu.rows[0], "                             TORVA 3.40   MAIN MENU") << c.argument;
        EXPECT_EQ(menu.design.ENTERED, 1);
        // The review screen works out the gain estimate: compare the records
        // there, where both have been through it.
        const HeadlessRun review = runHeadless(toMenu() + "e", c.argument);
        EXPECT_EQ(review.rows, recalled.rows) << c.argument;
        expectSameDesign(recalled.design, review.design);
    }
    // The file is only read.
    EXPECT_EQ(readFile("designs/worked.lpd"), full);
}

TEST(RecallAtStartUp, FileThatCannotBeReadIsNamedBeforeTheMenuAndTheStartUpDesignStays) {
    TempDir dir;
    fs::create_directory("FOLDER.LPD");
    // A start without a file gives the screen and the design that every failed recall below must
    // end up with.
    const HeadlessRun plain = runHeadless(toMenu());
    const struct {
        const char* argument;
        const char* line;
    } cases[] = {
        {"NOPE.LPD", " Could not read NOPE.LPD: No such file or directory"},
        {"missing/nope.lpa", " Could not read missing/nope.lpa: No such file or directory"},
        {"FOLDER.LPD", " Could not read FOLDER.LPD: Is a directory"},
    };
    for (const auto& c : cases) {
        const HeadlessRun shown = runHeadless(toMenu(), c.argument);
        // Here the message starts in the top row, since no listing or name prompt comes before it,
        // and it waits for Enter before the menu appears.
        EXPECT_EQ(rows(shown, 1, 4), (std::vector<std::string>{c.line, "", "PRESS ENTER TO CONTINUE:", ""}));
        // After Enter: the main menu, working as usual, with the start-up design.
        const HeadlessRun menu = runHeadless(toMenu() + "\n", c.argument);
        EXPECT_EQ(menu.rows, plain.rows) << c.argument;
        expectSameDesign(plain.design, menu.design);
        // The Enter is used up by the message, so q and e reach the main menu and end the program
        // as usual.
        EXPECT_TRUE(runHeadless(toMenu() + "\nqe", c.argument).quit);
    }
    // The failed attempts must leave nothing on disk: no empty file under the missing name and
    // nothing inside the folder.
    EXPECT_FALSE(fs::exists("NOPE.LPD"));
    EXPECT_TRUE(fs::is_empty("FOLDER.LPD"));
}

}  // namespace
}  // namespace torva::testing

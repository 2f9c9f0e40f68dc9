// The two programs as a user starts them: options, a design file named on
// the command line, the close question and F12 through torva-headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/pictures.h"
#include "support/process.h"
#include "support/scenario.h"

namespace torva {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::runCommand;

// What one run leaves behind: the exit status and the full text of both output streams.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a program with the arguments (each quoted for the shell) and the key
// script on standard input, without a display, in the working directory.
Result runProgram(const std::string& exe, const std::vector<std::string>& args, const std::string& keys = "") {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the shell opens it for reading.
    std::ofstream("keys.txt", std::ios::binary) << keys;
    std::string command = "unset DISPLAY WAYLAND_DISPLAY; '" + exe + "'";
    // Single quotes keep blanks and other shell characters literal, so an argument must not
    // contain a single quote itself.
    for (const std::string& a : args) command += " '" + a + "'";
    // The three files have fixed names in the working directory and each run overwrites them.
    // Their contents are therefore read into the Result before the function returns.
    command += " <keys.txt >out.txt 2>err.txt";
    Result r;
    r.status = runCommand({"sh", "-c", command}).first;
    r.out = readFile("out.txt");
    r.err = readFile("err.txt");
    return r;
}

TEST(CommandLine, HelpVersionAndUsageFaults) {
    testing::TempDir dir;
    struct Case {
        const char* exe;
        std::vector<std::string> args;
        int status;
        std::string outStart;  // standard output begins with this
        std::string err;       // standard error, exactly
    };
    // Help and version end with status 0 and write to standard output only. Faults in the
    // arguments end with status 2, one line on standard error that starts with the program's name,
    // and nothing on standard output.
    const Case cases[] = {
        {TORVA_WINDOW_EXE, {"--help"}, 0, "Usage: torva [DESIGN.LPD | DESIGN.LPA]\n", ""},
        {TORVA_HEADLESS_EXE, {"--help"}, 0, "Usage: torva-headless [--ppm FILE] [--png FILE] [DESIGN.LPD | DESIGN.LPA] < KEYS\n", ""},
        {TORVA_WINDOW_EXE, {"--version"}, 0, "torva 3.40\n", ""},
        {TORVA_HEADLESS_EXE, {"--version"}, 0, "torva 3.40\n", ""},
        {TORVA_WINDOW_EXE, {"--bogus"}, 2, "", "torva: unknown option '--bogus' (see torva --help)\n"},
        {TORVA_HEADLESS_EXE, {"-x"}, 2, "", "torva-headless: unknown option '-x' (see torva-headless --help)\n"},
        {TORVA_WINDOW_EXE, {"A.LPD", "B.lpa"}, 2, "", "torva: a second design file 'B.lpa': only one can be opened\n"},
        {TORVA_HEADLESS_EXE, {"A.LPD", "B.LPD"}, 2, "", "torva-headless: a second design file 'B.LPD': only one can be opened\n"},
        {TORVA_WINDOW_EXE, {"notes.txt"}, 2, "", "torva: 'notes.txt' is not a design file (NAME.LPD or NAME.LPA)\n"},
        {TORVA_HEADLESS_EXE, {"--ppm"}, 2, "", "torva-headless: --ppm needs a file name\n"},
    };
    for (const Case& c : cases) {
        const Result r = runProgram(c.exe, c.args);
        const std::string what = std::string(c.exe) + " " + c.args[0];
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_TRUE(r.out.starts_with(c.outStart)) << what << ": " << r.out;
        // Every string starts with an empty one, so the check above proves nothing for the faults.
        // Silence on standard output has to be compared exactly.
        if (c.outStart.empty()) {
            EXPECT_EQ(r.out, "") << what;
        }
        EXPECT_EQ(r.err, c.err) << what;
    }
    // Both helps name "--", which lets a design file's name begin with '-'.
    for (const char* exe : {TORVA_WINDOW_EXE, TORVA_HEADLESS_EXE})
        EXPECT_NE(runProgram(exe, {"--help"}).out.find("\n  --            end of the options"), std::string::npos) << exe;
    // The one version, as the screens show it.
    EXPECT_NE(runProgram(TORVA_HEADLESS_EXE, {}, "y").out.find(" This is TORVA v. 3.40"), std::string::npos);
}

TEST(CommandLine, DesignFileGivesTheReviewScreenThatRecallGives) {
    testing::TempDir dir;
    // Holds only the first spacing and length, 137.6476 and 430.1486, beside the element count of
    // 11.
    std::ofstream("WORKED.LPD", std::ios::binary) << " 14 30 0.9 0.16 896.5281 11 137.6476 430.1486 1 0.3486784 1 274\r\n";
    // The same file is opened twice, once through the recall menu by its bare name and once as an
    // argument with its extension. Both ways must end on the same screen.
    const Result recalled = runProgram(TORVA_HEADLESS_EXE, {}, "nnrdWORKED\n\n");
    const Result opened = runProgram(TORVA_HEADLESS_EXE, {"WORKED.LPD"}, "nne");
    EXPECT_EQ(opened.status, 0);
    // Guards the comparison below, which two equally wrong screens would also pass.
    EXPECT_NE(opened.out.find("Lowest  Frequency =  14 MHz"), std::string::npos) << opened.out;
    EXPECT_EQ(opened.out, recalled.out);

    // After "--" the leading dash no longer marks an option. A file that cannot be read is
    // reported on the screen, not as a usage fault, so the status stays 0.
    const Result missing = runProgram(TORVA_HEADLESS_EXE, {"--", "-gone.lpd"}, "nn");
    EXPECT_EQ(missing.status, 0);
    EXPECT_TRUE(missing.out.starts_with(" Could not read -gone.lpd: No such file or directory\n\nPRESS ENTER TO CONTINUE:\n"))
        << missing.out;
}

TEST(CommandLine, CloseQuestionAnsweredYesEndsWithStatusZero) {
    testing::TempDir dir;
    // The close request comes in the middle of typing a number, and y confirms it.
    const Result r = runProgram(TORVA_HEADLESS_EXE, {}, "nnd1{CLOSE}y");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "end: quit\n");
}

// F12 writes the picture it sees; --png and --ppm write the final one.
TEST(CommandLine, F12AndPngHoldThePixelsOfThePpm) {
    testing::TempDir dir;
    // F12 is the last key, so the screen it captures is also the final one. A further key that
    // changes the screen would make the pictures differ.
    const Result r = runProgram(TORVA_HEADLESS_EXE, {"--ppm", "final.ppm", "--png", "final.png"}, "nnd1{F12}");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<fs::path> shots;
    for (const auto& entry : fs::directory_iterator("."))
        if (entry.path().filename().string().starts_with("torva-")) shots.push_back(entry.path());
    ASSERT_EQ(shots.size(), 1u);
    const std::string name = shots[0].filename().string();
    // The name carries the time of the run, so only its length can be compared.
    EXPECT_EQ(name.size(), std::string("torva-YYYYMMDD-HHMMSS.png").size()) << name;
    const std::string ppm = testing::ppmPixels(readFile("final.ppm"));
    // Stops here if no pixels were read, as empty results would otherwise agree with each other
    // below.
    ASSERT_FALSE(ppm.empty());
    // Compared inside EXPECT_TRUE so that a mismatch does not print the pixel data of both
    // pictures.
    EXPECT_TRUE(testing::pngPixels(readFile(shots[0])) == ppm);
    EXPECT_TRUE(testing::pngPixels(readFile("final.png")) == ppm);
}

}  // namespace
}  // namespace torva

// torva-analyse as a script runs it: its results against the band
// picture's saved files, its refusals, its files, its signals.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "files/paramfile.h"
#include "support/designs.h"
#include "support/engine_fixtures.h"
#include "support/process.h"
#include "support/scenario.h"

namespace torva {
namespace {

namespace fs = std::filesystem;
using testing::readFile;

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs torva-analyse with the arguments in the working directory, standard
// output and error each to a file, with extra "NAME=value" environment
// entries.
Result runAnalyse(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                  std::chrono::seconds deadline = std::chrono::seconds(300)) {
    std::string command = "exec '" TORVA_ANALYSE_EXE "'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " >out.txt 2>err.txt";
    Result r;
    r.status = testing::runCommand({"sh", "-c", command}, env, deadline).first;
    r.out = readFile("out.txt");
    r.err = readFile("err.txt");
    fs::remove("out.txt");
    fs::remove("err.txt");
    return r;
}

// One line, ending in a line feed, and nothing else.
bool oneLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

// The worked design (14 to 30 MHz, 1-inch rear element, TAU 0.9, SIGMA
// 0.16) calculated for a wanted input impedance of 73 ohms, as the full
// parameter file that key S of the main menu saves for it.
void writeWorkedFile(const std::string& name, float ZCHAR = 0) {
    Design d = testing::calculatedForInput(testing::workedDesign(), 73);
    if (ZCHAR > 0) d.ZCHAR = ZCHAR;
    std::ofstream(name, std::ios::binary) << parameterLine(d, true) << "\r\n";
}

// The files in a folder, by name.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Analyse, HelpVersionAndUsageFaults) {
    testing::TempDir dir;
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;  // standard error, exactly
    };
    const Case cases[] = {
        {{}, 2, "torva-analyse: no design file named (see torva-analyse --help)\n"},
        {{"--bogus", "W.LPD"}, 2, "torva-analyse: unknown option '--bogus' (see torva-analyse --help)\n"},
        {{"W.LPD", "--csv"}, 2, "torva-analyse: --csv needs a file name\n"},
        {{"W.LPD", "--jobs"}, 2, "torva-analyse: --jobs needs a number of engines\n"},
        {{"--jobs", "0", "W.LPD"}, 2, "torva-analyse: --jobs '0' is not a whole number of engines from 1 up\n"},
        {{"--jobs", "2x", "W.LPD"}, 2, "torva-analyse: --jobs '2x' is not a whole number of engines from 1 up\n"},
        {{"--jobs", "99999999999", "W.LPD"}, 2,
         "torva-analyse: --jobs '99999999999' is not a whole number of engines from 1 up\n"},
        {{"--zin", "-50", "W.LPD"}, 2, "torva-analyse: --zin '-50' is not an impedance above 0 ohms\n"},
        {{"--zin", "nan", "W.LPD"}, 2, "torva-analyse: --zin 'nan' is not an impedance above 0 ohms\n"},
        {{"notes.txt"}, 2, "torva-analyse: 'notes.txt' is not a design file (NAME.LPD or NAME.LPA)\n"},
        {{"A.LPD", "B.lpa"}, 2, "torva-analyse: a second design file 'B.lpa': only one can be analysed\n"},
        {{"--csv", "R", "--s1p", "R", "W.LPD"}, 2, "torva-analyse: --csv and --s1p both name 'R'\n"},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const std::string& a : c.args) what += a + " ";
        const Result r = runAnalyse(c.args);
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_EQ(r.err, c.err) << what;
    }
    // Nothing was written by any of them.
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{});

    const Result help = runAnalyse({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: torva-analyse [--csv FILE]")) << help.out;
    EXPECT_NE(help.out.find("\n  --            end of the options"), std::string::npos);
    EXPECT_EQ(help.err, "");
    const Result version = runAnalyse({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "torva 3.40\n");
    // A design file whose name begins with '-' after "--".
    writeWorkedFile("-W.LPD");
    const Result dashed = runAnalyse({"--", "-W.LPD"}, {"PATH=" + dir.path().string()});
    EXPECT_EQ(dashed.status, 1);
    EXPECT_EQ(dashed.err, "torva-analyse: The NEC-2 engine nec2c is not installed (not found on PATH).\n");
}

// A design the program cannot analyse, a file it cannot read or write, an
// engine that is missing or fails: status 1, one line on standard error,
// nothing on standard output, no result file and nothing left in the
// engines' folder.
TEST(Analyse, FailuresGiveOneLineAndWriteNothing) {
    testing::TempDir dir;
    const fs::path tmp = testing::freshTmpdir(dir);
    writeWorkedFile("W.LPD");
    // The short file holds no feeder; the full one with a count the arrays
    // cannot hold.
    std::ofstream("SHORT.LPA") << parameterLine(testing::workedDesign(), false) << "\r\n";
    Design many = testing::calculatedForInput(testing::workedDesign(), 73);
    many.N = 70;
    std::ofstream("MANY.LPD") << parameterLine(many, true) << "\r\n";
    const fs::path failing = testing::fakeEngine(dir, "echo 'singular matrix' >&2\nexit 3\n");
    const std::string path = std::getenv("PATH");
    struct Case {
        std::vector<std::string> args;
        std::string path;  // PATH for the program
        std::string err;   // standard error, exactly, or a pattern when it begins with '^'
    };
    const Case cases[] = {
        {{"NONE.LPD"}, path, "torva-analyse: cannot read NONE.LPD: No such file or directory\n"},
        {{"SHORT.LPA"}, path,
         "torva-analyse: SHORT.LPA: no feeder impedance above 72 ohms (ZCHAR = 0): give the wanted input "
         "impedance with --zin OHMS, or tune the feeder with --tune\n"},
        {{"--zin", "900", "W.LPD"}, path,
         "torva-analyse: no feeder up to 600 ohms gives an input impedance of 900 ohms: give a lower one with "
         "--zin\n"},
        {{"MANY.LPD"}, path, "torva-analyse: MANY.LPD: element count = 70 is not a whole number from 1 to 65\n"},
        {{"W.LPD"}, dir.path().string(), "torva-analyse: The NEC-2 engine nec2c is not installed (not found on PATH).\n"},
        {{"W.LPD"}, failing.string() + ":" + path, "^torva-analyse: nec2c failed at [0-9.]+ MHz \\(.*3\\).*singular matrix\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back() + " " + c.err);
        std::vector<std::string> args = {"--csv", "R.CSV", "--s1p", "R.S1P"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = runAnalyse(args, {"PATH=" + c.path, "TMPDIR=" + tmp.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        if (c.err.starts_with('^')) {
            EXPECT_TRUE(oneLine(r.err)) << r.err;
            EXPECT_TRUE(std::regex_search(r.err, std::regex(c.err))) << r.err;
        } else {
            EXPECT_EQ(r.err, c.err);
        }
        EXPECT_FALSE(fs::exists("R.CSV"));
        EXPECT_FALSE(fs::exists("R.S1P"));
        EXPECT_TRUE(testing::isEmptyFolder(tmp));
    }
}

}  // namespace
}  // namespace torva

// torva-analyse as a script runs it: its results against the band
// picture's saved files, its refusals, its files, its signals.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/figures/band.h"
#include "engine/searches/optimise.h"
#include "engine/searches/optimise_search.h"
#include "format/paramfile.h"
#include "format/text.h"
#include "model/calculation.h"
#include "model/feeder.h"
#include "support/designs.h"
#include "support/engine_fixtures.h"
#include "support/hand_model.h"
#include "support/process.h"
#include "support/scenario.h"

namespace torva {
namespace {

namespace fs = std::filesystem;
using testing::readFile;

using Result = testing::ProgramResult;

// Runs torva-analyse with the arguments in the working directory, standard
// output and error each to a file, with extra "NAME=value" environment
// entries.
Result runAnalyse(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                  std::chrono::seconds deadline = std::chrono::seconds(300)) {
    return testing::runCapturing(TORVA_ANALYSE_EXE, args, env, deadline);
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

// A character device node in the working folder with the numbers of the
// system's `like` (/dev/full): the system's own /dev is never written.
// Making one needs root, as CI runs; a test that cannot make it fails.
::testing::AssertionResult makeDeviceNode(const std::string& name, mode_t type, const char* like) {
    struct stat device {};
    if (stat(like, &device) != 0) return ::testing::AssertionFailure() << like << " is not there";
    if (mknod(name.c_str(), type | 0666, device.st_rdev) != 0)
        return ::testing::AssertionFailure() << "cannot make the device node " << name << ": " << std::strerror(errno);
    return ::testing::AssertionSuccess();
}

bool isCharacterDevice(const std::string& name) {
    struct stat st {};
    return lstat(name.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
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
        {{"--table", "T.CSV", "W.LPD"}, 2, "torva-analyse: --table goes only with --tune or --optimise\n"},
        {{"--pattern", "0", "W.LPD"}, 2, "torva-analyse: --pattern '0' is not a frequency above 0 MHz\n"},
        {{"--pattern", "14", "--s1p", "R.S1P", "W.LPD"}, 2,
         "torva-analyse: --pattern writes the pattern in place of the band's table: leave out --s1p\n"},
        {{"--tune", "--table", "R", "--csv", "R", "W.LPD"}, 2,
         "torva-analyse: --csv 'R' and --table 'R' name the same file\n"},
        // The same faults with the value joined by '='.
        {{"--jobs=0", "W.LPD"}, 2, "torva-analyse: --jobs '0' is not a whole number of engines from 1 up\n"},
        {{"--csv=", "W.LPD"}, 2, "torva-analyse: --csv needs a file name\n"},
        {{"--tune=yes", "W.LPD"}, 2, "torva-analyse: --tune takes no value\n"},
        {{"--bogus=1", "W.LPD"}, 2, "torva-analyse: unknown option '--bogus' (see torva-analyse --help)\n"},
        // Standard output named twice.
        {{"--s1p", "-", "W.LPD"}, 2,
         "torva-analyse: --s1p '-' is the standard output the CSV table goes to: name the table's file with --csv\n"},
        {{"--csv", "-", "--s1p=-", "W.LPD"}, 2, "torva-analyse: --csv and --s1p both name '-'\n"},
        {{"--optimise", "--out", "-", "W.LPD"}, 2,
         "torva-analyse: --out '-' is the standard output the CSV table goes to: name the table's file with --csv\n"},
        {{"W.LPD", "--nec"}, 2, "torva-analyse: --nec needs a file name\n"},
        {{"--csv", "R", "--nec", "R", "W.LPD"}, 2, "torva-analyse: --nec and --csv both name 'R'\n"},
        {{"--nec", "R", "--s1p", "R", "W.LPD"}, 2, "torva-analyse: --nec and --s1p both name 'R'\n"},
        {{"--optimise", "--out", "R.LPD", "--nec", "R.LPD", "W.LPD"}, 2,
         "torva-analyse: --out and --nec both name 'R.LPD'\n"},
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
    for (const char* flag : {"--version", "-V"}) {
        const Result version = runAnalyse({flag});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, "torva-analyse 3.40\n");
    }
    EXPECT_EQ(runAnalyse({"-h"}).out, help.out);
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
    // TAU written as nan, which the file's reader takes as 0: every
    // element after the rear would have no length, not "a front element
    // too thick".
    std::string noTau = parameterLine(testing::workedDesign(), true);
    noTau.replace(noTau.find(" 0.9 "), 5, " nan ");
    std::ofstream("NOTAU.LPD") << noTau << "\r\n";
    // What the calculation refuses, in the program's words: a front element
    // 50 inches thick, no spacing factor, and elements too long for a number
    // (a front L/D of inf / inf, which is none, and so no dipole impedance).
    Design thick = testing::workedDesign();
    thick.DIAF = 50;
    thick.ZCHAR = 73;
    std::ofstream("THICK.LPD") << parameterLine(thick, true) << "\r\n";
    Design noSigma = testing::workedDesign();
    noSigma.SIGMA = 0;
    noSigma.ZCHAR = 73;
    std::ofstream("NOSIGMA.LPD") << parameterLine(noSigma, true) << "\r\n";
    std::ofstream("HUGE.LPD") << " 14 30 .9 .16 896.528 4 137.648 1e39 1 1e39 1 73\r\n";
    // Files that are no parameter files, which the recall would read as
    // zeros: empty, words, a short file named .LPD, a field with a word.
    std::ofstream("EMPTY.LPD");
    std::ofstream("WORDS.LPD") << "My antenna notes: 14 to 30 MHz\n";
    std::ofstream("NINE.LPD") << parameterLine(testing::workedDesign(), false) << "\r\n";
    std::ofstream("WORD.LPA") << " 14 30 .9 .16 896.528 11 137.648 x 1\r\n";
    const fs::path failing = testing::fakeEngine(dir, "echo 'singular matrix' >&2\nexit 3\n");
    const std::string path = std::getenv("PATH");
    struct Case {
        std::vector<std::string> args;
        std::string path;  // PATH for the program
        std::string err;   // standard error, exactly, or a pattern when it begins with '^'
    };
    const Case cases[] = {
        {{"NONE.LPD"}, path, "torva-analyse: cannot read NONE.LPD: No such file or directory\n"},
        {{"EMPTY.LPD"}, path,
         "torva-analyse: EMPTY.LPD is not a parameter file: it does not begin with the 12 numbers of a .LPD "
         "parameter file\n"},
        {{"WORDS.LPD"}, path,
         "torva-analyse: WORDS.LPD is not a parameter file: it does not begin with the 12 numbers of a .LPD "
         "parameter file\n"},
        {{"NINE.LPD"}, path,
         "torva-analyse: NINE.LPD is not a parameter file: it does not begin with the 12 numbers of a .LPD "
         "parameter file\n"},
        {{"WORD.LPA"}, path,
         "torva-analyse: WORD.LPA is not a parameter file: it does not begin with the 9 numbers of a .LPA "
         "parameter file\n"},
        {{"SHORT.LPA"}, path,
         "torva-analyse: SHORT.LPA: no feeder impedance above 72 ohms (ZCHAR = 0): give the wanted input "
         "impedance with --zin OHMS, or tune the feeder with --tune\n"},
        {{"--zin", "900", "W.LPD"}, path,
         "torva-analyse: no feeder up to 600 ohms gives an input impedance of 900 ohms: give a lower one with "
         "--zin\n"},
        {{"MANY.LPD"}, path, "torva-analyse: MANY.LPD: element count = 70 is not a whole number from 1 to 65\n"},
        {{"NOTAU.LPD"}, path,
         "torva-analyse: NOTAU.LPD: TAU = 0 is not above 0: the elements after the rear would have no length (a "
         "value in the file that is no number, such as nan, reads as 0)\n"},
        {{"THICK.LPD"}, path,
         "torva-analyse: THICK.LPD: front element diameter too large (length/diameter 2.99967, below 10)\n"},
        {{"NOSIGMA.LPD"}, path,
         "torva-analyse: NOSIGMA.LPD: spacing factor MSF = 0 is not above 0: no feeder can be found\n"},
        {{"HUGE.LPD"}, path, "torva-analyse: HUGE.LPD: front dipole impedance ZAF = nan ohms: no feeder can be found\n"},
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

// Key S of the band picture for the design file: recalled on the command
// line, calculated keeping its feeder, analysed (P, A), saved as NAME.CSV
// and NAME.S1P.
void saveThroughKeyS(const std::string& designFile, const std::string& name) {
    std::ofstream("keys.txt") << "nnc\n\nyn\npas" << name << "\n";
    const auto [status, rows] = testing::runCommand(
        {"sh", "-c", "exec '" TORVA_HEADLESS_EXE "' '" + designFile + "' <keys.txt 2>/dev/null"}, {},
        std::chrono::seconds(300));
    ASSERT_EQ(status, 0);
    ASSERT_NE(rows.find(" Results saved to " + name + ".CSV and " + name + ".S1P"), std::string::npos) << rows;
    fs::remove("keys.txt");
}

// The worked design's results are the files key S saves for it, byte for
// byte, whether on standard output or in files, with one engine or more;
// a file already there is replaced whole (a hard link to it keeps the old
// text), and nothing else is left beside it.
TEST(Analyse, WorkedDesignGivesTheFilesOfKeyS) {
    testing::TempDir dir;
    writeWorkedFile("WORKED.LPD");
    saveThroughKeyS("WORKED.LPD", "KEYS");
    const std::string csv = readFile("KEYS.CSV"), touchstone = readFile("KEYS.S1P");
    ASSERT_TRUE(csv.starts_with("MHz,R ohms,X ohms,SWR against Zin,")) << csv;
    ASSERT_TRUE(touchstone.find("# MHZ S RI R 50\r\n") != std::string::npos) << touchstone;

    const Result toOutput = runAnalyse({"--s1p", "OUT.S1P", "WORKED.LPD"});
    EXPECT_EQ(toOutput.status, 0) << toOutput.err;
    EXPECT_EQ(toOutput.err, "");
    EXPECT_EQ(toOutput.out, csv);
    EXPECT_EQ(readFile("OUT.S1P"), touchstone);
    // "-" names standard output: here the Touchstone file, the CSV going
    // to a file named with '='.
    const Result dashed = runAnalyse({"--s1p", "-", "--csv=DASH.CSV", "WORKED.LPD"});
    EXPECT_EQ(dashed.status, 0) << dashed.err;
    EXPECT_EQ(dashed.out, touchstone);
    EXPECT_EQ(readFile("DASH.CSV"), csv);
    EXPECT_FALSE(fs::exists("-"));
    fs::remove("DASH.CSV");

    std::ofstream("R.CSV") << "old table\n";
    std::ofstream("R.S1P") << "old touchstone\n";
    fs::create_hard_link("R.CSV", "OLD.CSV");
    fs::create_hard_link("R.S1P", "OLD.S1P");
    const Result toFiles = runAnalyse({"--jobs", "1", "--csv", "R.CSV", "--s1p", "R.S1P", "WORKED.LPD"});
    EXPECT_EQ(toFiles.status, 0) << toFiles.err;
    EXPECT_EQ(toFiles.out, "");
    EXPECT_EQ(toFiles.err, "");
    EXPECT_EQ(readFile("R.CSV"), csv);
    EXPECT_EQ(readFile("R.S1P"), touchstone);
    EXPECT_EQ(readFile("OLD.CSV"), "old table\n");
    EXPECT_EQ(readFile("OLD.S1P"), "old touchstone\n");
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"KEYS.CSV", "KEYS.S1P", "OLD.CSV", "OLD.S1P", "OUT.S1P",
                                                              "R.CSV", "R.S1P", "WORKED.LPD"}));

    // A Touchstone file that cannot be written: one line, nothing on
    // standard output, the CSV file written whole when one was named and
    // nothing half written beside either.
    const Result noFolder = runAnalyse({"--s1p", "missing/R.S1P", "WORKED.LPD"});
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_EQ(noFolder.out, "");
    EXPECT_EQ(noFolder.err, "torva-analyse: cannot write missing/R.S1P: No such file or directory\n");
    // Standard output that cannot take the table.
    const int fullStatus = testing::runCommand(
        {"sh", "-c", "exec '" TORVA_ANALYSE_EXE "' WORKED.LPD >/dev/full 2>err.txt"}, {}, std::chrono::seconds(300)).first;
    EXPECT_EQ(fullStatus, 1);
    EXPECT_EQ(readFile("err.txt"), "torva-analyse: cannot write the CSV to standard output: No space left on device\n");
    fs::remove("err.txt");
    fs::remove("R.CSV");
    // A Touchstone place that takes no bytes (a device like /dev/full):
    // the CSV file was written first and is said to be; the device stays.
    ASSERT_TRUE(makeDeviceNode("FULL.S1P", S_IFCHR, "/dev/full"));
    const Result csvFirst = runAnalyse({"--csv", "R.CSV", "--s1p", "FULL.S1P", "WORKED.LPD"});
    EXPECT_EQ(csvFirst.status, 1);
    EXPECT_EQ(csvFirst.err, "torva-analyse: cannot write FULL.S1P: No space left on device (R.CSV was written)\n");
    EXPECT_EQ(readFile("R.CSV"), csv);
    EXPECT_TRUE(isCharacterDevice("FULL.S1P"));
    fs::remove("FULL.S1P");
    // The table to standard output by name, appended to what the shell's
    // >> opened (/proc/self/fd/1 is /dev/stdout's end; a name in the
    // system's /dev is never given, which a faulty writer could replace).
    std::ofstream("LOG.CSV") << "before\n";
    const int appended = testing::runCommand(
        {"sh", "-c", "exec '" TORVA_ANALYSE_EXE "' --csv /proc/self/fd/1 WORKED.LPD >>LOG.CSV 2>err.txt"}, {},
        std::chrono::seconds(300)).first;
    EXPECT_EQ(appended, 0) << readFile("err.txt");
    EXPECT_EQ(readFile("LOG.CSV"), "before\n" + csv);
    fs::remove("err.txt");
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"KEYS.CSV", "KEYS.S1P", "LOG.CSV", "OLD.CSV", "OLD.S1P",
                                                              "OUT.S1P", "R.CSV", "R.S1P", "WORKED.LPD"}));
}

// The tables read cleanly in the tools a script author reaches for: pandas
// with no options reads every column as numbers, the tables of two designs,
// one in free space and one over ground, stack with the same columns, and
// scikit-rf reads the Touchstone file to the table's R and X. The designs
// are small arrays so that the engine is quick.
TEST(AnalyseFiles, TablesReadCleanlyInPandasAndScikitRf) {
    testing::TempDir dir;
    std::ofstream("A.LPD", std::ios::binary) << parameterLine(testing::fourElements(), true) << "\r\n";
    std::ofstream("B.LPD", std::ios::binary) << parameterLine(testing::fourElements(0.12f, 200), true) << "\r\n";
    const Result free = runAnalyse({"--csv", "A.CSV", "--s1p", "A.S1P", "A.LPD"});
    ASSERT_EQ(free.status, 0) << free.err;
    const Result ground =
        runAnalyse({"--ground", "average", "--height", "10m", "--csv", "B.CSV", "--s1p", "B.S1P", "B.LPD"});
    ASSERT_EQ(ground.status, 0) << ground.err;
    // Debian's own Python, where its pandas and scikit-rf are installed.
    const auto [status, faults] = testing::runCommand(
        {"sh", "-c",
         "exec /usr/bin/python3 '" TORVA_SOURCE_DIR "/tests/analyse/read_tables.py' A.CSV A.S1P B.CSV B.S1P 2>&1"},
        {}, std::chrono::seconds(120));
    EXPECT_EQ(status, 0) << faults;
}

// The CSV rows of a table, split into cells, without the header.
std::vector<std::vector<std::string>> csvCells(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells;
        std::istringstream in(line);
        for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
        if (!line.empty() && line.back() == ',') cells.emplace_back();
        rows.push_back(cells);
    }
    return rows;
}

// --bands amateur: the CSV holds each band's edges and every 0.025 MHz
// inside it (refined further where the curves change fast), marked 1 in its
// last column, and between the bands the whole band's even frequencies,
// marked 0; the S1P holds the same frequencies and names the bands; both
// read cleanly in pandas and scikit-rf. The tuning measures its feeders
// inside the bands only. A text that is no range is a usage fault, a range
// outside the band a failure, each one line.
TEST(AnalyseFiles, BandsThatMatterInTheFilesAndTheTuning) {
    testing::TempDir dir;
    writeWorkedFile("WORKED.LPD");
    const Result r = runAnalyse({"--bands", "amateur", "--csv", "A.CSV", "--s1p", "A.S1P", "WORKED.LPD"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::pair<double, double>> bands = {
        {14, 14.35}, {18.068, 18.168}, {21, 21.45}, {24.89, 24.99}, {28, 29.7}};
    auto inBand = [&](double f) {
        for (const auto& [low, high] : bands)
            if (f >= low - 1e-9 && f <= high + 1e-9) return true;
        return false;
    };
    std::ifstream csvFile("A.CSV", std::ios::binary);
    const std::string csv((std::istreambuf_iterator<char>(csvFile)), std::istreambuf_iterator<char>());
    std::vector<double> frequencies;
    size_t outside = 0;
    for (const std::vector<std::string>& cells : csvCells(csv)) {
        ASSERT_EQ(cells.size(), 16u);
        const double f = std::stod(cells[0]);
        EXPECT_EQ(cells[15], inBand(f) ? "1" : "0") << f;
        if (!inBand(f)) ++outside;
        frequencies.push_back(f);
    }
    EXPECT_GT(outside, 20u);
    for (const auto& [low, high] : bands) {
        EXPECT_NE(std::find(frequencies.begin(), frequencies.end(), low), frequencies.end()) << low;
        EXPECT_NE(std::find(frequencies.begin(), frequencies.end(), high), frequencies.end()) << high;
    }
    for (size_t i = 1; i < frequencies.size(); ++i) {
        if (inBand(frequencies[i - 1]) && inBand(frequencies[i]) && frequencies[i] - frequencies[i - 1] < 1) {
            EXPECT_LE(frequencies[i] - frequencies[i - 1], 0.025 + 1e-9) << frequencies[i];
        }
    }
    std::ifstream s1pFile("A.S1P", std::ios::binary);
    const std::string s1p((std::istreambuf_iterator<char>(s1pFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(s1p.find("! Bands that matter: 14-14.35, 18.068-18.168, 21-21.45, 24.89-24.99, 28-29.7 MHz\r\n"),
              std::string::npos);
    const auto [status, faults] = testing::runCommand(
        {"sh", "-c", "exec /usr/bin/python3 '" TORVA_SOURCE_DIR "/tests/analyse/read_tables.py' A.CSV A.S1P 2>&1"}, {},
        std::chrono::seconds(120));
    EXPECT_EQ(status, 0) << faults;

    // The tuning in one band: every frequency it analysed lies in it, as
    // its line says; the chosen design's CSV marks the band.
    const Result tuned = runAnalyse({"--tune", "--bands", "28-29.7", "--csv", "T.CSV", "WORKED.LPD"});
    ASSERT_EQ(tuned.status, 0) << tuned.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(tuned.out, m, std::regex(R"(Feeder tuning in nec2c: \d+ feeders, (\d+) frequencies)")))
        << tuned.out;
    EXPECT_GE(std::stoul(m[1]), 69u);  // 28 to 29.7 every 0.025 MHz
    EXPECT_LT(std::stoul(m[1]), 200u);

    for (const auto& [args, exit, line] : std::vector<std::tuple<std::vector<std::string>, int, std::string>>{
             {{"--bands", "14-x", "WORKED.LPD"}, 2,
              "torva-analyse: --bands '14-x': \"14-x\" is not a range: type ranges in MHz as 14-14.35,21-21.45\n"},
             {{"--bands", "31-32", "WORKED.LPD"}, 1,
              "torva-analyse: WORKED.LPD: --bands: 31-32 MHz lies outside the band, 14 to 30 MHz.\n"}}) {
        const Result refused = runAnalyse(args);
        EXPECT_EQ(refused.status, exit);
        EXPECT_EQ(refused.err, line);
        EXPECT_EQ(refused.out, "");
    }
}

// --height-scan: a table any CSV reader takes, one row a band at each
// height from FROM to TO, every cell a number; the best height marked is
// the one of the most lowest gain, its neighbours no more than a twentieth
// of a wavelength at FH away, the first steps no more than a tenth; --png
// draws the scan. Faults in the option are usage faults, a height the
// ground cannot take the design file's.
TEST(AnalyseFiles, HeightScanTableAndRefusals) {
    testing::TempDir dir;
    std::ofstream("A.LPD", std::ios::binary) << parameterLine(testing::fourElements(), true) << "\r\n";
    const Result r = runAnalyse({"--ground", "average", "--height-scan", "5-30m", "--bands", "14-14.35,28-29.7", "--csv",
                                 "S.CSV", "--png", "S.PNG", "A.LPD"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readFile("S.PNG").substr(0, 8), "\x89PNG\r\n\x1a\n");
    const std::string script =
        "import pandas, sys\n"
        "t = pandas.read_csv('S.CSV')\n"
        "assert list(t.columns) == ['Height m', 'Lowest gain dBi', 'Band from MHz', 'Band to MHz', 'Band centre MHz',\n"
        "    'Lowest gain in band dBi', 'Take-off angle degrees', 'Best height'], list(t.columns)\n"
        "assert all(pandas.api.types.is_numeric_dtype(t[c]) for c in t.columns)\n"
        "assert not t.isna().any().any(), 'an empty cell'\n"
        "h = t.groupby('Height m', sort=False)\n"
        "assert (h.size() == 2).all(), h.size()\n"
        "heights = list(h.groups)\n"
        "assert heights == sorted(heights) and heights[0] == 5 and heights[-1] == 30, heights\n"
        "first = [x for x in heights if abs((x - 5) / (25 / 26) - round((x - 5) / (25 / 26))) < 1e-3]\n"
        "assert len(first) == 27, first\n"
        "best = t[t['Best height'] == 1]\n"
        "assert len(best) == 2 and best['Height m'].nunique() == 1, best\n"
        "b = best['Height m'].iloc[0]\n"
        "assert best['Lowest gain dBi'].iloc[0] == t['Lowest gain dBi'].max()\n"
        "assert (best['Lowest gain dBi'] == best['Lowest gain in band dBi'].min()).all()\n"
        "i = heights.index(b)\n"
        "for j in (i - 1, i + 1):\n"
        "    if 0 <= j < len(heights): assert abs(heights[j] - b) <= 299.792458 / 30 / 20 + 1e-3, (heights[j], b)\n"
        "assert set(t['Band centre MHz']) == {14.175, 28.85}\n";
    std::ofstream("check.py") << script;
    const auto [status, faults] =
        testing::runCommand({"sh", "-c", "exec /usr/bin/python3 check.py 2>&1"}, {}, std::chrono::seconds(120));
    EXPECT_EQ(status, 0) << faults;

    for (const auto& [args, exit, line] : std::vector<std::tuple<std::vector<std::string>, int, std::string>>{
             {{"--height-scan", "5-30m", "A.LPD"}, 2, "torva-analyse: --height-scan needs --ground\n"},
             {{"--ground", "average", "--height", "10m", "--height-scan", "5-30m", "A.LPD"}, 2,
              "torva-analyse: --height-scan scans the height: leave out --height (it goes with --tune or --optimise, "
              "which measure there first)\n"},
             {{"--ground", "average", "--height-scan", "16-100ft", "--tune", "A.LPD"}, 2,
              "torva-analyse: --tune with --height-scan needs --height, the height it measures at\n"},
             {{"--ground", "average", "--height-scan", "30-5m", "A.LPD"}, 2,
              "torva-analyse: --height-scan '30-5m': the lowest height must be below the highest\n"},
             {{"--ground", "average", "--height-scan", "5-30", "A.LPD"}, 2,
              "torva-analyse: --height-scan '5-30' needs the heights' unit: 5-30m, 5-30ft or 5-30in\n"},
             {{"--ground", "average", "--height-scan", "10m", "A.LPD"}, 2,
              "torva-analyse: --height-scan '10m' is not two heights FROM-TO with their unit (5m-40m)\n"},
             {{"--ground", "average", "--height-scan", "5-30m", "--s1p", "X.S1P", "A.LPD"}, 2,
              "torva-analyse: --height-scan writes the scan in place of the band's table: leave out --s1p\n"},
             {{"--ground", "average", "--vertical", "--height-scan", "1m-30m", "A.LPD"}, 1,
              "torva-analyse: A.LPD: --height-scan: At 1 m an element touches the ground: the boom must be above "
              "5.09 m.\n"}}) {
        const Result refused = runAnalyse(args);
        EXPECT_EQ(refused.status, exit);
        EXPECT_EQ(refused.err, line);
        EXPECT_EQ(refused.out, "");
    }
}

// --png: the band picture as the window draws it after key A, pixel for
// pixel the PNG that torva-headless writes of the same screen.
TEST(AnalyseFiles, PngIsTheWindowsBandPicture) {
    testing::TempDir dir;
    std::ofstream("A.LPD", std::ios::binary) << parameterLine(testing::fourElements(), true) << "\r\n";
    const Result r = runAnalyse({"--png", "BAND.PNG", "--csv", "A.CSV", "A.LPD"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ofstream("keys.txt") << "nnc\n\nyn\npa";
    const auto [status, rows] = testing::runCommand(
        {"sh", "-c", "exec '" TORVA_HEADLESS_EXE "' --png WINDOW.PNG A.LPD <keys.txt 2>/dev/null"}, {},
        std::chrono::seconds(300));
    ASSERT_NE(rows.find("Left/Right/Home/End marker"), std::string::npos) << rows;
    const std::string png = readFile("BAND.PNG");
    EXPECT_TRUE(png.starts_with("\x89PNG\r\n")) << png.substr(0, 8);
    EXPECT_EQ(png, readFile("WINDOW.PNG"));
    (void)status;
}

// --pattern: the cuts at one frequency as CSV in place of the band's table,
// agreeing with the band's own figures there: in free space the gain
// straight ahead in both planes; over ground the take-off angle, and the
// gain at it in the elevation and straight ahead in the azimuth. A
// frequency outside the band is refused.
TEST(AnalyseFiles, PatternCutsAgreeWithTheBand) {
    testing::TempDir dir;
    std::ofstream("A.LPD", std::ios::binary) << parameterLine(testing::fourElements(), true) << "\r\n";
    const Result band = runAnalyse({"A.LPD"});
    ASSERT_EQ(band.status, 0) << band.err;
    const Result cuts = runAnalyse({"--pattern", "14", "A.LPD"});
    ASSERT_EQ(cuts.status, 0) << cuts.err;
    EXPECT_TRUE(cuts.out.starts_with("MHz,Angle degrees,Elements plane dBi,Boom plane dBi,Elevation dBi,Azimuth dBi,"
                                     "Take-off angle degrees\r\n"))
        << cuts.out;
    const auto rows = csvCells(cuts.out);
    ASSERT_EQ(rows.size(), 180u);  // every 2 degrees all round
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 7u);
        EXPECT_EQ(rows[i][1], std::to_string(2 * i));
        // No radiation along the elements' axis (90 and 270 degrees in
        // their plane): the engine's placeholder, left empty.
        EXPECT_EQ(rows[i][2].empty(), i == 45 || i == 135) << rows[i][1];
        EXPECT_FALSE(rows[i][3].empty()) << rows[i][1];
        EXPECT_TRUE(rows[i][4].empty() && rows[i][5].empty() && rows[i][6].empty());
    }
    const auto bandRows = csvCells(band.out);
    ASSERT_EQ(bandRows.front()[0], "14");
    EXPECT_NEAR(std::stod(rows[0][2]), std::stod(bandRows.front()[5]), 0.011);
    EXPECT_NEAR(std::stod(rows[0][3]), std::stod(bandRows.front()[5]), 0.011);

    const Result groundBand = runAnalyse({"--ground", "average", "--height", "10m", "A.LPD"});
    ASSERT_EQ(groundBand.status, 0) << groundBand.err;
    const Result groundCuts = runAnalyse({"--ground", "average", "--height", "10m", "--pattern", "14", "A.LPD"});
    ASSERT_EQ(groundCuts.status, 0) << groundCuts.err;
    const auto ground = csvCells(groundCuts.out);
    const auto atF1 = csvCells(groundBand.out).front();
    const std::string takeOff = atF1[14];
    ASSERT_FALSE(takeOff.empty());
    size_t elevations = 0, azimuths = 0;
    for (const auto& row : ground) {
        ASSERT_EQ(row.size(), 7u);
        EXPECT_TRUE(row[2].empty() && row[3].empty());
        EXPECT_EQ(row[6], takeOff);
        const double angle = std::stod(row[1]);
        elevations += row[4].empty() ? 0 : 1;
        azimuths += row[5].empty() ? 0 : 1;
        if (row[1] == takeOff) {
            EXPECT_NEAR(std::stod(row[4]), std::stod(atF1[5]), 0.011) << takeOff;
        }
        if (angle == 0) {
            EXPECT_NEAR(std::stod(row[5]), std::stod(atF1[5]), 0.011);
        }
    }
    EXPECT_EQ(elevations, 179u);  // 0 to 180 over the top, one a degree, but the horizon ahead and behind
    EXPECT_EQ(azimuths, 180u);

    const Result outside = runAnalyse({"--pattern", "31", "A.LPD"});
    EXPECT_EQ(outside.status, 1);
    EXPECT_EQ(outside.err, "torva-analyse: A.LPD: --pattern 31 MHz is outside the band, 14 to 30 MHz\n");
    EXPECT_EQ(outside.out, "");
}

// An output that is the design file or another output of the run, by its
// name or under another one (a symbolic link, a hard link, the folder
// written out, standard output where the table goes), is a usage fault; a place
// that cannot be written (a folder missing, a directory or a block device
// in the way) fails at once. Neither starts an engine or writes a file.
TEST(Analyse, OutputsAreCheckedBeforeAnyEngineStarts) {
    testing::TempDir dir;
    writeWorkedFile("W.LPD");
    std::ofstream("OLD.CSV") << "old table\n";
    fs::create_hard_link("OLD.CSV", "HARD.S1P");
    fs::create_symlink("W.LPD", "TOW.CSV");
    fs::create_symlink("R.CSV", "TOR.S1P");
    fs::create_directory("FOLDER.S1P");
    ASSERT_TRUE(makeDeviceNode("DISK.S1P", S_IFBLK, "/dev/null"));
    const fs::path runs = dir.path() / "runs.txt";
    const fs::path engine = testing::fakeEngine(dir, testing::countRun(runs) + "exit 1\n");
    const std::vector<std::string> before = filesIn(dir.path());
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;  // standard error, exactly
    };
    const Case cases[] = {
        {{"--csv", "W.LPD", "W.LPD"}, 2, "torva-analyse: --csv names the design file 'W.LPD'\n"},
        {{"--s1p", "./W.LPD", "W.LPD"}, 2, "torva-analyse: --s1p './W.LPD' names the design file 'W.LPD'\n"},
        {{"--csv", "TOW.CSV", "W.LPD"}, 2, "torva-analyse: --csv 'TOW.CSV' names the design file 'W.LPD'\n"},
        {{"--optimise", "--out", "W.LPD", "W.LPD"}, 2, "torva-analyse: --out names the design file 'W.LPD'\n"},
        {{"--csv", "R.CSV", "--s1p", "TOR.S1P", "W.LPD"}, 2,
         "torva-analyse: --csv 'R.CSV' and --s1p 'TOR.S1P' name the same file\n"},
        {{"--csv", "OLD.CSV", "--s1p", "./OLD.CSV", "W.LPD"}, 2,
         "torva-analyse: --csv 'OLD.CSV' and --s1p './OLD.CSV' name the same file\n"},
        {{"--csv", "OLD.CSV", "--s1p", "HARD.S1P", "W.LPD"}, 2,
         "torva-analyse: --csv 'OLD.CSV' and --s1p 'HARD.S1P' name the same file\n"},
        {{"--s1p", "/proc/self/fd/1", "W.LPD"}, 2,
         "torva-analyse: --s1p '/proc/self/fd/1' is the standard output the CSV table goes to: name the table's "
         "file with --csv\n"},
        {{"--s1p", "out.txt", "W.LPD"}, 2,
         "torva-analyse: --s1p 'out.txt' is the standard output the CSV table goes to: name the table's file with "
         "--csv\n"},
        {{"--csv", "missing/R.CSV", "W.LPD"}, 1, "torva-analyse: cannot write missing/R.CSV: No such file or directory\n"},
        {{"--csv", "R.CSV", "--s1p", "FOLDER.S1P", "W.LPD"}, 1, "torva-analyse: cannot write FOLDER.S1P: Is a directory\n"},
        {{"--s1p", "DISK.S1P", "W.LPD"}, 1, "torva-analyse: cannot write DISK.S1P: Is a block device\n"},
        {{"--nec", "TOW.CSV", "W.LPD"}, 2, "torva-analyse: --nec 'TOW.CSV' names the design file 'W.LPD'\n"},
        {{"--csv", "OLD.CSV", "--nec", "HARD.S1P", "W.LPD"}, 2,
         "torva-analyse: --csv 'OLD.CSV' and --nec 'HARD.S1P' name the same file\n"},
        {{"--nec", "out.txt", "W.LPD"}, 2,
         "torva-analyse: --nec 'out.txt' is the standard output the CSV table goes to: name the table's file with "
         "--csv\n"},
        {{"--csv", "R.CSV", "--nec", "missing/R.NEC", "W.LPD"}, 1,
         "torva-analyse: cannot write missing/R.NEC: No such file or directory\n"},
        {{"--csv", "R.CSV", "--nec", "FOLDER.S1P", "W.LPD"}, 1, "torva-analyse: cannot write FOLDER.S1P: Is a directory\n"},
        {{"--optimise", "--out", "missing/BEST.LPD", "--csv", "R.CSV", "W.LPD"}, 1,
         "torva-analyse: cannot write missing/BEST.LPD: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const std::string& a : c.args) what += a + " ";
        const Result r = runAnalyse(c.args, {"PATH=" + engine.string() + ":" + std::getenv("PATH")});
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_EQ(r.err, c.err) << what;
    }
    EXPECT_FALSE(fs::exists(runs));
    EXPECT_EQ(filesIn(dir.path()), before);
    EXPECT_EQ(readFile("OLD.CSV"), "old table\n");
    EXPECT_EQ(fs::read_symlink("TOW.CSV"), "W.LPD");
}

// The feeder tuned first: the candidates' table on standard output (the
// CSV goes to a file) and as CSV (--table), one of them chosen, and the
// results those of the array with the chosen feeder, the same as a file
// holding that feeder gives without the tuning.
TEST(Analyse, TuneListsTheFeedersAndAnalysesTheChosenOne) {
    testing::TempDir dir;
    writeWorkedFile("WORKED.LPD");
    const Result tuned = runAnalyse(
        {"--tune", "--csv", "TUNED.CSV", "--table", "FEEDERS.CSV", "--nec", "TUNED.NEC", "WORKED.LPD"});
    ASSERT_EQ(tuned.status, 0) << tuned.err;
    EXPECT_EQ(tuned.err, "");
    std::istringstream lines(tuned.out);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, std::regex(R"(Feeder tuning in nec2c: (\d+) feeders, (\d+) frequencies analysed)")))
        << line;
    const size_t feeders = std::stoul(m[1]);
    // The feeders share one refined sweep of the array.
    EXPECT_GT(std::stoul(m[2]), 41u);
    EXPECT_LE(std::stoul(m[2]), kMostFrequencies);
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "  Feeder ohms  Zin ohms  Balun  Worst SWR  Lowest gain dBi  Lowest F/B dB");
    const std::regex row(R"( +(\d+) +\d+ +(1:1|2:1|4:1) +(\d+\.\d\d|none) +-?\d+\.\d\d +-?\d+\.\d( +<- chosen)?)");
    std::vector<float> tried;
    std::vector<std::string> worst;
    float chosen = 0;
    size_t chosenRows = 0;
    while (std::getline(lines, line)) {
        ASSERT_TRUE(std::regex_match(line, m, row)) << line;
        tried.push_back(std::stof(m[1]));
        worst.push_back(m[3]);
        if (m[4].matched) {
            chosen = tried.back();
            ++chosenRows;
        }
    }
    EXPECT_EQ(tried.size(), feeders);
    EXPECT_TRUE(std::is_sorted(tried.begin(), tried.end()));
    EXPECT_EQ(tried.front(), 73);
    EXPECT_EQ(tried.back(), 600);
    ASSERT_EQ(chosenRows, 1u);

    // The same feeders as CSV, row for row: the worst SWR to 4 decimals
    // where the text has 2, the chosen one marked 1.
    std::istringstream csvRows(readFile("FEEDERS.CSV"));
    ASSERT_TRUE(std::getline(csvRows, line));
    EXPECT_EQ(line, "Feeder ohms,Zin ohms,Balun ratio,Worst SWR,Lowest gain dBi,Mean gain dBi,Lowest F/B dB,Chosen\r");
    const std::regex csvRow(R"((\d+),[0-9.]+,(1|2|4),(\d+\.\d{4})?,-?\d+\.\d\d,-?\d+\.\d\d,-?\d+\.\d\d,(0|1)\r)");
    for (size_t i = 0; i < tried.size(); ++i) {
        ASSERT_TRUE(std::getline(csvRows, line));
        ASSERT_TRUE(std::regex_match(line, m, csvRow)) << line;
        EXPECT_EQ(std::stof(m[1]), tried[i]) << line;
        if (worst[i] == "none")
            EXPECT_FALSE(m[3].matched) << line;
        else
            EXPECT_NEAR(std::stod(m[3]), std::stod(worst[i]), 0.0051) << line;
        EXPECT_EQ(m[4] == "1", tried[i] == chosen) << line;
    }
    EXPECT_FALSE(std::getline(csvRows, line)) << line;

    writeWorkedFile("CHOSEN.LPD", chosen);
    const Result plain = runAnalyse({"--nec", "CHOSEN.NEC", "CHOSEN.LPD"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(readFile("TUNED.CSV"), plain.out);
    // The deck is that of the array with the chosen feeder.
    EXPECT_EQ(readFile("TUNED.NEC"), readFile("CHOSEN.NEC"));
    EXPECT_NE(readFile("TUNED.NEC").find(cat("TL  1  11  2  10 ", -chosen, " 0. 0. 0. 0. 0.\n")), std::string::npos);
}

// What torva-analyse wrote to standard error on a terminal of `columns`
// columns (0: a size unknown), standard output to out.txt; read until it
// ends.
struct TerminalRun {
    std::optional<int> status;
    std::string shown;
};
TerminalRun runOnTerminal(const std::vector<std::string>& args, unsigned short columns = 0) {
    TerminalRun run;
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(terminal, 0);
    if (terminal < 0) return run;
    EXPECT_EQ(grantpt(terminal), 0);
    EXPECT_EQ(unlockpt(terminal), 0);
    winsize size{};
    size.ws_col = columns;
    size.ws_row = columns > 0 ? 24 : 0;
    EXPECT_EQ(ioctl(terminal, TIOCSWINSZ, &size), 0);
    std::string command = "exec '" TORVA_ANALYSE_EXE "'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " >out.txt 2>'" + std::string(ptsname(terminal)) + "'";
    const testing::Child program = testing::spawnChild({"sh", "-c", command});
    EXPECT_GT(program.pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (program.pid > 0 && !run.status && std::chrono::steady_clock::now() < deadline) {
        run.shown += testing::readAll(terminal, std::chrono::milliseconds(50));
        run.status = testing::waitChild(program.pid, std::chrono::milliseconds(0));
    }
    run.shown += testing::readAll(terminal, std::chrono::milliseconds(200));
    close(terminal);
    if (program.pid > 0 && !run.status) testing::killChild(program.pid);
    return run;
}

// With standard error on a terminal the progress shows there, on one line
// rewritten in place and blanked at the end; the results are unchanged.
TEST(Analyse, ProgressOnlyOnATerminal) {
    testing::TempDir dir;
    writeWorkedFile("WORKED.LPD");
    const TerminalRun run = runOnTerminal({"WORKED.LPD"});
    ASSERT_EQ(run.status, 0);
    const std::string& shown = run.shown;
    EXPECT_TRUE(shown.starts_with("\rAnalysing in nec2c: 0 of 41 frequencies done, estimating time left")) << shown;
    EXPECT_NE(shown.find("\rAnalysing in nec2c:"), shown.rfind("\rAnalysing in nec2c:"));
    // Done against known, and the time left once some are done; while
    // the refinement adds midpoints it says so.
    EXPECT_TRUE(std::regex_search(shown, std::regex("\r" "Analysing in nec2c: [1-9][0-9]* of [0-9]+ frequencies "
                                                    "done( \\(refining\\))?, [0-9]+ s left")))
        << shown;
    EXPECT_NE(shown.find(" frequencies done (refining), "), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\n'), std::string::npos);
    // The last thing written blanks the line.
    const size_t last = shown.rfind('\r', shown.size() - 2);
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(shown.substr(last), "\r" + std::string(shown.size() - last - 2, ' ') + "\r");
    const std::string csv = readFile("out.txt");
    EXPECT_TRUE(csv.starts_with("MHz,R ohms,X ohms,")) << csv;
}

// SIGTERM or SIGINT while every engine runs (stand-ins that say where they
// run and wait): each engine is stopped and collected and their folder
// removed before the program ends by that signal; no result is written.
TEST(Analyse, SignalDuringTheSweepStopsEveryEngineAndWritesNothing) {
    // The program gets each signal with its usual action, whatever this
    // test was started to ignore.
    struct sigaction usual {}, wasTerm {}, wasInt {};
    usual.sa_handler = SIG_DFL;
    sigaction(SIGTERM, &usual, &wasTerm);
    sigaction(SIGINT, &usual, &wasInt);
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        testing::TempDir dir;
        writeWorkedFile("WORKED.LPD");
        const fs::path tmp = testing::freshTmpdir(dir);
        const fs::path pidFile = dir.path() / "engine.pid";
        const fs::path engine = testing::fakeEngine(dir, testing::recordPidAndWait(pidFile));
        const testing::Child program =
            testing::spawnChild({TORVA_ANALYSE_EXE, "--jobs", "2", "--csv", "R.CSV", "--s1p", "R.S1P", "WORKED.LPD"},
                                {"TMPDIR=" + tmp.string(), "PATH=" + engine.string() + ":" + std::getenv("PATH")});
        ASSERT_GT(program.pid, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (testing::pidsIn(pidFile).size() < 2 && std::chrono::steady_clock::now() < deadline) usleep(10000);
        EXPECT_EQ(testing::pidsIn(pidFile).size(), 2u);

        kill(program.pid, signal);
        const std::optional<int> status = testing::waitChild(program.pid, std::chrono::seconds(10));
        if (!status) testing::killChild(program.pid);
        EXPECT_EQ(status, 128 + signal);
        // The engines were the program's own children: collected by it
        // before it ended.
        for (pid_t pid : testing::pidsIn(pidFile)) {
            EXPECT_TRUE(testing::gone(pid)) << pid;
            if (!testing::gone(pid)) kill(pid, SIGKILL);  // a survivor goes with the test
        }
        EXPECT_TRUE(testing::isEmptyFolder(tmp));
        EXPECT_FALSE(fs::exists("R.CSV"));
        EXPECT_FALSE(fs::exists("R.S1P"));
    }
    sigaction(SIGTERM, &wasTerm, nullptr);
    sigaction(SIGINT, &wasInt, nullptr);
}


// --- The array optimised: torva-analyse --optimise ---

// The small design of the cheap optimisations: 20 to 22 MHz, a half-inch
// rear element, TAU 0.8, SIGMA 0.1, calculated for 73 ohms.
void writeSmallFile(const std::string& name) {
    const Design d = testing::calculatedForInput(testing::enteredDesign(20, 22, 0.8f, 0.1f, 0.5f), 73);
    std::ofstream(name, std::ios::binary) << parameterLine(d, true) << "\r\n";
}

// A row of the optimisation's table as text.
struct OptimisedRow {
    std::string label;  // "1", "2", ... or "now"
    float TAU = 0, SIGMA = 0, N = 0, boom_ft = 0, ZCHAR = 0;
    std::string balun;
    double worstSwr = 0;  // NaN for "none"
    double lowestGain = 0, meanGain = 0, lowestFrontToBack = 0;
    bool chosen = false;
};

// The optimisation's table: its heading's counts, its rows, and whether it
// says no design is within the limits. Every line must be one of these.
struct OptimisedTable {
    size_t tried = 0, solutions = 0;
    std::vector<OptimisedRow> rows;
    bool nearest = false;
};
OptimisedTable parseOptimisedTable(const std::string& err) {
    OptimisedTable t;
    std::istringstream lines(err);
    std::string line;
    std::smatch m;
    std::getline(lines, line);
    EXPECT_TRUE(std::regex_match(line, m, std::regex(R"(Optimised in nec2c: (\d+) designs tried, (\d+) engine solutions)")))
        << err;
    if (m.empty()) return t;
    t.tried = std::stoul(m[1]);
    t.solutions = std::stoul(m[2]);
    std::getline(lines, line);
    EXPECT_EQ(line, "  Design    TAU  SIGMA  Elements  Boom ft  Feeder ohms  Balun  Worst SWR  Lowest gain dBi  "
                    "Mean gain dBi  Lowest F/B dB");
    const std::regex row(R"( +(\d+|now) +(\d\.\d{3}) +(\d\.\d{3}) +(\d+) +(\d+\.\d) +(\d+) +(1:1|2:1|4:1) +(\d+\.\d\d|none))"
                         R"( +(-?\d+\.\d\d) +(-?\d+\.\d\d) +(-?\d+\.\d)( +<- chosen)?)");
    while (std::getline(lines, line)) {
        if (line == "No design is within the limits: the nearest is chosen.") {
            t.nearest = true;
            continue;
        }
        EXPECT_TRUE(std::regex_match(line, m, row)) << line;
        if (m.empty()) continue;
        OptimisedRow r;
        r.label = m[1];
        r.TAU = std::stof(m[2]);
        r.SIGMA = std::stof(m[3]);
        r.N = std::stof(m[4]);
        r.boom_ft = std::stof(m[5]);
        r.ZCHAR = std::stof(m[6]);
        r.balun = m[7];
        r.worstSwr = m[8] == "none" ? NAN : std::stod(m[8]);
        r.lowestGain = std::stod(m[9]);
        r.meanGain = std::stod(m[10]);
        r.lowestFrontToBack = std::stod(m[11]);
        r.chosen = m[12].matched;
        t.rows.push_back(r);
    }
    return t;
}

// The rows in order: the best few numbered from 1, the first chosen and no
// other, then the design as recalled.
void expectRowsInOrder(const OptimisedTable& t) {
    ASSERT_GE(t.rows.size(), 2u);
    EXPECT_LE(t.rows.size(), kBestShown + 1);
    for (size_t i = 0; i + 1 < t.rows.size(); ++i) {
        EXPECT_EQ(t.rows[i].label, std::to_string(i + 1));
        EXPECT_EQ(t.rows[i].chosen, i == 0);
    }
    EXPECT_EQ(t.rows.back().label, "now");
    EXPECT_FALSE(t.rows.back().chosen);
}

// The parameter file written with --out holds the chosen row's design
// (the row's figures rounded as shown).
void expectOutFileIsTheChosen(const std::string& outFile, const OptimisedRow& chosen) {
    Design recalled;
    std::string reason;
    ASSERT_TRUE(recallDesignFile(recalled, outFile, reason)) << reason;
    EXPECT_LE(std::abs(recalled.TAU - chosen.TAU), 0.0005f);
    EXPECT_LE(std::abs(recalled.SIGMA - chosen.SIGMA), 0.0005f);
    EXPECT_EQ(recalled.N, chosen.N);
    EXPECT_LE(std::abs(recalled.BL / 12 - chosen.boom_ft), 0.05f);
    EXPECT_EQ(recalled.ZCHAR, chosen.ZCHAR);
}

// Faults of the optimisation's options are usage faults (status 2, one
// line); a boom no design fits, an element count no design keeps to and a
// file without a feeder are refused in one line with status 1. None starts
// an engine or writes a file.
TEST(AnalyseOptimise, RefusalsStartNoEngineAndWriteNothing) {
    testing::TempDir dir;
    writeWorkedFile("W.LPD");
    std::ofstream("SHORT.LPA") << parameterLine(testing::workedDesign(), false) << "\r\n";
    const fs::path runs = dir.path() / "runs.txt";
    const fs::path engine = testing::fakeEngine(dir, testing::countRun(runs) + "exit 1\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;  // standard error, exactly
    };
    const Case cases[] = {
        {{"--optimise", "--boom", "22.8", "W.LPD"}, 2, "torva-analyse: --boom '22.8' needs its unit: 22.8m, 22.8ft or 22.8in\n"},
        {{"--optimise", "--boom", "22.8yd", "W.LPD"}, 2,
         "torva-analyse: --boom '22.8yd' is not a length above 0 with its unit (m, ft or in)\n"},
        {{"--optimise", "--boom", "-3m", "W.LPD"}, 2,
         "torva-analyse: --boom '-3m' is not a length above 0 with its unit (m, ft or in)\n"},
        {{"--optimise", "--boom", "1e39ft", "W.LPD"}, 2, "torva-analyse: --boom '1e39ft' is too large a number\n"},
        {{"--optimise", "--elements", "3", "W.LPD"}, 2,
         "torva-analyse: --elements '3' is not a whole number of elements from 4 to 65\n"},
        {{"--optimise", "--elements", "66", "W.LPD"}, 2,
         "torva-analyse: --elements '66' is not a whole number of elements from 4 to 65\n"},
        {{"--optimise", "--elements", "7.5", "W.LPD"}, 2,
         "torva-analyse: --elements '7.5' is not a whole number of elements from 4 to 65\n"},
        {{"--optimise", "--swr", "0.9", "W.LPD"}, 2, "torva-analyse: --swr '0.9' is not an SWR of 1 or more\n"},
        {{"--optimise", "--swr", "nan", "W.LPD"}, 2, "torva-analyse: --swr 'nan' is not an SWR of 1 or more\n"},
        {{"--optimise", "--fb", "inf", "W.LPD"}, 2, "torva-analyse: --fb 'inf' is not a front-to-back ratio in dB\n"},
        {{"--optimise", "W.LPD", "--fb"}, 2, "torva-analyse: --fb needs a front-to-back ratio in dB\n"},
        {{"--optimise", "--out", "BEST.TXT", "W.LPD"}, 2,
         "torva-analyse: --out 'BEST.TXT' is not a parameter file (NAME.LPD or NAME.LPA)\n"},
        {{"--optimise", "--out", "R.LPD", "--csv", "R.LPD", "W.LPD"}, 2, "torva-analyse: --out and --csv both name 'R.LPD'\n"},
        {{"--boom", "22.8m", "W.LPD"}, 2, "torva-analyse: --boom goes only with --optimise\n"},
        {{"--out", "BEST.lpd", "--swr", "2", "W.LPD"}, 2, "torva-analyse: --out goes only with --optimise\n"},
        {{"--optimise", "--tune", "W.LPD"}, 2,
         "torva-analyse: --optimise and --tune do not go together: the optimisation chooses the feeder itself\n"},
        // The boom said again in the unit it was given in.
        {{"--optimise", "--boom", "2in", "W.LPD"}, 1,
         "torva-analyse: No design of this band fits on a boom of 2 in: try a longer one.\n"},
        {{"--optimise", "--boom=0.05M", "W.LPD"}, 1,
         "torva-analyse: No design of this band fits on a boom of 0.05 m: try a longer one.\n"},
        {{"--optimise", "--elements", "4", "W.LPD"}, 1,
         "torva-analyse: no design of this band with at most 4 elements fits on the boom: allow more with --elements\n"},
        {{"--optimise", "SHORT.LPA"}, 1,
         "torva-analyse: SHORT.LPA: no feeder impedance above 72 ohms (ZCHAR = 0): give the wanted input impedance "
         "with --zin OHMS\n"},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const std::string& a : c.args) what += a + " ";
        std::vector<std::string> args = c.args;
        // The chosen design asked for as a file wherever that is no part of the fault.
        if (args.front() == "--optimise" && std::find(args.begin(), args.end(), "--out") == args.end())
            args.insert(args.begin() + 1, {"--out", "BEST.LPD"});
        args.insert(args.begin(), {"--s1p", "R.S1P"});
        const Result r = runAnalyse(args, {"PATH=" + engine.string() + ":" + std::getenv("PATH")});
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_EQ(r.err, c.err) << what;
    }
    EXPECT_FALSE(fs::exists(runs));
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"SHORT.LPA", "W.LPD", "fake-engine"}));
}

// An SWR limit no design can meet: the search ends with the design nearest
// to the limits and says so; the rows keep to the element count allowed,
// the design as recalled is the last row, and the file written with --out
// is the chosen design.
TEST(AnalyseOptimise, ImpossibleLimitEndsWithTheNearestDesign) {
    testing::TempDir dir;
    writeSmallFile("SMALL.LPD");
    const Result r = runAnalyse({"--optimise", "--elements", "6", "--swr", "1.0", "--out", "BEST.lpd", "--csv",
                                 "BEST.CSV", "--table", "DESIGNS.CSV", "--nec", "BEST.NEC", "SMALL.LPD"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The CSV goes to a file, so the table to standard output.
    EXPECT_EQ(r.err, "");
    const OptimisedTable t = parseOptimisedTable(r.out);
    EXPECT_TRUE(t.nearest) << r.err;
    expectRowsInOrder(t);
    EXPECT_GE(t.tried, t.rows.size() - 1);
    EXPECT_GT(t.solutions, t.tried);
    for (size_t i = 0; i + 1 < t.rows.size(); ++i) {
        EXPECT_LE(t.rows[i].N, 6) << i;
        EXPECT_GT(t.rows[i].worstSwr, 1.0) << i;
    }
    const Design small = testing::calculatedForInput(testing::enteredDesign(20, 22, 0.8f, 0.1f, 0.5f), 73);
    const OptimisedRow& now = t.rows.back();
    EXPECT_EQ(now.TAU, 0.8f);
    EXPECT_EQ(now.SIGMA, 0.1f);
    EXPECT_EQ(now.N, small.N);
    EXPECT_EQ(now.ZCHAR, small.ZCHAR);
    expectOutFileIsTheChosen("BEST.lpd", t.rows.front());
    // The deck is the chosen design's: its elements, its feeder, and a
    // frequency card for each row of the table.
    const std::string deck = readFile("BEST.NEC");
    const auto cards = [&deck](const std::string& name) {
        size_t count = 0;
        for (size_t at = deck.find("\n" + name); at != std::string::npos; at = deck.find("\n" + name, at + 1)) ++count;
        return count;
    };
    EXPECT_EQ(cards("GW "), size_t(t.rows.front().N));
    EXPECT_EQ(cards("TL "), size_t(t.rows.front().N) - 1);
    // The TL card's impedance (crossed: negative) is the chosen feeder's, as
    // the table shows it, to the ohm.
    std::smatch tl;
    ASSERT_TRUE(std::regex_search(deck, tl, std::regex(R"(\nTL +1 +\d+ +2 +\d+ +(-[0-9.]+) )"))) << deck;
    EXPECT_LE(std::abs(-std::stof(tl[1]) - t.rows.front().ZCHAR), 0.5f) << tl[0];
    const std::string table = readFile("BEST.CSV");
    EXPECT_EQ(cards("FR "), size_t(std::count(table.begin(), table.end(), '\n') - 1));
    EXPECT_EQ(filesIn(dir.path()),
              (std::vector<std::string>{"BEST.CSV", "BEST.NEC", "BEST.lpd", "DESIGNS.CSV", "SMALL.LPD"}));

    // The same designs as CSV, row for row: rank 1 up, 0 for the design as
    // recalled; the boom in metres; none within the limits; the first chosen.
    std::istringstream csvRows(readFile("DESIGNS.CSV"));
    std::string line;
    ASSERT_TRUE(std::getline(csvRows, line));
    EXPECT_EQ(line, "Rank,TAU,SIGMA,Elements,Boom m,Feeder ohms,Zin ohms,Balun ratio,Worst SWR,Lowest gain dBi,"
                    "Mean gain dBi,Lowest F/B dB,Within limits,Chosen\r");
    for (size_t i = 0; i < t.rows.size(); ++i) {
        ASSERT_TRUE(std::getline(csvRows, line));
        std::vector<std::string> f;
        std::istringstream cells(line.substr(0, line.size() - 1));
        for (std::string cell; std::getline(cells, cell, ',');) f.push_back(cell);
        ASSERT_EQ(f.size(), 14u) << line;
        const OptimisedRow& row = t.rows[i];
        EXPECT_EQ(f[0], row.label == "now" ? "0" : row.label) << line;
        EXPECT_NEAR(std::stod(f[1]), row.TAU, 0.0005) << line;
        EXPECT_NEAR(std::stod(f[2]), row.SIGMA, 0.0005) << line;
        EXPECT_EQ(std::stof(f[3]), row.N) << line;
        EXPECT_NEAR(std::stod(f[4]), row.boom_ft * 12 / 39.37, 0.02) << line;
        EXPECT_NEAR(std::stod(f[5]), row.ZCHAR, 0.5) << line;
        EXPECT_EQ(f[7], row.balun.substr(0, 1)) << line;
        EXPECT_NEAR(std::stod(f[9]), row.lowestGain, 0.0051) << line;
        EXPECT_NEAR(std::stod(f[11]), row.lowestFrontToBack, 0.051) << line;
        EXPECT_EQ(f[12], "0") << line;
        EXPECT_EQ(f[13], i == 0 ? "1" : "0") << line;
    }
    EXPECT_FALSE(std::getline(csvRows, line)) << line;

    // A parameter file that cannot be written (a device like /dev/full
    // takes no bytes): one line, saying which of the files asked for were
    // written whole, and nothing half written.
    // The boom limit given in inches (the design's own, the default): the
    // table gives the booms in inches too.
    ASSERT_TRUE(makeDeviceNode("FULL.LPA", S_IFCHR, "/dev/full"));
    const Result full = runAnalyse({"--optimise", "--elements", "6", "--swr", "1.0", "--out", "FULL.LPA", "--csv",
                                    "R.CSV", "--s1p", "R.S1P", "--boom=" + formatShortest(small.BL) + "in", "SMALL.LPD"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "torva-analyse: cannot write FULL.LPA: No space left on device (R.CSV and R.S1P were written)\n");
    // The CSV went to a file, so the table to standard output.
    EXPECT_NE(full.out.find("\n  Design    TAU  SIGMA  Elements  Boom in  Feeder ohms"), std::string::npos) << full.out;
    EXPECT_NE(full.out.find(cat("\n     now ", pat("##.###", small.TAU), " ", pat("##.###", small.SIGMA), "      ",
                                pat("####", small.N), " ", pat("######.#", small.BL), " ")),
              std::string::npos)
        << full.out;
    EXPECT_TRUE(isCharacterDevice("FULL.LPA"));
    EXPECT_EQ(filesIn(dir.path()),
              (std::vector<std::string>{"BEST.CSV", "BEST.NEC", "BEST.lpd", "DESIGNS.CSV", "FULL.LPA", "R.CSV", "R.S1P",
                                        "SMALL.LPD"}));
}

// The worked design optimised with the default limits: the table, the
// chosen design's results and its parameter file, which recalls and
// calculates to the chosen row's design.
TEST(AnalyseOptimise, WorkedDesignWithTheDefaultLimits) {
    testing::TempDir dir;
    writeWorkedFile("WORKED.LPD");
    const Result r = runAnalyse({"--optimise", "--out", "BEST.LPD", "--csv", "BEST.CSV", "WORKED.LPD"}, {},
                                std::chrono::seconds(900));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const OptimisedTable t = parseOptimisedTable(r.out);
    expectRowsInOrder(t);
    const OptimisedRow& chosen = t.rows.front();
    // The line saying no design is within the limits, exactly when the
    // chosen one is not.
    EXPECT_EQ(t.nearest, !(chosen.worstSwr <= kDefaultWorstSwr && chosen.lowestFrontToBack >= kDefaultLowestFrontToBack))
        << r.err;
    const Design worked = testing::calculatedForInput(testing::workedDesign(), 73);
    const OptimisedRow& now = t.rows.back();
    EXPECT_EQ(now.N, worked.N);
    EXPECT_EQ(now.ZCHAR, worked.ZCHAR);
    EXPECT_LE(std::abs(now.boom_ft - worked.BL / 12), 0.05f);
    for (const OptimisedRow& row : t.rows) {
        EXPECT_LE(row.N, kDefaultMostElements) << row.label;
        // On the design's own boom (shown to a tenth of a foot).
        EXPECT_LE(row.boom_ft, now.boom_ft) << row.label;
    }
    const std::string csv = readFile("BEST.CSV");
    ASSERT_TRUE(csv.starts_with("MHz,R ohms,X ohms,")) << csv;
    expectOutFileIsTheChosen("BEST.LPD", chosen);
    // The file recalled and calculated with its feeder gives the results
    // written for the chosen design: the same Zin and balun, and at the
    // frequencies both analysed the same impedance and gain (the file keeps
    // seven digits of each value, so the last digits may differ).
    const Result again = runAnalyse({"BEST.LPD"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err, "");
    const auto rows = [](const std::string& text) {
        std::map<std::string, std::vector<double>> out;  // by frequency: R, X, gain
        std::istringstream lines(text);
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            std::vector<std::string> fields;
            std::istringstream cells(line);
            for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
            if (fields.size() >= 6) out[fields[0]] = {std::stod(fields[1]), std::stod(fields[2]), std::stod(fields[5])};
        }
        return out;
    };
    EXPECT_EQ(again.out.substr(0, again.out.find('\n')), csv.substr(0, csv.find('\n')));
    const auto chosenRows = rows(csv), againRows = rows(again.out);
    size_t common = 0;
    for (const auto& [mhz, figures] : chosenRows) {
        const auto other = againRows.find(mhz);
        if (other == againRows.end()) continue;
        ++common;
        EXPECT_LE(std::abs(figures[0] - other->second[0]), 0.1) << mhz;
        EXPECT_LE(std::abs(figures[1] - other->second[1]), 0.1) << mhz;
        EXPECT_LE(std::abs(figures[2] - other->second[2]), 0.02) << mhz;
    }
    EXPECT_GE(common, size_t(kSweepFrequencies));
}

// The optimisation's progress on a terminal of 80 columns: its steps and
// the best design so far, each line cut to fit the terminal so that it is
// rewritten in place, and blanked before the table appears.
TEST(AnalyseOptimise, ProgressFitsTheTerminal) {
    testing::TempDir dir;
    writeSmallFile("SMALL.LPD");
    const TerminalRun run = runOnTerminal({"--optimise", "--elements", "6", "SMALL.LPD"}, 80);
    ASSERT_EQ(run.status, 0) << run.shown;
    const std::string& shown = run.shown;
    EXPECT_TRUE(shown.starts_with("\r" "Optimising in nec2c: step 1 of 3, 0 tried, 0 %, estimating time left"))
        << shown;
    EXPECT_TRUE(std::regex_search(shown, std::regex(" tried, [1-9][0-9]* %, [0-9]+ (s|min) left"))) << shown;
    EXPECT_NE(shown.find("\r" "Optimising in nec2c: step 3 of 3,"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" tried, 100 %, 0 s left; best TAU 0."), std::string::npos) << shown;
    // The table starts on a blanked line, after the last progress.
    const size_t table = shown.find("Optimised in nec2c:");
    ASSERT_NE(table, std::string::npos) << shown;
    const size_t blank = shown.rfind('\r', table - 2);
    ASSERT_NE(blank, std::string::npos);
    EXPECT_EQ(shown.substr(blank, table - blank), "\r" + std::string(table - blank - 2, ' ') + "\r");
    // No progress line is wider than 79 columns.
    size_t widest = 0;
    for (size_t at = 0; at < table;) {
        const size_t next = std::min(shown.find('\r', at + 1), table);
        widest = std::max(widest, next - at - 1);
        at = next;
    }
    EXPECT_EQ(widest, 79u);
}

}  // namespace
}  // namespace torva

namespace torva {
namespace {

// Over ground: the options' usage faults, a height that puts an element on
// the ground refused before any engine starts, and the files of a sweep
// over average ground saying where and adding the take-off angle.
TEST(AnalyseOverGround, OptionsRefusalsAndFiles) {
    testing::TempDir dir;
    writeWorkedFile("W.LPD");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case faults[] = {
        {{"--ground", "average", "W.LPD"}, "torva-analyse: --ground needs the boom's height (--height 15m or 50ft)\n"},
        {{"--height", "15m", "W.LPD"}, "torva-analyse: --height and --vertical need --ground\n"},
        {{"--vertical", "W.LPD"}, "torva-analyse: --height and --vertical need --ground\n"},
        {{"--ground", "average", "--height", "15", "W.LPD"},
         "torva-analyse: --height '15' needs its unit: 15m, 15ft or 15in\n"},
        {{"--ground", "average", "--height", "-3ft", "W.LPD"},
         "torva-analyse: --height '-3ft' is not a height above 0 with its unit (m, ft or in)\n"},
        {{"--ground", "average", "--height", "15yd", "W.LPD"},
         "torva-analyse: --height '15yd' is not a height above 0 with its unit (m, ft or in)\n"},
        {{"--ground", "average", "--height", "1e39ft", "W.LPD"}, "torva-analyse: --height '1e39ft' is too large a number\n"},
        {{"--ground", "swamp", "--height", "15m", "W.LPD"},
         "torva-analyse: --ground 'swamp' is not perfect, a preset (very-good, good, average, poor, very-poor, sea, "
         "fresh) or EPSR,SIGMA\n"},
        {{"--ground", "13,-1", "--height", "15m", "W.LPD"},
         "torva-analyse: --ground '13,-1': the ground's constants must not be negative\n"},
        {{"--ground", "nan,0.005", "--height", "15m", "W.LPD"},
         "torva-analyse: --ground 'nan,0.005' is not perfect, a preset (very-good, good, average, poor, very-poor, "
         "sea, fresh) or EPSR,SIGMA\n"},
        {{"W.LPD", "--ground"}, "torva-analyse: --ground needs a ground\n"},
    };
    for (const Case& c : faults) {
        const Result r = runAnalyse(c.args);
        EXPECT_EQ(r.status, 2) << c.args[1];
        EXPECT_EQ(r.err, c.err);
    }
    // A ground no ground is, and a height past 1000 wavelengths at F1:
    // refused before any engine starts.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } unfit[] = {
        {{"--ground", "1,0", "--height", "50ft", "W.LPD"},
         "torva-analyse: W.LPD: A ground of 1 and 0 S/m is no ground: that is free space.\n"},
        {{"--ground", "0,0", "--height", "50ft", "W.LPD"},
         "torva-analyse: W.LPD: The relative dielectric constant of a ground is from 1 to 100 (sea water 81).\n"},
        {{"--ground", "average", "--height", "1e30ft", "W.LPD"},
         "torva-analyse: W.LPD: The boom is too high: it must be below 1000 wavelengths at F1, 70254.92 ft.\n"},
        // The height and its limit said in the unit the height was given in.
        {{"--ground", "perfect", "--height=3M", "--vertical", "W.LPD"},
         "torva-analyse: W.LPD: At 3 m an element touches the ground: the boom must be above 5.47 m.\n"},
        {{"--ground", "perfect", "--height", "120in", "--vertical", "W.LPD"},
         "torva-analyse: W.LPD: At 120 in an element touches the ground: the boom must be above 215.08 in.\n"},
        {{"--ground", "average", "--height", "1e30m", "W.LPD"},
         "torva-analyse: W.LPD: The boom is too high: it must be below 1000 wavelengths at F1, 21413.74 m.\n"},
    };
    for (const auto& c : unfit) {
        const fs::path tmp = testing::freshTmpdir(dir);
        const Result r = runAnalyse(c.args, {"TMPDIR=" + tmp.string()});
        EXPECT_EQ(r.status, 1) << c.args[1];
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(testing::isEmptyFolder(tmp));
    }
    // Vertical elements at 10 ft: the rear element reaches into the ground.
    const fs::path tmp = testing::freshTmpdir(dir);
    const Result low = runAnalyse({"--ground", "perfect", "--height", "10ft", "--vertical", "--csv", "R.CSV", "W.LPD"},
                                  {"TMPDIR=" + tmp.string()});
    EXPECT_EQ(low.status, 1);
    EXPECT_EQ(low.err,
              "torva-analyse: W.LPD: At 10 ft an element touches the ground: the boom must be above 17.93 ft.\n");
    EXPECT_FALSE(fs::exists("R.CSV"));
    EXPECT_TRUE(testing::isEmptyFolder(tmp));

    const Result r = runAnalyse({"--ground", "average", "--height", "50ft", "--csv", "R.CSV", "--s1p", "R.S1P", "W.LPD"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string csv = readFile("R.CSV");
    std::istringstream rows(csv);
    std::string line;
    std::getline(rows, line);
    EXPECT_TRUE(line.starts_with("MHz,") && line.ends_with(",Take-off angle degrees,In band\r")) << line;
    size_t count = 0;
    while (std::getline(rows, line)) {
        // The place on every row: average ground, 50 ft, then the take-off
        // angle and the in-band mark.
        const size_t ground = line.find(",13,0.005,0,15.240,");
        ASSERT_NE(ground, std::string::npos) << line;
        const double takeOff = std::stod(line.substr(ground + 19));
        EXPECT_GE(takeOff, 1) << line;  // the worked design at 50 ft: low angles, never the horizon
        EXPECT_LE(takeOff, 40) << line;
        ++count;
    }
    EXPECT_GE(count, size_t(kSweepFrequencies));
    EXPECT_NE(readFile("R.S1P").find("NEC-2 (nec2c) over average ground (13, 0.005 S/m) at 50 ft\r\n"),
              std::string::npos);

    // The feeder tuned over the same ground: the table's figures are those
    // at the take-off angle, and the files are those of the chosen feeder
    // over that ground. The optimiser stays in free space.
    const Result tuned = runAnalyse({"--tune", "--ground", "perfect", "--height", "10m", "--csv", "T.CSV", "W.LPD"});
    ASSERT_EQ(tuned.status, 0) << tuned.err;
    EXPECT_EQ(tuned.err, "");
    EXPECT_NE(tuned.out.find("  <- chosen"), std::string::npos) << tuned.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(tuned.out, m, std::regex(R"(\n +(\d+) +\d+ +\d:\d +\d+\.\d\d +(-?\d+\.\d\d) +-?\d+\.\d  <- chosen)")))
        << tuned.out;
    // Over perfect ground the gain at the take-off angle is some 5 to 6 dB
    // above free space's (the worked design's lowest there is about 6).
    EXPECT_GT(std::stod(m[2]), 9.0) << tuned.out;
    writeWorkedFile("C.LPD", std::stof(m[1]));
    const Result chosen = runAnalyse({"--ground", "perfect", "--height", "10m", "C.LPD"});
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(readFile("T.CSV"), chosen.out);
}

// --optimise over ground: the designs are measured where the array hangs,
// by their gain at the take-off angle (over average ground some 4 to 6 dB
// above free space's), screened over the reflection-coefficient ground and
// refined over Sommerfeld-Norton; the chosen design's CSV is analysed over
// that ground, and its lowest gain there is the table's chosen row's.
TEST(AnalyseOptimise, OverGroundMeasuresWhereTheArrayHangs) {
    testing::TempDir dir;
    writeWorkedFile("W.LPD");
    const Result r = runAnalyse({"--optimise", "--elements", "6", "--boom", "12ft", "--ground", "average", "--height",
                                 "10m", "--bands", "14-14.35,21-21.45", "--csv", "O.CSV", "W.LPD"});
    ASSERT_EQ(r.status, 0) << r.err;
    const OptimisedTable table = parseOptimisedTable(r.out);
    ASSERT_FALSE(table.rows.empty()) << r.out;
    ASSERT_TRUE(table.rows[0].chosen) << r.out;
    const double lowest = table.rows[0].lowestGain;
    EXPECT_GT(lowest, 8.0) << r.out;
    double inBandLowest = 1e9;
    for (const std::vector<std::string>& cells : csvCells(readFile("O.CSV"))) {
        ASSERT_EQ(cells.size(), 16u);
        EXPECT_EQ(cells[10], "13");
        EXPECT_FALSE(cells[14].empty());  // the take-off angle
        if (cells[15] == "1" && !cells[5].empty()) inBandLowest = std::min(inBandLowest, std::stod(cells[5]));
    }
    EXPECT_NEAR(inBandLowest, lowest, 0.3) << r.out;
}

// --- The worked design optimised for the five amateur bands on a 35.08-ft
// boom, checked in a model of its own ---

const std::vector<std::pair<double, double>> kAmateurBands = {
    {14, 14.35}, {18.068, 18.168}, {21, 21.45}, {24.89, 24.99}, {28, 29.7}};

// The model's segments: about 12 a half wavelength at 30 MHz, in inches.
constexpr double kOwnSegment_in = 299.792458 / 30 / 2 / 12 / 0.0254;

// A band's frequencies in the model: its edges and even steps of at most
// 0.025 MHz between them.
std::pair<double, int> bandSteps(double low, double high) {
    const int count = int(std::ceil((high - low) / 0.025 - 1e-9)) + 1;
    return {(high - low) / (count - 1), count};
}

// The design a parameter file written by --out holds, calculated with its
// feeder.
Design keptDesign(const std::string& file) {
    Design d;
    std::string reason;
    EXPECT_TRUE(recallDesignFile(d, file, reason)) << reason;
    return calculateArray(d, FeederRule::keep()).design;
}

float balunReferenceNamed(const std::string& name) {
    for (const Balun b : kBaluns)
        if (balunName(b) == name) return balunReference(b);
    ADD_FAILURE() << name;
    return 50;
}

// The optimiser for the bands in free space and over average ground at
// 10 m. Free space: the kept design in the model of its own over the five
// bands (every 0.025 MHz and the edges, the feeder as transmission-line
// cards) has at least 7.10 dBi, SWR at most 1.5 against its balun's
// reference and front-to-back at least 15 dB. Over ground: the design kept
// there has, by the model of its own over that ground, a lowest gain at the
// take-off angle at least that of the free-space choice hung at the same
// place (to the 0.01 dB the engine prints), and the kept design's table
// agrees with the model within 0.3 dB, 0.1 of SWR and 1 degree of take-off
// angle at each band's centre.
TEST(AnalyseOptimise, AmateurBandsKeptDesignsHoldInAModelOfTheirOwn) {
    testing::TempDir dir;
    writeWorkedFile("W.LPD");
    const std::vector<std::string> common = {"--optimise", "--boom", "35.08ft", "--bands", "amateur"};
    auto optimise = [&](std::vector<std::string> more) {
        std::vector<std::string> args = common;
        args.insert(args.end(), more.begin(), more.end());
        const Result r = runAnalyse(args, {}, std::chrono::seconds(1500));
        EXPECT_EQ(r.status, 0) << r.err;
        const OptimisedTable t = parseOptimisedTable(r.out);
        EXPECT_FALSE(t.nearest) << r.out;
        return t;
    };

    const OptimisedTable free = optimise({"--out", "F.LPD", "--csv", "F.CSV", "W.LPD"});
    ASSERT_FALSE(free.rows.empty());
    const Design freeKept = keptDesign("F.LPD");
    const double reference = balunReferenceNamed(free.rows.front().balun);
    double worstSwr = 1, lowestGain = INFINITY, lowestFrontToBack = INFINITY;
    size_t frequencies = 0;
    for (const auto& [low, high] : kAmateurBands) {
        const auto [step, count] = bandSteps(low, high);
        const testing::HandSweep s = testing::handSweep(freeKept, freeKept.ZCHAR, low, step, count, kOwnSegment_in);
        ASSERT_EQ(s.F.size(), size_t(count));
        ASSERT_EQ(s.R.size(), s.F.size());
        ASSERT_EQ(s.back.size(), s.F.size());
        for (size_t i = 0; i < s.F.size(); ++i) {
            worstSwr = std::max(worstSwr, standingWaveRatio(s.R[i], s.X[i], reference));
            lowestGain = std::min(lowestGain, s.forward[i]);
            lowestFrontToBack = std::min(lowestFrontToBack, s.forward[i] - s.back[i]);
        }
        frequencies += s.F.size();
    }
    std::cout << "free space, model of its own over " << frequencies << " frequencies: lowest gain " << lowestGain
              << " dBi, worst SWR " << worstSwr << " on " << reference << " ohms, lowest F/B " << lowestFrontToBack
              << " dB\n";
    EXPECT_GE(lowestGain, 7.10);
    EXPECT_LE(worstSwr, 1.5);
    EXPECT_GE(lowestFrontToBack, 15);

    const OptimisedTable over =
        optimise({"--ground", "average", "--height", "10m", "--out", "G.LPD", "--csv", "G.CSV", "W.LPD"});
    ASSERT_FALSE(over.rows.empty());
    const Design groundKept = keptDesign("G.LPD");
    const testing::HandGround place;  // average ground, 10 m, horizontal
    struct AtPlace {
        double lowestGain = INFINITY, worstSwr = 1;
        std::map<double, double> takeOff;  // at each band's centre
    };
    auto atPlace = [&](const Design& d, double z0) {
        AtPlace out;
        for (const auto& [low, high] : kAmateurBands) {
            const auto [step, count] = bandSteps(low, high);
            for (int i = 0; i < count; ++i) {
                const double f = i + 1 == count ? high : low + step * i;
                const testing::HandGroundPoint p = testing::handPointOverGround(d, d.ZCHAR, place, f, kOwnSegment_in);
                out.lowestGain = std::min(out.lowestGain, p.gain);
                out.worstSwr = std::max(out.worstSwr, standingWaveRatio(p.R, p.X, z0));
            }
            const double centre = (low + high) / 2;
            out.takeOff[centre] = testing::handPointOverGround(d, d.ZCHAR, place, centre, kOwnSegment_in).takeOff;
        }
        return out;
    };
    const AtPlace kept = atPlace(groundKept, balunReferenceNamed(over.rows.front().balun));
    const AtPlace freeThere = atPlace(freeKept, reference);
    std::cout << "over average ground at 10 m, model of its own: the design kept there " << kept.lowestGain
              << " dBi at take-off, the free-space choice " << freeThere.lowestGain << " dBi\n";
    EXPECT_GE(kept.lowestGain, freeThere.lowestGain - 0.01);

    // The kept design's table (the band picture's sweep over the ground)
    // against the model: the lowest gain and worst SWR in the bands, the
    // take-off angle at each centre.
    double tableGain = INFINITY, tableSwr = 1;
    std::map<double, double> tableTakeOff;
    for (const std::vector<std::string>& cells : csvCells(readFile("G.CSV"))) {
        ASSERT_EQ(cells.size(), 16u);
        if (cells[15] != "1" || cells[5].empty()) continue;
        const double f = std::stod(cells[0]);
        tableGain = std::min(tableGain, std::stod(cells[5]));
        tableSwr = std::max(tableSwr, std::stod(cells[7]));
        for (const auto& [centre, angle] : kept.takeOff)
            if (std::abs(f - centre) < 1e-4) tableTakeOff[centre] = std::stod(cells[14]);
    }
    EXPECT_NEAR(tableGain, kept.lowestGain, 0.3);
    EXPECT_NEAR(tableSwr, kept.worstSwr, 0.1);
    ASSERT_EQ(tableTakeOff.size(), kept.takeOff.size());
    for (const auto& [centre, angle] : kept.takeOff) EXPECT_NEAR(tableTakeOff[centre], angle, 1.0) << centre;
}

}  // namespace
}  // namespace torva

namespace torva {
namespace {

// Over average ground with the boom at 5 ft the engine gives a negative
// input power at a few frequencies near 14.9 MHz: standard error names
// them, the CSV keeps their rows with every value empty, the S1P leaves
// them out and says so, and every S11 it holds is that of a load that
// takes power.
TEST(AnalyseOverGround, FrequenciesTheEngineCouldNotSolveAreNamedAndLeftOut) {
    testing::TempDir dir;
    writeWorkedFile("W.LPD");
    const Result r = runAnalyse({"--ground", "average", "--height", "5ft", "--csv", "R.CSV", "--s1p", "R.S1P", "W.LPD"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.err, m, std::regex("torva-analyse: (\\d+) frequenc(y|ies) the engine could not "
                                                      "solve: ([0-9., ]+) MHz \\(left out of the S1P file, empty "
                                                      "in the CSV\\)\n")))
        << r.err;
    std::vector<std::string> named;
    std::istringstream list(m[3].str());
    for (std::string f; std::getline(list, f, ',');) named.push_back(f.substr(f.find_first_not_of(' ')));
    EXPECT_EQ(named.size(), size_t(std::stoi(m[1])));
    EXPECT_TRUE(std::any_of(named.begin(), named.end(), [](const std::string& f) {
        return std::stod(f) > 14.8 && std::stod(f) < 15;
    })) << r.err;

    const std::string csv = readFile("R.CSV");
    // Their rows: the engine's figures and the take-off angle empty, the
    // design's and the place's columns filled.
    for (const std::string& f : named) {
        const size_t row = csv.find("\r\n" + f + ",,,,,,,,");
        ASSERT_NE(row, std::string::npos) << f;
        const std::string line = csv.substr(row + 2, csv.find("\r\n", row + 2) - row - 2);
        EXPECT_TRUE(std::regex_match(line, std::regex("[0-9.]+,{8}[0-9.]+,[124]?,13,0.005,0,[0-9]+\\.[0-9]{3},,1")))
            << line;
    }
    const std::string s1p = readFile("R.S1P");
    EXPECT_NE(s1p.find("! Left out, " + r.err.substr(15, r.err.find(" (left") - 15) + "\r\n# MHZ S RI R 50\r\n"),
              std::string::npos)
        << s1p.substr(0, 600);
    std::istringstream lines(s1p.substr(s1p.find("# MHZ")));
    std::string line;
    std::getline(lines, line);
    size_t data = 0;
    for (double F, re, im; lines >> F >> re >> im; ++data) {
        EXPECT_LT(std::hypot(re, im), 1.0) << F;
        for (const std::string& f : named) EXPECT_NE(F, std::stod(f));
    }
    EXPECT_GE(data, size_t(kSweepFrequencies) - named.size());
}

// A foot above average ground the engine cannot solve the worked array at
// some frequency whatever its feeder: the tuning chooses none and says why,
// and nothing is written.
TEST(AnalyseOverGround, TuningWhereNoFeederSolvesTheBandChoosesNone) {
    testing::TempDir dir;
    writeWorkedFile("W.LPD");
    const Result r = runAnalyse({"--tune", "--ground", "average", "--height", "1ft", "--csv", "R.CSV", "W.LPD"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "torva-analyse: No feeder from 73 to 600 ohms gives a result at every frequency: with each, nec2c "
                     "could not solve the array at some frequency of the band.\n");
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"W.LPD"}));
}

}  // namespace
}  // namespace torva

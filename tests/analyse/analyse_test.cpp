// torva-analyse as a script runs it: its results against the band
// picture's saved files, its refusals, its files, its signals.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/band.h"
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
    ASSERT_TRUE(csv.starts_with("MHz,R ohms,X ohms,SWR against Zin (")) << csv;
    ASSERT_TRUE(touchstone.find("# MHZ S RI R 50\r\n") != std::string::npos) << touchstone;

    const Result toOutput = runAnalyse({"--s1p", "OUT.S1P", "WORKED.LPD"});
    EXPECT_EQ(toOutput.status, 0) << toOutput.err;
    EXPECT_EQ(toOutput.err, "");
    EXPECT_EQ(toOutput.out, csv);
    EXPECT_EQ(readFile("OUT.S1P"), touchstone);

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
    const Result csvFirst = runAnalyse({"--csv", "R.CSV", "--s1p", "missing/R.S1P", "WORKED.LPD"});
    EXPECT_EQ(csvFirst.status, 1);
    EXPECT_EQ(csvFirst.err, "torva-analyse: cannot write missing/R.S1P: No such file or directory (R.CSV was written)\n");
    EXPECT_EQ(readFile("R.CSV"), csv);
    EXPECT_EQ(filesIn(dir.path()), (std::vector<std::string>{"KEYS.CSV", "KEYS.S1P", "OLD.CSV", "OLD.S1P", "OUT.S1P",
                                                              "R.CSV", "R.S1P", "WORKED.LPD"}));
}

// The feeder tuned first: the candidates' table on standard error, one of
// them chosen, and the results those of the array with the chosen feeder,
// the same as a file holding that feeder gives without the tuning.
TEST(Analyse, TuneListsTheFeedersAndAnalysesTheChosenOne) {
    testing::TempDir dir;
    writeWorkedFile("WORKED.LPD");
    const Result tuned = runAnalyse({"--tune", "--csv", "TUNED.CSV", "WORKED.LPD"});
    ASSERT_EQ(tuned.status, 0) << tuned.err;
    EXPECT_EQ(tuned.out, "");
    std::istringstream lines(tuned.err);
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
    float chosen = 0;
    size_t chosenRows = 0;
    while (std::getline(lines, line)) {
        ASSERT_TRUE(std::regex_match(line, m, row)) << line;
        tried.push_back(std::stof(m[1]));
        if (m[4].matched) {
            chosen = tried.back();
            ++chosenRows;
        }
    }
    EXPECT_EQ(tried.size(), feeders);
    EXPECT_TRUE(std::is_sorted(tried.begin(), tried.end()));
    EXPECT_EQ(tried.front(), 50);
    EXPECT_EQ(tried.back(), 600);
    ASSERT_EQ(chosenRows, 1u);

    writeWorkedFile("CHOSEN.LPD", chosen);
    const Result plain = runAnalyse({"CHOSEN.LPD"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(readFile("TUNED.CSV"), plain.out);
}

// With standard error on a terminal the progress shows there, on one line
// rewritten in place and blanked at the end; the results are unchanged.
TEST(Analyse, ProgressOnlyOnATerminal) {
    testing::TempDir dir;
    writeWorkedFile("WORKED.LPD");
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const std::string command =
        "exec '" TORVA_ANALYSE_EXE "' WORKED.LPD >out.txt 2>'" + std::string(ptsname(terminal)) + "'";
    const testing::Child program = testing::spawnChild({"sh", "-c", command});
    ASSERT_GT(program.pid, 0);
    // Everything it wrote to the terminal, read until it ends.
    std::string shown;
    std::optional<int> status;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (!status && std::chrono::steady_clock::now() < deadline) {
        shown += testing::readAll(terminal, std::chrono::milliseconds(50));
        status = testing::waitChild(program.pid, std::chrono::milliseconds(0));
    }
    shown += testing::readAll(terminal, std::chrono::milliseconds(200));
    close(terminal);
    if (!status) testing::killChild(program.pid);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(shown.starts_with("\rAnalysing in nec2c: frequencies done")) << shown;
    EXPECT_NE(shown.find("\rAnalysing in nec2c: frequencies done"), shown.rfind("\rAnalysing in nec2c: frequencies done"));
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
         "torva-analyse: --height '15' is not a height above 0 with its unit (15m, 50ft)\n"},
        {{"--ground", "average", "--height", "-3ft", "W.LPD"},
         "torva-analyse: --height '-3ft' is not a height above 0 with its unit (15m, 50ft)\n"},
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
    EXPECT_TRUE(csv.starts_with("# TORVA band analysis, NEC-2 (nec2c) over average ground (13, 0.005 S/m) at 50 ft;"))
        << csv.substr(0, 200);
    std::istringstream rows(csv);
    std::string line;
    std::getline(rows, line);
    std::getline(rows, line);
    EXPECT_TRUE(line.ends_with(",Take-off angle degrees\r")) << line;
    size_t count = 0;
    while (std::getline(rows, line)) {
        const double takeOff = std::stod(line.substr(line.rfind(',') + 1));
        EXPECT_GE(takeOff, 1) << line;  // the worked design at 50 ft: low angles, never the horizon
        EXPECT_LE(takeOff, 40) << line;
        ++count;
    }
    EXPECT_GE(count, size_t(kSweepFrequencies));
    EXPECT_NE(readFile("R.S1P").find("NEC-2 (nec2c) over average ground (13, 0.005 S/m) at 50 ft\r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace torva

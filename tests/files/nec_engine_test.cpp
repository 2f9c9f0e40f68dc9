// The decks the NEC export writes, run through a real NEC-2 engine (nec2c):
// every deck must be accepted, and the input impedance the engine finds at
// the lowest frequency must be of the order the calculation predicted.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "files/screens.h"
#include "support/designs.h"
#include "support/scenario.h"

extern char** environ;

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / program;
        if (::access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate)) return candidate;
    }
    return std::nullopt;
}

// Runs the engine on one deck as a child process (no shell) and waits for
// it with a deadline. Returns its exit status, or -1 when it had to be
// stopped.
int runEngine(const fs::path& engine, const std::string& deck, const std::string& out, const std::string& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<std::string> args = {"nec2c", "-i", deck, "-o", out};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, engine.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

struct InputImpedance {
    int tag = 0;
    double R = 0;
    double X = 0;
};

// The first ANTENNA INPUT PARAMETERS table of the engine's output, which
// belongs to the first frequency of the sweep: tag, segment, voltage,
// current, then the impedance.
std::optional<InputImpedance> firstInputImpedance(const std::string& output) {
    const std::size_t title = output.find("ANTENNA INPUT PARAMETERS");
    if (title == std::string::npos) return std::nullopt;
    std::istringstream lines(output.substr(title));
    std::string line;
    for (int i = 0; i < 4; ++i) std::getline(lines, line);  // title and three heading lines
    std::istringstream fields(line);
    InputImpedance z;
    int segment = 0;
    double vr, vi, ir, ii;
    if (!(fields >> z.tag >> segment >> vr >> vi >> ir >> ii >> z.R >> z.X)) return std::nullopt;
    return z;
}

TEST(NecEngine, AcceptsEveryDeckAndAgreesOnTheInputImpedance) {
    const auto engine = findOnPath("nec2c");
    ASSERT_TRUE(engine) << "nec2c is not on PATH; install the nec2c package";

    struct Case {
        const char* what;
        Design design;
        std::string answers;  // after the file name, description and CE text
    };
    const Case cases[] = {
        {"free space, 73 ohm feeder, two frequencies", calculatedDesign(14, 30, 0.9f, 0.16f, 1, 11, 73),
         "nnn14\n2\n2\n"},
        {"termination, vertical, ground", workedCalculated(274), "y30\nyy40\n13\n0.005\n60\n14\n1\n1\n"},
        {"ground, negative angle from zenith", workedCalculated(274), "nny50\n13\n0.005\n-30\n14\n1\n1\n"},
        {"four elements", calculatedDesign(14, 30, 0.9f, 0.16f, 1, 4, 150), "nnn14\n1\n1\n"},
        {"thirty elements", calculatedDesign(14, 30, 0.93f, 0.17f, 1, 30, 200), "nnn14\n1\n1\n"},
        {"boom longer than 10000 inches", calculatedDesign(1.8f, 2, 0.95f, 0.18f, 2, 15, 200),
         "nnn1.8\n0.1\n1\n"},
        {"thin elements", calculatedDesign(14, 30, 0.92f, 0.16f, 0.004f, 14, 200), "nnn14\n1\n2\n"},
    };
    TempDir dir;
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string base = "deck" + std::to_string(++number);
        Design d = c.design;
        const auto run = runScreen(exportNec, d, base + "\nengine test\nTORVA tests\n" + c.answers + "\n");
        ASSERT_FALSE(run.exhausted);
        const int status = runEngine(*engine, base + ".NEC", base + ".out", base + ".log");
        ASSERT_EQ(status, 0) << readFile(base + ".log") << readFile(base + ".out").substr(0, 4000);
        const auto z = firstInputImpedance(readFile(base + ".out"));
        ASSERT_TRUE(z) << "no input impedance in the engine's output";
        EXPECT_EQ(z->tag, int(d.N));  // the source sits on the front element
        // The engine models far more than the feeder formula; the two agree
        // to within some tens of percent on these designs.
        EXPECT_LE(std::abs(z->R - double(d.Zin)), 0.4 * double(d.Zin)) << "R = " << z->R << ", Zin = " << d.Zin;
        EXPECT_LE(std::abs(z->X), 0.5 * double(d.Zin)) << "X = " << z->X << ", Zin = " << d.Zin;
    }
    // The thin elements' radii are written in exponent form, never as 0.000.
    EXPECT_NE(readFile("deck7.NEC").find("e-004\r\n"), std::string::npos);
    // The long boom's positions stand apart from the segment counts.
    EXPECT_NE(readFile("deck6.NEC").find("GW 12 17 10386.881"), std::string::npos);
}

// The export's answers that used to trap the user or give a deck the engine
// refuses, each typed from start-up through the headless runner: the
// dialogue ends (or asks again) with its line, and the deck runs.
TEST(NecEngine, DialoguesThatEndWithTheirLineGiveDecksTheEngineRuns) {
    const auto engine = findOnPath("nec2c");
    ASSERT_TRUE(engine) << "nec2c is not on PATH; install the nec2c package";

    // Parameters typed at D, then the calculation for a 50-ohm input.
    const std::string band9000 = "nnd9000\n10500\n.01\ny\n.9\n.16\n\nc\n\n50\nn\n";
    const std::string band14 = "nnd14\n30\n1\ny\n.9\n.16\n\nc\n\n50\nn\n";
    const std::string band1 = "nnd1\n2.5\n1\ny\n.9\n.16\n\nc\n\n50\nn\n";
    const std::string boom200000 = "nnd1\n2.5\n1\nn\nn\n10\n200000\n\nc\n\n\n50\nn\n";
    struct Case {
        const char* what;
        std::string design;   // keys from start-up to the main menu
        std::string base;     // the deck's file name
        std::string answers;  // after the file name, description and CE text
        int firstRow;
        std::vector<std::string> rows;  // the export's screen from firstRow on
        std::string card;               // a card the deck must hold
        bool terminated;                // whether the deck has the termination
    };
    const Case cases[] = {
        {"rear element of 0.64 inch: no distance fits", band9000, "SHORT", "ynn9000\n100\n3\n", 7,
         {"Add rear termination to antenna? (Y/N)",
          "Rear element too short for a termination (under 2 inches): none added.",
          "Change polarization to Vertical? (Y/N)", "Place antenna above ground? (Y/N)",
          "Enter Start Freq. (MHz) for NEC model:  9000"},
         "FR 0  3 0 0  9000 100", false},
        {"counts that are not whole or not from 1 to 9999999", band14, "COUNT",
         "nnn14\n0.5\n2.5\n0\n1e39\n1e7\n3\n", 13,
         {"Enter Number of Frequencies: 2.5",
          "The number of frequencies must be a whole number from 1 to 9999999.",
          "Enter Number of Frequencies: 0",
          "The number of frequencies must be a whole number from 1 to 9999999.",
          "Enter Number of Frequencies: 1e39",
          "The number of frequencies must be a whole number from 1 to 9999999.",
          "Enter Number of Frequencies: 1e7",
          "The number of frequencies must be a whole number from 1 to 9999999.",
          "Enter Number of Frequencies: 3", "", "PRESS ENTER TO CONTINUE:"},
         "FR 0  3 0 0  14 0.5", false},
        {"termination 1200 inches behind a 1 MHz rear element", band1, "WIDE", "y1200\nnn1\n0.5\n4\n", 7,
         {"Add rear termination to antenna? (Y/N)",
          "Enter distance between short and rear element (inches):1200",
          "Change polarization to Vertical? (Y/N)"},
         "GW 100 3 -1200 -150.552 0.000 -1200 150.552 0.000    0.500", true},
        {"positions beyond 100 000 inches on a 200 000-inch boom", boom200000, "LONG", "nnn1\n0.5\n4\n", 13,
         {"Enter Number of Frequencies: 4", "", "PRESS ENTER TO CONTINUE:"},
         "GW 5 21 117797.8828125  -1783.253 0.000  117797.8828125 1783.253 0.000    0.296", false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = run(c.design + "sn" + c.base + "\nmended dialogue\nTORVA tests\n" + c.answers);
        EXPECT_EQ(rows(r, c.firstRow, c.firstRow + int(c.rows.size()) - 1), c.rows);
        const std::string deck = readFile(c.base + ".NEC");
        EXPECT_NE(deck.find(c.card + "\r\n"), std::string::npos) << deck;
        EXPECT_EQ(deck.find('%'), std::string::npos) << deck;  // no overflow marker anywhere
        EXPECT_EQ(deck.find("GW 100 ") != std::string::npos, c.terminated);
        EXPECT_EQ(deck.find("TL 100 ") != std::string::npos, c.terminated);
        const int status = runEngine(*engine, c.base + ".NEC", c.base + ".out", c.base + ".log");
        EXPECT_EQ(status, 0) << readFile(c.base + ".log") << readFile(c.base + ".out").substr(0, 4000);
    }
}

}  // namespace
}  // namespace torva::testing

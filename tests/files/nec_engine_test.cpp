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

}  // namespace
}  // namespace torva::testing

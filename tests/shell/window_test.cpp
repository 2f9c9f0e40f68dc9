// The real window under Xvfb: what it shows must be what the headless runner
// draws for the same keys, and Q E must end it with status 0.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "support/process.h"
#include "support/scenario.h"

namespace torva {
namespace {

using namespace std::chrono_literals;
using testing::Child;
using testing::runCommand;

// A private X server on a display number of its own choosing.
class Xvfb {
public:
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0) return;
        fdArg_ = std::to_string(fds[1]);
        // -displayfd writes the chosen display number to the inherited pipe.
        std::vector<std::string> argv = {"Xvfb", "-displayfd", fdArg_, "-screen", "0", "640x480x24",
                                         "-nolisten", "tcp"};
        child_ = testing::spawnChild(argv);
        close(fds[1]);
        std::string number = testing::readAll(fds[0], 20s);
        close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
        if (number.empty()) return;
        // The server is ready when a client can open the display.
        for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;) {
            if (runCommand({"xdpyinfo", "-display", ":" + number}, {}, 10s).first == 0) {
                display_ = ":" + number;
                return;
            }
            std::this_thread::sleep_for(20ms);
        }
    }
    ~Xvfb() { testing::killChild(child_.pid); }
    const std::string& display() const { return display_; }

private:
    Child child_;
    std::string fdArg_;
    std::string display_;
};

std::string xdo(const std::string& display, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runCommand(argv, {"DISPLAY=" + display}, 10s).second;
}

TEST(Window, ShowsWhatTheHeadlessRunnerDrawsAndQuitsWithStatusZero) {
    testing::TempDir dir;
    Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";

    Child torva = testing::spawnChild({TORVA_WINDOW_EXE}, {"DISPLAY=" + x.display(), "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_GT(torva.pid, 0);

    std::string window;
    for (auto end = std::chrono::steady_clock::now() + 30s; window.empty() && std::chrono::steady_clock::now() < end;) {
        std::istringstream ids(xdo(x.display(), {"search", "--name", "^torva$"}));
        ids >> window;
        if (window.empty()) std::this_thread::sleep_for(50ms);
    }
    ASSERT_FALSE(window.empty()) << "no window titled torva appeared";
    xdo(x.display(), {"windowfocus", "--sync", window});
    xdo(x.display(), {"key", "n", "n"});

    // The headless picture after the same keys.
    auto [status, rows] = runCommand({"sh", "-c", std::string("printf nn | '") + TORVA_HEADLESS_EXE + "' --ppm headless.ppm"});
    ASSERT_EQ(status, 0);
    const std::string expected = testing::readFile("headless.ppm");
    ASSERT_EQ(expected.size(), 15u + 640 * 480 * 3);

    // Poll the window's picture until it shows the main menu.
    std::string shot;
    for (auto end = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < end;) {
        runCommand({"import", "-window", window, "-depth", "8", "window.ppm"}, {"DISPLAY=" + x.display()}, 20s);
        shot = testing::readFile("window.ppm");
        if (shot == expected) break;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(shot == expected) << "the window's picture differs from the headless picture";

    xdo(x.display(), {"key", "q", "e"});
    auto exitStatus = testing::waitChild(torva.pid, 30s);
    if (!exitStatus) testing::killChild(torva.pid);
    ASSERT_TRUE(exitStatus.has_value()) << "torva did not end after Q E";
    EXPECT_EQ(*exitStatus, 0);
}

TEST(Window, WithoutADisplaySaysSoInOneLine) {
    auto [status, out] = runCommand({"sh", "-c", std::string("unset DISPLAY WAYLAND_DISPLAY; '") + TORVA_WINDOW_EXE + "' 2>&1"});
    EXPECT_NE(status, 0);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("display"), std::string::npos) << out;
}

}  // namespace
}  // namespace torva

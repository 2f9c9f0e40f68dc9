// The real window under Xvfb: what it shows must be what the headless runner
// draws for the same keys, Q E must end it with status 0, and the window's
// own parts (close button, screenshot, clipboard) work as a desktop user
// meets them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "support/pictures.h"
#include "support/process.h"
#include "support/xvfb.h"
#include "support/scenario.h"

// Xlib last: its macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace torva {
namespace {

using namespace std::chrono_literals;
using testing::Child;
using testing::runCommand;
using testing::pollUntil;
using testing::Xvfb;

std::string xdo(const std::string& display, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runCommand(argv, {"DISPLAY=" + display}, 10s).second;
}

// The headless runner on the same keys: its picture (binary PPM) and rows.
struct Headless {
    std::string ppm;
    std::string rows;
};
Headless headless(const std::string& keys) {
    std::ofstream("keys.txt", std::ios::binary) << keys;
    auto [status, rows] = runCommand({TORVA_HEADLESS_EXE, "--ppm", "headless.ppm"}, {}, 60s, "keys.txt");
    EXPECT_EQ(status, 0);
    return {testing::readFile("headless.ppm"), rows};
}

// What a window manager does when the window's close button is clicked: it
// sends WM_DELETE_WINDOW to a window that offers that protocol (and kills
// the client of one that does not). Bare Xvfb has no window manager, so
// the test plays its part: xdotool can only destroy or kill a window, and
// wmctrl needs a window manager to pass its request on.
bool clickCloseButton(const std::string& display, const std::string& window) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return false;
    const Window w = std::stoul(window);
    const Atom protocols = XInternAtom(x, "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(x, "WM_DELETE_WINDOW", False);
    Atom* offered = nullptr;
    int count = 0;
    bool deletable = false;
    if (XGetWMProtocols(x, w, &offered, &count)) {
        for (int i = 0; i < count; ++i) deletable = deletable || offered[i] == deleteWindow;
        XFree(offered);
    }
    if (deletable) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(deleteWindow);
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, w, False, NoEventMask, &e);
        XSync(x, False);
    }
    XCloseDisplay(x);
    return deletable;
}

// torva in its window on a private X server, in the test's working folder.
class WindowRun {
public:
    WindowRun() {
        if (x_.display().empty()) return;
        torva_ = testing::spawnChild({TORVA_WINDOW_EXE}, {"DISPLAY=" + x_.display(), "ASAN_OPTIONS=detect_leaks=0"});
        if (torva_.pid <= 0) return;
        pollUntil([&] {
            std::istringstream(xdo({"search", "--name", "^torva$"})) >> window_;
            return !window_.empty();
        });
        if (!window_.empty()) xdo({"windowfocus", "--sync", window_});
    }
    ~WindowRun() { testing::killChild(torva_.pid); }
    bool ready() const { return !window_.empty(); }
    const std::string& display() const { return x_.display(); }
    const std::string& window() const { return window_; }
    std::string xdo(const std::vector<std::string>& args) const { return torva::xdo(x_.display(), args); }
    void keys(const std::vector<std::string>& names) const {
        std::vector<std::string> args = {"key"};
        args.insert(args.end(), names.begin(), names.end());
        xdo(args);
    }
    // Polls the window's picture until it equals the PPM, or the deadline.
    bool shows(const std::string& ppm) const {
        return pollUntil([&] {
            runCommand({"import", "-window", window_, "-depth", "8", "window.ppm"}, {"DISPLAY=" + x_.display()}, 20s);
            return testing::readFile("window.ppm") == ppm;
        });
    }
    // Polls a command on the display until it prints `expected`; the last output.
    std::string output(const std::vector<std::string>& argv, const std::string& expected) const {
        std::string out;
        pollUntil([&] {
            out = runCommand(argv, {"DISPLAY=" + x_.display()}, 10s).second;
            return out == expected;
        }, 20s);
        return out;
    }
    // Polls until the program has ended; its exit status.
    std::optional<int> exitStatus() {
        auto status = testing::waitChild(torva_.pid, 30s);
        if (status) torva_.pid = -1;
        return status;
    }

private:
    Xvfb x_;
    Child torva_;
    std::string window_;
};

// Each test has torva in its window at the main menu, in a fresh folder.
class WindowAtMenu : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(torva.ready()) << "no window titled torva appeared";
        torva.keys({"n", "n"});
        ASSERT_TRUE(torva.shows(menu.ppm)) << "the window's picture differs from the headless picture";
    }
    testing::TempDir dir;
    WindowRun torva;
    Headless menu = headless("nn");
};

TEST_F(WindowAtMenu, ShowsWhatTheHeadlessRunnerDrawsAndQuitsWithStatusZero) {
    EXPECT_EQ(menu.ppm.size(), 15u + 640 * 480 * 3);
    torva.keys({"q", "e"});
    auto exitStatus = torva.exitStatus();
    ASSERT_TRUE(exitStatus.has_value()) << "torva did not end after Q E";
    EXPECT_EQ(*exitStatus, 0);
}

// The close button asks over the screen; N puts it back, Y ends with 0.
TEST_F(WindowAtMenu, CloseButtonAsksAndYesEndsWithStatusZero) {
    torva.keys({"d", "1"});
    const Headless typed = headless("nnd1");
    ASSERT_TRUE(torva.shows(typed.ppm));

    ASSERT_TRUE(clickCloseButton(torva.display(), torva.window())) << "the window does not offer WM_DELETE_WINDOW";
    EXPECT_TRUE(torva.shows(headless("nnd1{CLOSE}").ppm)) << "no close question on the bottom row";
    torva.keys({"n", "4"});
    EXPECT_TRUE(torva.shows(headless("nnd14").ppm)) << "the typed number did not go on after N";

    ASSERT_TRUE(clickCloseButton(torva.display(), torva.window()));
    EXPECT_TRUE(torva.shows(headless("nnd14{CLOSE}").ppm));
    torva.keys({"y"});
    auto exitStatus = torva.exitStatus();
    ASSERT_TRUE(exitStatus.has_value()) << "torva did not end after Y";
    EXPECT_EQ(*exitStatus, 0);
}

// F12 saves the picture beside the program and says so in the title; the
// copy keys put the text rows on the clipboard.
TEST_F(WindowAtMenu, ScreenshotAndCopyOfTheScreen) {
    torva.keys({"F12"});
    std::string shot;
    pollUntil([&] {
        for (const auto& entry : std::filesystem::directory_iterator(".")) {
            // Only the finished file: while it is written it stands as a
            // temporary file beside its name.
            const std::string name = entry.path().filename().string();
            if (name.starts_with("torva-") && name.ends_with(".png")) shot = name;
        }
        return !shot.empty();
    });
    ASSERT_FALSE(shot.empty()) << "F12 wrote no screenshot";
    const std::vector<std::string> title = {"xdotool", "getwindowname", torva.window()};
    EXPECT_EQ(torva.output(title, "torva - saved " + shot + "\n"), "torva - saved " + shot + "\n");
    EXPECT_TRUE(testing::pngPixels(testing::readFile(shot)) == testing::ppmPixels(menu.ppm));
    EXPECT_TRUE(torva.shows(menu.ppm)) << "F12 reached the screen";

    torva.keys({"ctrl+shift+c"});
    const std::vector<std::string> paste = {"xclip", "-o", "-selection", "clipboard"};
    EXPECT_EQ(torva.output(paste, menu.rows), menu.rows);
    EXPECT_EQ(torva.output(title, "torva - screen text copied\n"), "torva - screen text copied\n");

    torva.keys({"q", "ctrl+Insert"});
    const Headless quitScreen = headless("nnq");
    EXPECT_EQ(torva.output(paste, quitScreen.rows), quitScreen.rows);
    EXPECT_TRUE(torva.shows(quitScreen.ppm)) << "the copy keys reached the screen";
    torva.keys({"e"});
    EXPECT_EQ(torva.exitStatus(), std::optional<int>(0));
}

TEST(Window, WithoutADisplaySaysSoInOneLine) {
    auto [status, out] = runCommand({"sh", "-c", std::string("unset DISPLAY WAYLAND_DISPLAY; '") + TORVA_WINDOW_EXE + "' 2>&1"});
    EXPECT_NE(status, 0);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("display"), std::string::npos) << out;
}

}  // namespace
}  // namespace torva

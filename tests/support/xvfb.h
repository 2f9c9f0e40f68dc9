#pragma once
// A private X server for tests of programs that need a display (the
// window, xnec2c), started on a display number of its own choosing and
// stopped with the test.
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"

namespace torva::testing {

// Asks `ready` every 50 ms until it holds or the deadline has passed.
template <class Ready>
bool pollUntil(Ready ready, std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
    for (auto end = std::chrono::steady_clock::now() + deadline;;) {
        if (ready()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A private X server on a display number of its own choosing; display() is
// empty when it could not be started or did not answer in time.
class Xvfb {
public:
    Xvfb() {
        using namespace std::chrono_literals;
        int fds[2];
        if (pipe(fds) != 0) return;
        fdArg_ = std::to_string(fds[1]);
        // -displayfd writes the chosen display number to the inherited pipe.
        // -noreset: without it the server resets whenever its last client
        // leaves (each xdotool poll before torva has connected), and a
        // connection arriving during a reset is refused.
        std::vector<std::string> argv = {"Xvfb", "-displayfd", fdArg_, "-screen", "0", "640x480x24",
                                         "-nolisten", "tcp", "-noreset"};
        child_ = spawnChild(argv);
        close(fds[1]);
        std::string number = readAll(fds[0], 20s);
        close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
        if (number.empty()) return;
        // The server is ready when a client can open the display.
        if (pollUntil([&] { return runCommand({"xdpyinfo", "-display", ":" + number}, {}, 10s).first == 0; }, 20s))
            display_ = ":" + number;
    }
    ~Xvfb() { killChild(child_.pid); }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    const std::string& display() const { return display_; }

private:
    Child child_;
    std::string fdArg_;
    std::string display_;
};

}  // namespace torva::testing

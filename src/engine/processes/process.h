#pragma once
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace torva {

// A child program started with an argument list, looked up on PATH and never
// run through a shell; its standard input is empty and its standard output
// and error go to a log file. A child still running when the object goes
// away is stopped, so no engine outlives the screen that started it; and
// the system ends it when the program dies without a chance to stop it
// (killed outright).
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts argv[0]: 0 when it runs, otherwise the system's error number
    // (ENOENT when no such program is on PATH).
    int start(const std::vector<std::string>& argv, const std::string& logPath);

    // Waits at most `limit` for the child to end (waking as soon as it does);
    // its wait status once it has ended, nothing while it still runs.
    std::optional<int> waitFor(std::chrono::milliseconds limit);

    // Waits at most `limit` for any of the running children to end, waking
    // as soon as one does (at once when none runs); ended() then says which.
    static void waitForAny(std::span<ChildProcess* const> children, std::chrono::milliseconds limit);

    // The wait status if the child has ended (it is then collected and no
    // longer running), nothing while it still runs or when none was started.
    std::optional<int> ended();

    bool running() const { return pid_ > 0; }

    // Ends a running child at once and collects it.
    void stop();

private:
    void release();

    pid_t pid_ = -1;
    int pidfd_ = -1;  // readable once the child ends; -1 where the system has none
};

// ---- Ending the program on a signal while engines run ----
//
// SIGTERM, SIGHUP and SIGINT end the program at once, as their default
// action does, with the usual status of a program ended by that signal. While
// an analysis holds engines and their private folder (an EngineWork lives),
// the ending waits for it: the engine loop, which looks at least every 30 ms,
// sees endingSignal(), stops and collects its engines and lets the folder
// go; the last EngineWork to end then ends the program by that signal.

// Installs the handlers; both mains call it once at start-up.
void endOnSignals();

// The signal that asked the program to end while engines ran, or 0.
int endingSignal();

// Held by an analysis for as long as it has engines or their folder.
// Declared before them, so that it goes after them.
class EngineWork {
public:
    EngineWork();
    ~EngineWork();
    EngineWork(const EngineWork&) = delete;
    EngineWork& operator=(const EngineWork&) = delete;
};

}  // namespace torva

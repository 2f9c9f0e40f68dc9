#pragma once
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace torva {

// A child program started with an argument list, looked up on PATH and never
// run through a shell; its standard input is empty and its standard output
// and error go to a log file. A child still running when the object goes
// away is stopped, so no engine outlives the screen that started it.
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

    // Ends a running child at once and collects it.
    void stop();

private:
    std::optional<int> collect();  // the wait status if the child has ended
    void release();

    pid_t pid_ = -1;
    int pidfd_ = -1;  // readable once the child ends; -1 where the system has none
};

}  // namespace torva

#include "analysis/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace torva {

int ChildProcess::start(const std::vector<std::string>& argv, const std::string& logPath) {
    stop();
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // The child starts with no blocked signals and the usual endings for
    // broken pipes and interrupts, whatever the window library set up.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return error;
    pid_ = pid;
    // A descriptor that becomes readable when the child ends, so waiting
    // wakes at once instead of at the next round.
    pidfd_ = int(syscall(SYS_pidfd_open, pid, 0));
    return 0;
}

std::optional<int> ChildProcess::ended() {
    if (pid_ <= 0) return std::nullopt;
    int status = 0;
    pid_t r;
    do r = waitpid(pid_, &status, WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == 0) return std::nullopt;
    // r < 0: the child is gone without a status to read; count it as failed.
    if (r < 0) status = 255 << 8;
    pid_ = -1;
    release();
    return status;
}

std::optional<int> ChildProcess::waitFor(std::chrono::milliseconds limit) {
    if (auto status = ended()) return status;
    ChildProcess* self = this;
    waitForAny({&self, 1}, limit);
    return ended();
}

void ChildProcess::waitForAny(std::span<ChildProcess* const> children, std::chrono::milliseconds limit) {
    std::vector<pollfd> ends;
    bool blind = false;  // a running child without a descriptor to watch
    for (const ChildProcess* child : children) {
        if (!child->running()) continue;
        if (child->pidfd_ < 0) blind = true;
        ends.push_back({child->pidfd_, POLLIN, 0});
    }
    if (ends.empty()) return;
    // Where the system gives no descriptors the whole round is slept; the
    // caller then looks at every child.
    if (blind)
        poll(nullptr, 0, int(limit.count()));
    else
        poll(ends.data(), ends.size(), int(limit.count()));
}

void ChildProcess::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    release();
}

void ChildProcess::release() {
    if (pidfd_ >= 0) close(pidfd_);
    pidfd_ = -1;
}

}  // namespace torva

#pragma once
// Child processes for tests that use real programs (Xvfb, xdotool, nec2c):
// started with an argument list, never through a shell.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

extern char** environ;

namespace torva::testing {

struct Child {
    pid_t pid = -1;
    int outFd = -1;  // read end of the child's standard output, when captured
};

// Starts argv[0] (looked up on PATH) with extra "NAME=value" environment
// entries; captures standard output when asked; standard input comes from
// the file stdinPath when one is given.
inline Child spawnChild(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {},
                        bool captureOut = false, const std::string& stdinPath = "") {
    std::vector<std::string> envStore(extraEnv);
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        bool overridden = false;
        for (const auto& x : extraEnv)
            if (entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) overridden = true;
        if (!overridden) envStore.push_back(entry);
    }
    std::vector<char*> args, env;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (auto& e : envStore) env.push_back(e.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stdinPath.empty()) posix_spawn_file_actions_addopen(&actions, 0, stdinPath.c_str(), O_RDONLY, 0);
    int pipeFds[2] = {-1, -1};
    if (captureOut && pipe(pipeFds) == 0) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    }
    Child child;
    if (posix_spawnp(&child.pid, args[0], &actions, nullptr, args.data(), env.data()) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pipeFds[1] >= 0) close(pipeFds[1]);
    child.outFd = pipeFds[0];
    return child;
}

// Waits for the child to end within the deadline; its exit status, or
// nothing (the child is then still running).
inline std::optional<int> waitChild(pid_t pid, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (r < 0 || std::chrono::steady_clock::now() >= end) return std::nullopt;
        usleep(10000);
    }
}

inline void killChild(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (!waitChild(pid, std::chrono::seconds(5))) {
        kill(pid, SIGKILL);
        waitChild(pid, std::chrono::seconds(5));
    }
}

// Reads what the child writes to its captured output until it closes it or
// the deadline passes.
inline std::string readAll(int fd, std::chrono::milliseconds deadline) {
    std::string out;
    const auto end = std::chrono::steady_clock::now() + deadline;
    char buf[4096];
    while (fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, int(left.count())) <= 0) break;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, size_t(n));
    }
    return out;
}

// Runs a command to its end and returns (exit status, standard output).
inline std::pair<int, std::string> runCommand(const std::vector<std::string>& argv,
                                              const std::vector<std::string>& extraEnv = {},
                                              std::chrono::milliseconds deadline = std::chrono::seconds(60),
                                              const std::string& stdinPath = "") {
    Child c = spawnChild(argv, extraEnv, true, stdinPath);
    if (c.pid < 0) return {-1, ""};
    std::string out = readAll(c.outFd, deadline);
    if (c.outFd >= 0) close(c.outFd);
    auto status = waitChild(c.pid, deadline);
    if (!status) {
        killChild(c.pid);
        return {-1, out};
    }
    return {*status, out};
}

// What a command-line program said: its exit status, standard output and
// standard error.
struct ProgramResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `exe` with the arguments (each quoted for the shell) in the working
// directory, with extra "NAME=value" environment entries, its standard
// output and error caught in files there and removed after.
inline ProgramResult runCapturing(const std::string& exe, const std::vector<std::string>& args,
                                  const std::vector<std::string>& env, std::chrono::seconds deadline) {
    std::string command = "exec '" + exe + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " >out.txt 2>err.txt";
    ProgramResult r;
    r.status = runCommand({"sh", "-c", command}, env, deadline).first;
    r.out = readFile("out.txt");
    r.err = readFile("err.txt");
    std::filesystem::remove("out.txt");
    std::filesystem::remove("err.txt");
    return r;
}

}  // namespace torva::testing

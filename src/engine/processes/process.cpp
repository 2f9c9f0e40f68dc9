#include "engine/processes/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace torva {

namespace {

// The program file a shell would run for `program`: itself when it names a
// folder, else the first executable file of that name in a folder of PATH.
// "" and the system's error number (ENOENT, or EACCES for a file that may
// not be run) when there is none.
std::string findProgram(const std::string& program, int& error) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    const std::string folders = path && *path ? path : "/bin:/usr/bin";
    error = ENOENT;
    size_t from = 0;
    for (;;) {
        const size_t colon = folders.find(':', from);
        // An empty entry is the working folder.
        std::string candidate(folders, from, colon == std::string::npos ? std::string::npos : colon - from);
        if (candidate.empty()) candidate.push_back('.');
        candidate.push_back('/');
        candidate.append(program);
        struct stat st {};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
            error = EACCES;
        }
        if (colon == std::string::npos) return "";
        from = colon + 1;
    }
}

// In the child between fork and exec: only calls that are safe there. The
// child ends with the program (SIGKILL when the program dies, checked
// against a program already gone), starts with no blocked signals and the
// usual endings for broken pipes, hang-ups and interrupts whatever the
// window library set up, reads nothing and writes to its log. Returns only
// when something failed, with the system's error number.
int becomeChild(pid_t program, const char* file, char* const* args, const char* logPath) {
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return errno;
    if (getppid() != program) _exit(127);
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    sigemptyset(&usual.sa_mask);
    for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &usual, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int input = open("/dev/null", O_RDONLY);
    if (input < 0 || dup2(input, STDIN_FILENO) < 0) return errno;
    const int log = open(logPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (log < 0 || dup2(log, STDOUT_FILENO) < 0 || dup2(log, STDERR_FILENO) < 0) return errno;
    if (input > STDERR_FILENO) close(input);
    if (log > STDERR_FILENO) close(log);
    execve(file, args, environ);
    return errno;
}

}  // namespace

int ChildProcess::start(const std::vector<std::string>& argv, const std::string& logPath) {
    stop();
    int error = 0;
    const std::string file = findProgram(argv.at(0), error);
    if (file.empty()) return error;
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The child says through this pipe why it could not run the program;
    // the pipe closes unread when the program runs.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return errno;
    const pid_t program = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        const int failed = becomeChild(program, file.c_str(), args.data(), logPath.c_str());
        (void)!::write(report[1], &failed, sizeof failed);
        _exit(127);
    }
    const int forkError = errno;
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        return forkError;
    }
    int failed = 0;
    ssize_t n;
    do n = read(report[0], &failed, sizeof failed);
    while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n == ssize_t(sizeof failed)) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return failed;
    }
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

namespace {

// How many analyses hold engines, and the signal that asked the program to
// end meanwhile. Lock-free atomics, so that the handler may touch them;
// sequentially consistent, so that of a handler on another thread and the
// last analysis ending at the same moment at least one sees the other.
std::atomic<int> engineWorks{0};
std::atomic<int> pendingSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Ends the program by `signal` as its default action does, so that whoever
// started it sees the usual status. Safe in a signal handler.
void endBy(int signal) {
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    sigemptyset(&usual.sa_mask);
    sigaction(signal, &usual, nullptr);
    raise(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);  // blocked while its handler runs
    _exit(128 + signal);
}

void onEndingSignal(int signal) {
    pendingSignal.store(signal);
    if (engineWorks.load() == 0) endBy(signal);
}

}  // namespace

void endOnSignals() {
    struct sigaction ending {};
    ending.sa_handler = onEndingSignal;
    sigemptyset(&ending.sa_mask);
    ending.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        // A signal the program was started to ignore stays ignored.
        struct sigaction was {};
        if (sigaction(signal, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
        sigaction(signal, &ending, nullptr);
    }
}

int endingSignal() { return pendingSignal.load(); }

EngineWork::EngineWork() { engineWorks.fetch_add(1); }

EngineWork::~EngineWork() {
    if (engineWorks.fetch_sub(1) == 1)
        if (const int signal = pendingSignal.load()) endBy(signal);
}

}  // namespace torva

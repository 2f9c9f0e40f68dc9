#pragma once
// What tests of the band analysis share: a private TMPDIR to see that the
// analysis leaves nothing behind, and stand-in engines (shell scripts named
// nec2c put first on PATH) that say where they run.
#include <signal.h>
#include <unistd.h>
#include <stdlib.h>
#include <sys/types.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/backend.h"
#include "engine/processes/pool.h"
#include "engine/processes/refine.h"
#include "model/design.h"
#include "support/environment.h"
#include "support/temp_dir.h"

namespace torva::testing {

// A folder given to the program as TMPDIR, so a test can see that the
// analysis leaves nothing behind.
inline std::filesystem::path freshTmpdir(const TempDir& dir) {
    const std::filesystem::path tmp = dir.path() / "tmp";
    std::filesystem::create_directory(tmp);
    return tmp;
}
inline bool isEmptyFolder(const std::filesystem::path& p) { return std::filesystem::is_directory(p) && std::filesystem::is_empty(p); }

// A stand-in engine: a shell script named nec2c in its own folder, put first
// on PATH by the test. It gets "-i deck -o output" like the real one.
inline std::filesystem::path fakeEngine(const TempDir& dir, const std::string& body) {
    const std::filesystem::path folder = dir.path() / "fake-engine";
    std::filesystem::create_directories(folder);
    const std::filesystem::path engine = folder / "nec2c";
    std::ofstream(engine) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(engine, std::filesystem::perms::owner_all);
    return folder;
}

// The process ids a stand-in engine wrote, one a line.
inline std::vector<pid_t> pidsIn(const std::filesystem::path& file) {
    std::vector<pid_t> pids;
    std::istringstream in(readFile(file));
    for (pid_t pid; in >> pid;) pids.push_back(pid);
    return pids;
}

// True when no process of that id is left, not even one waiting to be
// collected.
inline bool gone(pid_t pid) { return kill(pid, 0) == -1 && errno == ESRCH; }

// A stand-in engine that adds its process id to a file and then waits.
inline std::string recordPidAndWait(const std::filesystem::path& pidFile) {
    return "echo $$ >> '" + pidFile.string() + "'\nexec sleep 30\n";
}

// A key script that types Escape once `engines` stand-in engines have
// written their process ids to `pidFile` (recordPidAndWait), or after ten
// seconds; a wait for a key ends the test run.
class EscapeWhenEnginesRun : public Backend {
public:
    explicit EscapeWhenEnginesRun(std::filesystem::path pidFile, size_t engines = 1)
        : pidFile_(std::move(pidFile)), engines_(engines) {}
    void collectKeys(KeyRing& ring, bool wait, const Framebuffer&) override {
        if (wait) throw KeysExhausted{};
        if (!typed_ && (pidsIn(pidFile_).size() >= engines_ || Clock::now() > deadline_)) {
            ring.push(Key(1, kEscape));
            typed_ = true;
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    std::filesystem::path pidFile_;
    size_t engines_;
    Clock::time_point deadline_ = Clock::now() + std::chrono::seconds(10);
    bool typed_ = false;
};

// Where the real engine is on PATH ("" when it is not), for a stand-in
// that hands on to it.
inline std::string realEngine() {
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
    for (std::string folder; std::getline(path, folder, ':');) {
        const std::filesystem::path engine = std::filesystem::path(folder) / "nec2c";
        std::error_code ec;
        if (std::filesystem::is_regular_file(engine, ec)) return engine.string();
    }
    return "";
}

// The lines of a stand-in engine that count its run: one line added to a
// file for each.
inline std::string countRun(const std::filesystem::path& runs) { return "echo run >> '" + runs.string() + "'\n"; }

// The lines of a stand-in engine that count the frequencies of its model:
// its frequency cards added to a file.
inline std::string countFrequencies(const std::filesystem::path& cards) {
    return "grep '^FR ' \"$2\" >> '" + cards.string() + "'\n";
}

// The processes whose parent is this one (the engines a test must not
// leave behind), from /proc.
inline std::vector<pid_t> childProcesses() {
    std::vector<pid_t> out;
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // Any process of the machine may end while it is read: its stat is
        // then gone or unreadable (the stream fails, it does not throw),
        // and it is no child left running. The command in its stat may hold
        // blanks: the fields after its closing parenthesis are read.
        std::ifstream stat(entry->path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(line.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        if (fields >> state >> parent && parent == getpid()) out.push_back(pid_t(std::stol(name)));
    }
    return out;
}

// The band picture's points for a design: its refined sweep by the real
// engine (empty, and the test failed, when the sweep did not finish).
inline std::vector<BandPoint> sweptBand(const Design& d) {
    std::vector<BandAnalysis> band =
        refinedSweeps({d}, engineSlots(), kBandPictureColumns, [](const RefineProgress&) { return true; });
    EXPECT_EQ(band.at(0).end, AnalysisEnd::Done) << band[0].problem;
    return band[0].end == AnalysisEnd::Done ? band[0].points : std::vector<BandPoint>{};
}

inline size_t linesIn(const std::filesystem::path& file) {
    std::istringstream in(readFile(file));
    size_t count = 0;
    for (std::string line; std::getline(in, line);) ++count;
    return count;
}

}  // namespace torva::testing

#pragma once
// What tests of the band analysis share: a private TMPDIR to see that the
// analysis leaves nothing behind, and stand-in engines (shell scripts named
// nec2c put first on PATH) that say where they run.
#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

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

inline size_t linesIn(const std::filesystem::path& file) {
    std::istringstream in(readFile(file));
    size_t count = 0;
    for (std::string line; std::getline(in, line);) ++count;
    return count;
}

}  // namespace torva::testing

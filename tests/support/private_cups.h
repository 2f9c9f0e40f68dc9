#pragma once
// A CUPS scheduler of the printer tests' own. Its configuration, spool,
// cache, logs and socket live in a scratch folder; the test process alone is
// pointed at it (CUPS_SERVER); a keeper process stops it and removes the
// folder however the test process ends. The system's scheduler, its queues,
// its default destination and /etc/cups are left alone, and every stop
// checks that they are as they were.
#include <gtest/gtest.h>

#include <cups/cups.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"

extern char** environ;

namespace torva::testing {

// Polls `done` every 20 ms until it holds or `seconds` have passed.
template <class Done>
bool waitUntil(double seconds, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The system's printing setup as seen from outside: the default destination
// and the devices of the system scheduler (when one runs) and the files
// under /etc/cups.
struct PrintingSetup {
    std::string scheduler;           // lpstat -r
    std::string defaultDestination;  // lpstat -d
    std::string devices;             // lpstat -v
    std::vector<std::string> configFiles;
};

// Taken while the test process is pointed at the system's scheduler.
inline PrintingSetup systemPrintingSetup() {
    PrintingSetup setup;
    setup.scheduler = runCommand({"lpstat", "-r"}, {}, std::chrono::seconds(20)).second;
    if (setup.scheduler == "scheduler is running\n") {
        setup.defaultDestination = runCommand({"lpstat", "-d"}, {}, std::chrono::seconds(20)).second;
        setup.devices = runCommand({"lpstat", "-v"}, {}, std::chrono::seconds(20)).second;
    }
    std::error_code ec;
    namespace fs = std::filesystem;
    for (fs::recursive_directory_iterator it("/etc/cups", fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec))
        setup.configFiles.push_back(it->path().string());
    std::sort(setup.configFiles.begin(), setup.configFiles.end());
    return setup;
}

// What differs between two looks at the system's printing setup, one line
// each; empty when nothing does.
inline std::string printingSetupChanges(const PrintingSetup& before, const PrintingSetup& after) {
    std::string changes;
    auto compare = [&](const char* what, const std::string& a, const std::string& b) {
        if (a != b) changes += std::string(what) + " was \"" + a + "\", is \"" + b + "\"\n";
    };
    compare("lpstat -r", before.scheduler, after.scheduler);
    compare("lpstat -d", before.defaultDestination, after.defaultDestination);
    compare("lpstat -v", before.devices, after.devices);
    for (const auto& f : after.configFiles)
        if (!std::binary_search(before.configFiles.begin(), before.configFiles.end(), f))
            changes += "new file " + f + "\n";
    for (const auto& f : before.configFiles)
        if (!std::binary_search(after.configFiles.begin(), after.configFiles.end(), f))
            changes += "file gone " + f + "\n";
    return changes;
}

class PrivateScheduler {
public:
    // The queues of the printer tests: "PDF", the default destination, saves
    // every job as a PDF in pdfFolder(); "TorvaRefuses" refuses every job.
    // Without them the scheduler has no printer and no default destination.
    enum class Queues { none, pdfAndRefusing };

    explicit PrivateScheduler(Queues queues = Queues::pdfAndRefusing) : before_(systemPrintingSetup()) {
        try {
            problem_ = start(queues);
        } catch (const std::exception& e) {  // a folder or file that could not be made
            problem_ = e.what();
        }
        if (problem_.empty()) pointTestProcessHere();
    }
    ~PrivateScheduler() {
        const std::string changes = stop();
        if (!changes.empty()) ADD_FAILURE() << changes;
    }
    PrivateScheduler(const PrivateScheduler&) = delete;
    PrivateScheduler& operator=(const PrivateScheduler&) = delete;

    // Empty when the scheduler answers and its queues are set up; otherwise
    // what went wrong, with the end of its log.
    const std::string& problem() const { return problem_; }
    const std::filesystem::path& folder() const { return folder_; }
    std::string socket() const { return (folder_ / "cups.sock").string(); }
    std::filesystem::path pdfFolder() const { return folder_ / "pdf"; }

    // Gives the test process its print service back, stops the scheduler and
    // waits for the folder to be gone. Returns what went wrong, and what
    // changed in the system's printing setup meanwhile; empty when nothing.
    std::string stop() {
        if (folder_.empty()) return "";
        restoreTestProcess();
        std::string report;
        if (keeper_ > 0) {
            close(keeperInput_);  // the keeper's signal to clean up
            if (!waitChild(keeper_, std::chrono::seconds(30))) {
                killChild(keeper_);
                report += "the private scheduler did not stop within 30 s\n";
            }
        } else {
            std::error_code ec;  // set up in part, never started
            std::filesystem::remove_all(folder_, ec);
        }
        if (std::filesystem::exists(folder_)) report += "the folder " + folder_.string() + " is still there\n";
        keeper_ = -1;
        keeperInput_ = -1;
        folder_.clear();
        return report + printingSetupChanges(before_, systemPrintingSetup());
    }

private:
    // The keeper: starts cupsd in the background and waits for the end of
    // its standard input, which comes when the test process closes the pipe
    // or ends in any way (a crash, a kill); then stops cupsd and removes the
    // folder. It runs in a session of its own, so a Ctrl-C meant for the
    // tests reaches it only through the pipe.
    static constexpr const char* kKeeper =
        "cupsd -f -c \"$1/cupsd.conf\" -s \"$1/cups-files.conf\" </dev/null >\"$1/log/cupsd.out\" 2>&1 &\n"
        "cupsd=$!\n"
        "read -r line\n"
        "kill -TERM \"$cupsd\" 2>/dev/null\n"
        "wait \"$cupsd\"\n"
        "rm -rf -- \"$1\"\n";

    // The system's filters and helper programs; the backend is the tests'.
    static constexpr const char* kSystemServerBin = "/usr/lib/cups";

    std::string start(Queues queues) {
        namespace fs = std::filesystem;
        std::string tmpl = (fs::temp_directory_path() / "torva-cups-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return "no scratch folder: " + std::string(std::strerror(errno));
        folder_ = tmpl;
        // A scheduler run by root hands the jobs to its filters and backend as
        // the user lp, who must reach the spool and the PDF folder.
        fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
        for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "bin", "bin/backend", "pdf"})
            fs::create_directory(folder_ / sub);
        for (const char* sub : {"filter", "daemon", "cgi-bin", "notifier", "monitor", "driver"})
            fs::create_directory_symlink(fs::path(kSystemServerBin) / sub, folder_ / "bin" / sub);
        const fs::path supportDir = fs::path(TORVA_SOURCE_DIR) / "tests/support/cups";
        fs::copy_file(supportDir / "torva-pdf", folder_ / "bin/backend/torva-pdf");
        fs::permissions(folder_ / "bin/backend/torva-pdf", fs::perms::owner_all | fs::perms::group_read |
                                                               fs::perms::group_exec | fs::perms::others_read |
                                                               fs::perms::others_exec);
        writeConfiguration();
        if (geteuid() == 0) {
            const group* lp = getgrnam("lp");
            if (!lp || chown(pdfFolder().c_str(), 0, lp->gr_gid) != 0) return "the PDF folder cannot be given to lp";
            fs::permissions(pdfFolder(), fs::perms::owner_all | fs::perms::group_all);
        }

        if (!startKeeper()) return "the keeper shell could not be started";
        if (!waitUntil(20, [&] { return answers(); }))
            return "the private scheduler did not answer within 20 s\n" + logTail();
        if (queues == Queues::none) return "";

        const std::string ppd = (supportDir / "torva-pdf.ppd").string();
        const std::vector<std::vector<std::string>> setup = {
            {"lpadmin", "-p", "PDF", "-E", "-v", "torva-pdf:" + pdfFolder().string(), "-P", ppd, "-o",
             // Poppler's renderer keeps the text of the PostScript readable
             // in the PDF that is made from it.
             "pdftops-renderer-default=pdftocairo"},
            {"lpadmin", "-d", "PDF"},
            {"lpadmin", "-p", "TorvaRefuses", "-E", "-v", "file:///dev/null"},
            {"cupsreject", "-r", "closed for the printer tests", "TorvaRefuses"},
        };
        for (const auto& command : setup) {
            std::vector<std::string> argv = {"sh", "-c", "\"$@\" 2>&1", "sh"};
            argv.insert(argv.end(), command.begin(), command.end());
            const auto [status, output] = runCommand(argv, {"CUPS_SERVER=" + socket()}, std::chrono::seconds(30));
            if (status != 0) return command[0] + " " + command[1] + " " + command[2] + ": " + output + logTail();
        }
        return "";
    }

    void writeConfiguration() const {
        const std::string f = folder_.string();
        std::ofstream(folder_ / "cupsd.conf") << "Listen " << socket() << "\n"
                                              << "LogLevel warn\n"
                                              << "Browsing No\n"
                                              << "BrowseLocalProtocols none\n"
                                              << "WebInterface No\n"
                                              << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n";
        std::ofstream files(folder_ / "cups-files.conf");
        files << "ServerRoot " << f << "\nServerBin " << f << "/bin\nRequestRoot " << f << "/spool\nTempDir " << f
              << "/spool/tmp\nCacheDir " << f << "/cache\nStateDir " << f << "/state\nErrorLog " << f
              << "/log/error_log\nAccessLog " << f << "/log/access_log\nPageLog " << f << "/log/page_log\nPrintcap "
              << f << "/printcap\n";
        // Run by someone other than root, the scheduler runs its filters as
        // that user and takes that user's group as its administrators.
        if (geteuid() != 0) {
            const passwd* user = getpwuid(geteuid());
            const group* grp = getgrgid(getegid());
            if (user && grp)
                files << "User " << user->pw_name << "\nGroup " << grp->gr_name << "\nSystemGroup " << grp->gr_name
                      << "\n";
        }
    }

    bool startKeeper() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        std::vector<std::string> args = {"sh", "-c", kKeeper, "torva-cups-keeper", folder_.string()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        const int spawned = posix_spawnp(&pid, "sh", &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[0]);
        if (spawned != 0) {
            close(fds[1]);
            return false;
        }
        keeper_ = pid;
        keeperInput_ = fds[1];
        return true;
    }

    bool answers() const {
        http_t* http = httpConnect2(socket().c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 100, nullptr);
        if (http) httpClose(http);
        return http != nullptr;
    }

    std::string logTail() const {
        std::string tail;
        for (const char* log : {"log/cupsd.out", "log/error_log"}) {
            std::ifstream in(folder_ / log);
            std::stringstream text;
            text << in.rdbuf();
            const std::string all = text.str();
            tail += std::string(log) + ": " + all.substr(all.size() > 2000 ? all.size() - 2000 : 0) + "\n";
        }
        return tail;
    }

    // The test process, and the programs it starts, print through this
    // scheduler only; a destination chosen in the caller's environment does
    // not count here.
    void pointTestProcessHere() {
        for (const char* name : {"CUPS_SERVER", "LPDEST", "PRINTER"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
            unsetenv(name);
        }
        setenv("CUPS_SERVER", socket().c_str(), 1);
        cupsSetServer(nullptr);  // the library reads CUPS_SERVER again
    }

    void restoreTestProcess() {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        saved_.clear();
        cupsSetServer(nullptr);
    }

    PrintingSetup before_;
    std::filesystem::path folder_;
    std::string problem_;
    pid_t keeper_ = -1;
    int keeperInput_ = -1;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace torva::testing

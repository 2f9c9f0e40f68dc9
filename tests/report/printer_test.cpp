// The default printer for real: a CUPS scheduler with the cups-pdf queue
// "PDF" as the default destination (tools/ci-cups.sh start). These tests run
// when TORVA_CUPS_TESTS=1 and fail when the queue is not usable then.
#include <gtest/gtest.h>

#include <cups/cups.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console/printer.h"
#include "report/report_lines.h"
#include "report/screens.h"
#include "support/designs.h"
#include "support/process.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kQueue = "PDF";

bool cupsTestsWanted() {
    const char* wanted = std::getenv("TORVA_CUPS_TESTS");
    return wanted && std::string(wanted) == "1";
}

#define REQUIRE_CUPS_TESTS()                                                             \
    if (!cupsTestsWanted())                                                              \
    GTEST_SKIP() << "set TORVA_CUPS_TESTS=1 after tools/ci-cups.sh start to print for real"

fs::path pdfFolder() {
    const char* folder = std::getenv("TORVA_CUPS_PDF_DIR");
    return folder && *folder ? folder : "/var/tmp/torva-cups-pdf";
}

// Polls `done` every 20 ms until it holds or `seconds` have passed.
template <class Done>
bool waitUntil(double seconds, Done done) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

struct JobInfo {
    int id = 0;
    ipp_jstate_t state = IPP_JSTATE_PENDING;
};

// The newest job on the test queue with the given title (any state).
JobInfo newestJob(const std::string& title) {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, kQueue, 0, CUPS_WHICHJOBS_ALL);
    JobInfo newest;
    for (int i = 0; i < count; ++i)
        if ((title.empty() || title == jobs[i].title) && jobs[i].id > newest.id)
            newest = {jobs[i].id, jobs[i].state};
    cupsFreeJobs(count, jobs);
    return newest;
}

// Checks that the test queue is there, is the default and takes jobs.
void expectUsableQueue() {
    const char* name = cupsGetDefault();
    ASSERT_NE(name, nullptr) << "no default destination: " << cupsLastErrorString();
    ASSERT_STREQ(name, kQueue) << "the default destination is not the test queue";
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests(&dests);
    cups_dest_t* dest = cupsGetDest(kQueue, nullptr, count, dests);
    const char* accepting = dest ? cupsGetOption("printer-is-accepting-jobs", dest->num_options,
                                                 dest->options)
                                 : nullptr;
    const bool ok = dest && accepting && std::string(accepting) == "true";
    cupsFreeDests(count, dests);
    ASSERT_TRUE(ok) << "the queue " << kQueue << " is missing or refuses jobs";
    ASSERT_TRUE(fs::is_directory(pdfFolder())) << pdfFolder();
}

// Waits for the job after `previous` with this title to be printed by
// cups-pdf and returns its PDF file.
fs::path printedPdf(const std::string& title, int previous) {
    JobInfo job;
    const bool finished = waitUntil(60, [&] {
        job = newestJob(title);
        return job.id > previous && job.state >= IPP_JSTATE_CANCELED;
    });
    EXPECT_TRUE(finished) << "job " << job.id << " not finished in time";
    EXPECT_EQ(job.state, IPP_JSTATE_COMPLETED) << "job " << job.id;
    const std::string suffix = "-job_" + std::to_string(job.id) + ".pdf";
    fs::path found;
    waitUntil(10, [&] {
        for (const auto& entry : fs::directory_iterator(pdfFolder())) {
            const std::string name = entry.path().filename().string();
            if (name.size() > suffix.size() && name.ends_with(suffix)) found = entry.path();
        }
        return !found.empty();
    });
    EXPECT_FALSE(found.empty()) << "no file *" << suffix << " in " << pdfFolder();
    return found;
}

// The lines with runs of blanks made single, empty lines left out: the PDF
// keeps the words and their order, not the exact blanks between them.
std::vector<std::string> simplified(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) {
        std::stringstream words(line);
        std::string word, simple;
        while (words >> word) simple += (simple.empty() ? "" : " ") + word;
        if (!simple.empty()) out.push_back(simple);
    }
    return out;
}

// The PDF's text page by page, each page as its simplified lines.
std::vector<std::vector<std::string>> pdfPages(const fs::path& pdf) {
    const std::string text = runCommand({"pdftotext", "-layout", pdf.string(), "-"}).second;
    std::vector<std::vector<std::string>> pages;
    std::stringstream pageStream(text);
    for (std::string page; std::getline(pageStream, page, '\f');) {
        std::vector<std::string> lines;
        std::stringstream lineStream(page);
        for (std::string line; std::getline(lineStream, line);) lines.push_back(line);
        pages.push_back(simplified(lines));
    }
    return pages;
}

// The pages of the job that cups-pdf printed; its file is removed after.
std::vector<std::vector<std::string>> printedPages(const std::string& title, int previous) {
    const fs::path pdf = printedPdf(title, previous);
    if (pdf.empty()) return {};
    auto pages = pdfPages(pdf);
    std::error_code ec;
    fs::remove(pdf, ec);
    return pages;
}

TEST(PrinterChannel, FormFeedStartsANewPageAndEndsTheJob) {
    REQUIRE_CUPS_TESTS();
    expectUsableQueue();
    const std::string title = "torva form feed check";
    const int previous = newestJob(title).id;
    PrinterChannel printer(title);
    printer.line("first page");
    printer.line("\f");
    printer.line("second page");
    printer.line("\f");
    std::string reason;
    ASSERT_TRUE(printer.close(reason)) << reason;
    const auto pages = printedPages(title, previous);
    // Two pages, and no blank third one after the final form feed.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], std::vector<std::string>{"first page"});
    EXPECT_EQ(pages[1], std::vector<std::string>{"second page"});
}

TEST(DesignReportOnPrinter, WorkedDesignPrintsAsOnePage) {
    REQUIRE_CUPS_TESTS();
    expectUsableQueue();
    const std::string title = "LPDA design report";
    const int previous = newestJob(title).id;
    Design d = firstElementOnly(workedCalculated(73));
    d.CALCULATED = 0;
    auto run = runScreen(printViewMenu, d, "D\n");
    EXPECT_FALSE(run.exhausted);
    EXPECT_EQ(run.rows[12], "Printing job complete!");
    EXPECT_EQ(run.rows[13], "PRESS ENTER TO CONTINUE:");
    EXPECT_EQ(d.CALCULATED, 1);
    const auto pages = printedPages(title, previous);
    ASSERT_EQ(pages.size(), 1u);  // the form feed ends the one page
    EXPECT_EQ(pages[0], simplified(inchPrinterReport()));
}

// A Unix socket in a fresh folder; with `listening`, connections are taken
// into the backlog but never answered.
class QuietSocket {
public:
    explicit QuietSocket(bool listening) {
        std::string tmpl = (fs::temp_directory_path() / "torva-cups-XXXXXX").string();
        folder_ = mkdtemp(tmpl.data());
        path_ = (folder_ / "cups.sock").string();
        if (!listening) return;
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, 4);
    }
    ~QuietSocket() {
        if (fd_ >= 0) close(fd_);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    const std::string& path() const { return path_; }

private:
    fs::path folder_;
    std::string path_;
    int fd_ = -1;
};

// Points the program's print requests at another scheduler for one test.
class ServerOverride {
public:
    explicit ServerOverride(const std::string& server) { cupsSetServer(server.c_str()); }
    ~ServerOverride() { cupsSetServer(nullptr); }
};

class DestinationOverride {
public:
    explicit DestinationOverride(const char* name) { setenv("LPDEST", name, 1); }
    ~DestinationOverride() { unsetenv("LPDEST"); }
};

// A scheduler of the test's own, with no printer at all and so no default
// destination, listening only on a socket in its own folder. It leaves the
// system scheduler and its queues alone.
class EmptyScheduler {
public:
    EmptyScheduler() {
        std::string tmpl = (fs::temp_directory_path() / "torva-cupsd-XXXXXX").string();
        folder_ = mkdtemp(tmpl.data());
        for (const char* sub : {"spool", "cache", "state", "tmp", "log"}) fs::create_directory(folder_ / sub);
        const std::string f = folder_.string();
        std::ofstream(folder_ / "cupsd.conf") << "Listen " << socket() << "\nLogLevel warn\n"
                                              << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n";
        std::ofstream(folder_ / "cups-files.conf")
            << "ServerRoot " << f << "\nRequestRoot " << f << "/spool\nCacheDir " << f
            << "/cache\nStateDir " << f << "/state\nTempDir " << f << "/tmp\nErrorLog " << f
            << "/log/error_log\nAccessLog " << f << "/log/access_log\nPageLog " << f << "/log/page_log\n";
        pid_ = spawnChild({"cupsd", "-f", "-c", f + "/cupsd.conf", "-s", f + "/cups-files.conf"}).pid;
        ready_ = pid_ > 0 && waitUntil(10, [&] { return answers(); });
    }
    ~EmptyScheduler() {
        killChild(pid_);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    bool ready() const { return ready_; }
    std::string socket() const { return (folder_ / "cups.sock").string(); }

private:
    bool answers() const {
        http_t* http = httpConnect2(socket().c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 100, nullptr);
        if (http) httpClose(http);
        return http != nullptr;
    }
    fs::path folder_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

// The line that the report leaves below the menu, wrapped rows joined, and
// the row after it.
std::pair<std::string, std::string> lineBelowMenu(const ScreenRun& run) {
    std::string message;
    size_t row = 12;
    while (row + 1 < run.rows.size() && run.rows[row + 1] != "PRESS ENTER TO CONTINUE:") {
        std::string part = run.rows[row++];
        part.resize(80, ' ');
        message += part;
    }
    message += run.rows[row];
    return {message, run.rows[row + 1]};
}

// Runs the report to the default printer and checks the one failure line it
// shows in place of the confirmation.
void expectPrinterFailure(const std::string& expectedReason, bool exact) {
    Design d = firstElementOnly(workedCalculated(73));
    d.CALCULATED = 0;
    const auto start = Clock::now();
    auto run = runScreen(printViewMenu, d, "d\n");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
    EXPECT_FALSE(run.exhausted);
    const auto [message, after] = lineBelowMenu(run);
    const std::string expected = " Could not print the report: " + expectedReason;
    if (exact)
        EXPECT_EQ(message, expected);
    else
        EXPECT_EQ(message.substr(0, expected.size()), expected) << message;
    EXPECT_EQ(after, "PRESS ENTER TO CONTINUE:");
    for (const auto& row : run.rows) EXPECT_EQ(row.find("Printing job complete!"), std::string::npos);
    EXPECT_EQ(d.CALCULATED, 1);  // the report was made all the same
}

TEST(DesignReportOnPrinter, NoSchedulerIsReported) {
    QuietSocket nothing(false);
    ServerOverride server(nothing.path());
    expectPrinterFailure("the print service at " + nothing.path() + " does not answer (", false);
}

TEST(DesignReportOnPrinter, NoDefaultDestinationIsReported) {
    REQUIRE_CUPS_TESTS();
    EmptyScheduler scheduler;
    ASSERT_TRUE(scheduler.ready()) << "a scheduler of the test's own did not start";
    ServerOverride server(scheduler.socket());
    expectPrinterFailure("No default printer.", true);
}

TEST(DesignReportOnPrinter, UnknownDefaultAndRefusedJobAreReported) {
    REQUIRE_CUPS_TESTS();
    expectUsableQueue();
    {
        SCOPED_TRACE("unknown");
        DestinationOverride destination("TorvaNoSuchPrinter");
        expectPrinterFailure("the default printer \"TorvaNoSuchPrinter\" is not known to the print service",
                             true);
    }
    {
        SCOPED_TRACE("refused");
        DestinationOverride destination("TorvaRefuses");
        expectPrinterFailure("Destination \"TorvaRefuses\" is not accepting jobs.", true);
    }
}

TEST(PrinterChannel, SchedulerThatNeverAnswersTimesOut) {
    QuietSocket silent(true);
    ServerOverride server(silent.path());
    PrinterChannel printer("torva timeout check", 0.5);
    printer.line("never printed");
    const auto start = Clock::now();
    std::string reason;
    EXPECT_FALSE(printer.close(reason));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(reason, "the print service did not answer in time");
}

}  // namespace
}  // namespace torva::testing

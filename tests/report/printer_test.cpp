// The default printer for real: each test that prints starts a CUPS
// scheduler of its own (support/private_cups.h) whose default destination
// "PDF" saves every job as a PDF file, and reads the report back from that
// file. The system's printing setup is left as it was.
#include <gtest/gtest.h>

#include <cups/cups.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/printer.h"
#include "report/report_lines.h"
#include "report/screens.h"
#include "support/designs.h"
#include "support/private_cups.h"
#include "support/process.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kQueue = "PDF";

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

// Checks that the scheduler runs and that its PDF queue is there, is the
// default and takes jobs.
void expectUsableQueue(const PrivateScheduler& scheduler) {
    ASSERT_EQ(scheduler.problem(), "");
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
}

// Waits for the job with this title to be printed and returns its PDF file,
// which the backend names when it has finished writing it.
fs::path printedPdf(const PrivateScheduler& scheduler, const std::string& title) {
    JobInfo job;
    const bool finished = waitUntil(60, [&] {
        job = newestJob(title);
        return job.id > 0 && job.state >= IPP_JSTATE_CANCELED;
    });
    EXPECT_TRUE(finished) << "job " << job.id << " not finished in time";
    EXPECT_EQ(job.state, IPP_JSTATE_COMPLETED) << "job " << job.id;
    const fs::path pdf = scheduler.pdfFolder() / ("job_" + std::to_string(job.id) + ".pdf");
    EXPECT_TRUE(fs::exists(pdf)) << pdf;
    return fs::exists(pdf) ? pdf : fs::path();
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

// The pages of the printed job with this title.
std::vector<std::vector<std::string>> printedPages(const PrivateScheduler& scheduler, const std::string& title) {
    const fs::path pdf = printedPdf(scheduler, title);
    return pdf.empty() ? std::vector<std::vector<std::string>>{} : pdfPages(pdf);
}

TEST(PrinterChannel, FormFeedStartsANewPageAndEndsTheJob) {
    PrivateScheduler scheduler;
    expectUsableQueue(scheduler);
    const std::string title = "torva form feed check";
    PrinterChannel printer(title);
    printer.line("first page");
    printer.line("\f");
    printer.line("second page");
    printer.line("\f");
    std::string reason;
    ASSERT_TRUE(printer.close(reason)) << reason;
    const auto pages = printedPages(scheduler, title);
    // Two pages, and no blank third one after the final form feed.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], std::vector<std::string>{"first page"});
    EXPECT_EQ(pages[1], std::vector<std::string>{"second page"});
}

TEST(DesignReportOnPrinter, WorkedDesignPrintsAsOnePage) {
    PrivateScheduler scheduler;
    expectUsableQueue(scheduler);
    const std::string title = "LPDA design report";
    Design d = firstElementOnly(workedCalculated(73));
    d.CALCULATED = 0;
    auto run = runScreen(printViewMenu, d, "D\n");
    EXPECT_FALSE(run.exhausted);
    EXPECT_EQ(run.rows[12], "Printing job complete!");
    EXPECT_EQ(run.rows[13], "PRESS ENTER TO CONTINUE:");
    EXPECT_EQ(d.CALCULATED, 1);
    const auto pages = printedPages(scheduler, title);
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
    PrivateScheduler scheduler(PrivateScheduler::Queues::none);
    ASSERT_EQ(scheduler.problem(), "");
    expectPrinterFailure("No default printer.", true);
}

TEST(DesignReportOnPrinter, UnknownDefaultAndRefusedJobAreReported) {
    PrivateScheduler scheduler;
    expectUsableQueue(scheduler);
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

// Set, to the name of a file, for the test process that the test below
// starts: it starts a scheduler, writes the scheduler's folder and problem
// (if any) to that file and waits to be killed.
constexpr const char* kHoldScheduler = "TORVA_TEST_HOLD_SCHEDULER";

// However a test process that started a scheduler ends, even killed outright,
// the scheduler stops and its folder goes, and the system's printing setup is
// as it was.
TEST(PrivateScheduler, IsStoppedAndRemovedWhenTheTestProcessIsKilled) {
    if (const char* report = std::getenv(kHoldScheduler)) {
        PrivateScheduler scheduler(PrivateScheduler::Queues::none);
        const std::string part = std::string(report) + ".part";
        std::ofstream(part) << scheduler.folder().string() << "\n" << scheduler.problem();
        fs::rename(part, report);
        for (;;) pause();
    }
    TempDir dir;
    const fs::path report = dir.path() / "held";
    const PrintingSetup before = systemPrintingSetup();
    Child holder = spawnChild({fs::read_symlink("/proc/self/exe").string(),
                               "--gtest_filter=PrivateScheduler.IsStoppedAndRemovedWhenTheTestProcessIsKilled"},
                              {std::string(kHoldScheduler) + "=" + report.string()}, true);
    ASSERT_GT(holder.pid, 0);
    const bool held = waitUntil(60, [&] { return fs::exists(report); });
    std::ifstream in(report);
    std::string folder, problem;
    std::getline(in, folder);
    std::getline(in, problem, '\0');
    kill(holder.pid, SIGKILL);
    waitChild(holder.pid, std::chrono::seconds(10));
    close(holder.outFd);
    ASSERT_TRUE(held) << "the test process started no scheduler within 60 s";
    ASSERT_EQ(problem, "");
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(waitUntil(30, [&] { return !fs::exists(folder); })) << folder << " is still there";
    EXPECT_EQ(printingSetupChanges(before, systemPrintingSetup()), "");
}

}  // namespace
}  // namespace torva::testing

#include "engine/processes/jobs.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/nec/deck.h"
#include "engine/processes/process.h"
#include "format/text.h"

namespace torva {

namespace {

namespace fs = std::filesystem;

// How long the sweep waits on the engines between looks by its watch.
constexpr std::chrono::milliseconds kRound{30};

constexpr const char* kEngine = "nec2c";

// A private folder (mode 0700) for the models and the engines' output,
// removed with everything in it when the analysis ends, however it ends.
class WorkFolder {
public:
    WorkFolder() {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string name = (base / "torva-analysis-XXXXXX").string();
        if (mkdtemp(name.data()))
            path_ = name;
        else
            reason_ = std::strerror(errno);
    }
    ~WorkFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const fs::path& path() const { return path_; }
    const std::string& reason() const { return reason_; }

private:
    fs::path path_;
    std::string reason_;
};

// A model for the engine. It lives only in the private folder, which goes
// when the analysis ends, so it is written plainly: no temporary file and
// no sync to disk, which a user's file gets.
bool writeWorkFile(const std::string& path, std::string_view bytes, std::string& reason) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    reason = std::strerror(written ? errno : writeError);
    return false;
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The last line of text the engine left, blanks squeezed: its own words for
// what went wrong.
std::string lastWords(const std::string& text) {
    std::string last;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line;
        for (size_t i = start; i < end; ++i) {
            const char c = text[i];
            if (c == ' ' || c == '\t' || c == '\r') {
                if (!line.empty() && line.back() != ' ') line += ' ';
            } else {
                line += c;
            }
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (!line.empty()) last = line;
        start = end + 1;
    }
    return last;
}

// What the wait status of a finished engine says, or "" for a clean exit.
std::string endingOf(int status) {
    if (WIFEXITED(status)) {
        if (WEXITSTATUS(status) == 0) return "";
        return cat("exit status", double(WEXITSTATUS(status)));
    }
    if (WIFSIGNALED(status)) return cat("ended by signal", double(WTERMSIG(status)));
    return "ended abnormally";
}

// Why an engine did not start (the system's error number from
// ChildProcess::start), or "" when it runs.
std::string startFailure(int error) {
    if (error == ENOENT) return "The NEC-2 engine nec2c is not installed (not found on PATH).";
    if (error != 0) return cat("The NEC-2 engine nec2c could not be started: ", std::strerror(error));
    return "";
}

// What went wrong with an engine that ended at `frequency` (the first of its
// frequencies without tables), in its own last words from its output or its
// log; "" when it ended cleanly.
std::string endFailure(int status, double frequency, const std::string& output, const std::string& logPath) {
    const std::string ending = endingOf(status);
    if (ending.empty()) return "";
    std::string words = lastWords(output);
    if (words.empty()) words = lastWords(readWhole(logPath));
    return cat("nec2c failed at", frequency, " MHz (", ending, ")", words.empty() ? "" : ": ", words);
}

// One engine process and the job it works on, with that job's own files in
// the folder.
struct Engine {
    ChildProcess process;
    Job job;
    std::string deck, output, log;
};

}  // namespace

Job takeRun(size_t design, const std::vector<double>& frequencies, size_t round, size_t& started, size_t perRun) {
    const size_t size = frequencies.size() - round;
    const size_t runs = (size + perRun - 1) / perRun;
    const size_t even = size / runs, longer = size % runs;  // the first `longer` runs take one more
    const size_t index = started;
    started += index - round < longer * (even + 1) ? even + 1 : even;
    return Job{design, index,
               std::vector<double>(frequencies.begin() + ptrdiff_t(index), frequencies.begin() + ptrdiff_t(started))};
}

AnalysisEnd runJobs(const std::vector<const Design*>& designs, size_t engines, const JobFeed& feed,
                    std::string& problem) {
    auto fail = [&problem](const std::string& line) {
        problem = line;
        return AnalysisEnd::Failed;
    };
    for (const Design* d : designs)
        if (std::string refusal = modelRefusal(*d); !refusal.empty()) return fail(refusal);
    // A signal that ends the program waits until the engines are stopped
    // and the folder is gone.
    EngineWork work;
    WorkFolder folder;
    if (folder.path().empty()) return fail(" No temporary folder for the analysis: " + folder.reason());
    std::vector<EngineModel> models;
    for (const Design* d : designs) {
        std::vector<int> segments = modelSegments(*d);
        const int sourceTag = int(segments.size());
        models.push_back({d, std::move(segments), sourceTag});
    }

    // Declared after the folder, so that however this returns the engines
    // are stopped and collected before the folder goes.
    std::vector<Engine> slots(std::max<size_t>(engines, 1));

    // Starts a job on an idle slot: "" or what went wrong.
    auto start = [&](Engine& e, const Job& job) -> std::string {
        e.job = job;
        // Named by design and first frequency: d1f5 for the first design's
        // run from its fifth frequency.
        std::string name = "d";
        name += std::to_string(job.design + 1);
        name += 'f';
        name += std::to_string(job.index + 1);
        const std::string base = (folder.path() / name).string();
        e.deck = base + ".nec";
        e.output = base + ".out";
        e.log = base + ".log";
        const EngineModel& m = models[job.design];
        std::string reason;
        if (!writeWorkFile(e.deck, feed.model(m, job), reason))
            return fileFailureLine(e.deck, reason);
        return startFailure(e.process.start({kEngine, "-i", e.deck, "-o", e.output}, e.log));
    };
    // Reads a finished engine's output: "", or what went wrong at the first
    // of its frequencies that it left without tables.
    auto finish = [&](const Engine& e, int status) -> std::string {
        const std::vector<double>& frequencies = e.job.frequencies;
        const std::string text = readWhole(e.output);
        const size_t read = feed.read(models[e.job.design], e.job, text);
        const double f = frequencies[std::min(read, frequencies.size() - 1)];
        if (std::string ended = endFailure(status, f, text, e.log); !ended.empty()) return ended;
        if (read < frequencies.size())
            return cat("The output of nec2c at", f, " MHz holds no input impedance and gains.");
        return "";
    };
    auto stopAll = [&slots] {
        for (Engine& e : slots) e.process.stop();
    };

    std::vector<ChildProcess*> children;
    for (Engine& e : slots) children.push_back(&e.process);
    std::vector<Engine*> atWork;
    std::vector<Job> jobsAtWork;
    for (;;) {
        for (Engine& e : slots) {
            if (e.process.running()) continue;
            const std::optional<Job> job = feed.next();
            if (!job) break;
            if (std::string line = start(e, *job); !line.empty()) {
                stopAll();
                return fail(line);
            }
        }
        atWork.clear();
        for (Engine& e : slots)
            if (e.process.running()) atWork.push_back(&e);
        if (atWork.empty()) return AnalysisEnd::Done;
        // Finished engines are taken in order of design and frequency (the
        // runs of a round do not overlap), so that of two failing in the same
        // round the lower frequency is reported.
        std::sort(atWork.begin(), atWork.end(), [](const Engine* a, const Engine* b) {
            return a->job.design != b->job.design ? a->job.design < b->job.design
                                                  : a->job.frequencies.front() < b->job.frequencies.front();
        });
        jobsAtWork.clear();
        for (const Engine* e : atWork) jobsAtWork.push_back(e->job);
        if (endingSignal() != 0 || !feed.watch(jobsAtWork)) {
            stopAll();
            return AnalysisEnd::Stopped;
        }
        ChildProcess::waitForAny(children, kRound);
        for (Engine* e : atWork) {
            const std::optional<int> status = e->process.ended();
            if (!status) continue;
            if (std::string line = finish(*e, *status); !line.empty()) {
                stopAll();
                return fail(line);
            }
            feed.finished(e->job);
        }
    }
}

SweepProgress progressOf(const std::vector<Job>& atWork, size_t design, size_t done) {
    SweepProgress p;
    p.done = done;
    for (const Job& job : atWork) {
        if (job.design != design) continue;
        const size_t last = job.index + job.frequencies.size() - 1;
        p.first = p.running == 0 ? job.index : std::min(p.first, job.index);
        p.last = p.running == 0 ? last : std::max(p.last, last);
        ++p.running;
    }
    return p;
}


EngineRun runEngineOnce(const std::string& model, double frequency, const std::function<bool()>& keepGoing) {
    EngineRun run;
    auto fail = [&run](const std::string& line) {
        run.end = AnalysisEnd::Failed;
        run.problem = line;
        return run;
    };
    EngineWork work;
    WorkFolder folder;
    if (folder.path().empty()) return fail(" No temporary folder for the analysis: " + folder.reason());
    const std::string deck = (folder.path() / "model.nec").string();
    const std::string output = (folder.path() / "model.out").string();
    const std::string log = (folder.path() / "model.log").string();
    std::string reason;
    if (!writeWorkFile(deck, model, reason)) return fail(fileFailureLine(deck, reason));

    // Declared after the folder, so that however this returns the engine is
    // stopped and collected before the folder goes.
    ChildProcess engine;
    if (std::string problem = startFailure(engine.start({kEngine, "-i", deck, "-o", output}, log)); !problem.empty())
        return fail(problem);
    for (;;) {
        if (endingSignal() != 0 || !keepGoing()) {
            engine.stop();
            run.end = AnalysisEnd::Stopped;
            return run;
        }
        const std::optional<int> status = engine.waitFor(kRound);
        if (!status) continue;
        run.output = readWhole(output);
        if (std::string problem = endFailure(*status, frequency, run.output, log); !problem.empty()) {
            run.output.clear();
            return fail(problem);
        }
        return run;
    }
}

}  // namespace torva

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

#include "analysis/analysis.h"
#include "analysis/process.h"
#include "console/channel.h"
#include "console/text.h"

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

// One engine process and the frequency it works on, with that frequency's
// own files in the folder.
struct Engine {
    ChildProcess process;
    size_t index = 0;
    std::string deck, output, log;
};

// Where the sweep stands: finished frequencies and the ones at work.
SweepProgress progressOf(const std::vector<Engine>& engines, size_t done) {
    SweepProgress p;
    p.done = done;
    for (const Engine& e : engines) {
        if (!e.process.running()) continue;
        p.first = p.running == 0 ? e.index : std::min(p.first, e.index);
        p.last = p.running == 0 ? e.index : std::max(p.last, e.index);
        ++p.running;
    }
    return p;
}

}  // namespace

std::string oneRow(std::string line) {
    if (line.size() > size_t(kColumns) - 1) line.resize(size_t(kColumns) - 1);
    return line;
}

unsigned engineSlots() {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 1 ? unsigned(online) : 1;
}

BandAnalysis runEngines(const Design& d, const std::vector<float>& frequencies, unsigned engines,
                        const SweepWatch& watch) {
    BandAnalysis result;
    auto fail = [&result](const std::string& line) {
        result.end = AnalysisEnd::Failed;
        result.problem = oneRow(line);
        return result;
    };
    if (!modelFits(d)) return fail(" No NEC model: element lengths, diameters and feeder Z must be positive.");
    WorkFolder folder;
    if (folder.path().empty()) return fail(" No temporary folder for the analysis: " + folder.reason());
    const std::vector<int> segments = modelSegments(d);
    const int sourceTag = int(segments.size());
    const size_t count = frequencies.size();

    // Declared after the folder, so that however this returns the engines
    // are stopped and collected before the folder goes.
    std::vector<Engine> slots(std::clamp<size_t>(engines, 1, std::max<size_t>(count, 1)));
    std::vector<BandPoint> points(count);
    size_t next = 0, done = 0;

    // Starts the next frequency on an idle slot: "" or what went wrong.
    auto startNext = [&](Engine& e) -> std::string {
        e.index = next++;
        const std::string base = (folder.path() / ("f" + std::to_string(e.index + 1))).string();
        e.deck = base + ".nec";
        e.output = base + ".out";
        e.log = base + ".log";
        std::string reason;
        if (!writeWorkFile(e.deck, analysisModel(d, segments, frequencies[e.index]), reason))
            return fileFailureLine(e.deck, reason);
        const int error = e.process.start({kEngine, "-i", e.deck, "-o", e.output}, e.log);
        if (error == ENOENT) return " The NEC-2 engine nec2c is not installed (not found on PATH).";
        if (error != 0) return cat(" The NEC-2 engine nec2c could not be started: ", std::strerror(error));
        return "";
    };
    // The point of a finished engine, or what went wrong at its frequency.
    auto finish = [&](const Engine& e, int status) -> std::string {
        const float f = frequencies[e.index];
        const std::string text = readWhole(e.output);
        const std::string ending = endingOf(status);
        if (!ending.empty()) {
            std::string words = lastWords(text);
            if (words.empty()) words = lastWords(readWhole(e.log));
            return cat(" nec2c failed at", f, " MHz (", ending, ")", words.empty() ? "" : ": ", words);
        }
        const auto point = readEngineOutput(text, sourceTag, f);
        if (!point) return cat(" The output of nec2c at", f, " MHz holds no input impedance and gains.");
        points[e.index] = *point;
        return "";
    };
    auto stopAll = [&slots] {
        for (Engine& e : slots) e.process.stop();
    };

    std::vector<ChildProcess*> children;
    for (Engine& e : slots) children.push_back(&e.process);
    std::vector<Engine*> atWork;
    while (done < count) {
        for (Engine& e : slots) {
            if (next == count) break;
            if (e.process.running()) continue;
            if (std::string problem = startNext(e); !problem.empty()) {
                stopAll();
                return fail(problem);
            }
        }
        if (!watch(progressOf(slots, done))) {
            stopAll();
            result.end = AnalysisEnd::Stopped;
            return result;
        }
        ChildProcess::waitForAny(children, kRound);
        // Finished engines are taken in frequency order, so that of two
        // failing in the same round the lower frequency is reported.
        atWork.clear();
        for (Engine& e : slots)
            if (e.process.running()) atWork.push_back(&e);
        std::sort(atWork.begin(), atWork.end(), [](const Engine* a, const Engine* b) { return a->index < b->index; });
        for (Engine* e : atWork) {
            const std::optional<int> status = e->process.ended();
            if (!status) continue;
            if (std::string problem = finish(*e, *status); !problem.empty()) {
                stopAll();
                return fail(problem);
            }
            ++done;
        }
    }
    result.points = std::move(points);
    return result;
}

// ---- One engine run on a model of its own (the radiation pattern) ----

EngineRun runEngineOnce(const std::string& model, float frequency, const std::function<bool()>& keepGoing) {
    EngineRun run;
    auto fail = [&run](const std::string& line) {
        run.end = AnalysisEnd::Failed;
        run.problem = oneRow(line);
        return run;
    };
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
    const int error = engine.start({kEngine, "-i", deck, "-o", output}, log);
    if (error == ENOENT) return fail(" The NEC-2 engine nec2c is not installed (not found on PATH).");
    if (error != 0) return fail(cat(" The NEC-2 engine nec2c could not be started: ", std::strerror(error)));
    for (;;) {
        if (!keepGoing()) {
            engine.stop();
            run.end = AnalysisEnd::Stopped;
            return run;
        }
        const std::optional<int> status = engine.waitFor(kRound);
        if (!status) continue;
        run.output = readWhole(output);
        if (const std::string ending = endingOf(*status); !ending.empty()) {
            std::string words = lastWords(run.output);
            if (words.empty()) words = lastWords(readWhole(log));
            run.output.clear();
            return fail(cat(" nec2c failed at", frequency, " MHz (", ending, ")", words.empty() ? "" : ": ", words));
        }
        return run;
    }
}

}  // namespace torva

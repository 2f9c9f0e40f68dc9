#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "analysis/analysis.h"
#include "analysis/process.h"
#include "console/channel.h"
#include "console/keys.h"
#include "console/text.h"

namespace torva {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long the screen waits on the engine between looks at the keyboard and
// the progress display.
constexpr std::chrono::milliseconds kRound{30};

constexpr const char* kEngine = "nec2c";

// A private folder (mode 0700) for the model and the engine's output,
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

std::string readWhole(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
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

// A failure line never runs past one row.
std::string oneRow(std::string line) {
    if (line.size() > size_t(kColumns) - 1) line.resize(size_t(kColumns) - 1);
    return line;
}

// True when Escape is among the keys typed since the last look; every key
// is taken out of the keyboard buffer, so nothing piles up meanwhile.
bool escapePressed(Screen& screen) {
    bool escape = false;
    for (Key key = screen.pollKey(); !key.empty(); key = screen.pollKey())
        if (key == Key(1, kEscape)) escape = true;
    return escape;
}

// The progress screen: which frequency the engine is working on, a bar that
// fills as frequencies are done, and the time left, estimated from the
// frequencies done so far. Only what changed is drawn again.
class Progress {
public:
    Progress(Screen& screen, size_t count) : screen_(screen), count_(count), started_(Clock::now()) {
        screen_.clear();
        screen_.locate(2, 1);
        screen_.print(" Analysing the array in the NEC-2 engine nec2c (free space)");
        screen_.locate(12, 1);
        screen_.print(" Esc stops the analysis.");
        screen_.line(kLeft - 2, kTop - 2, kRight + 2, kTop - 2);
        screen_.line(kRight + 2, kTop - 2, kRight + 2, kBottom + 2);
        screen_.line(kRight + 2, kBottom + 2, kLeft - 2, kBottom + 2);
        screen_.line(kLeft - 2, kBottom + 2, kLeft - 2, kTop - 2);
    }

    // Frequency `index` (0-based) is being computed.
    void show(size_t index, float frequency) {
        if (index != shownIndex_) {
            shownIndex_ = index;
            frequencyStarted_ = Clock::now();
            write(4, cat(" Frequency", frequency, " MHz  (", float(index + 1), " of", float(count_), ")"));
            fillTo(index);
        }
        const std::string left = timeLeft(index);
        if (left != shownLeft_) {
            shownLeft_ = left;
            write(10, left);
        }
        screen_.present();
    }

    // Every frequency is done.
    void finish() {
        fillTo(count_);
        screen_.present();
    }

private:
    static constexpr int kLeft = 40, kRight = 599, kTop = 96, kBottom = 127;

    void write(int row, const std::string& text) {
        screen_.locate(row, 1);
        std::string padded = oneRow(text);
        padded.resize(size_t(kColumns) - 1, ' ');
        screen_.print(padded, false);
    }

    void fillTo(size_t done) {
        const int width = kRight - kLeft + 1;
        const int to = kLeft + int(double(width) * double(done) / double(count_ ? count_ : 1)) - 1;
        for (int x = filled_ + 1; x <= to; ++x) screen_.line(x, kTop, x, kBottom);
        if (to > filled_) filled_ = to;
    }

    std::string timeLeft(size_t index) const {
        if (index == 0) return " Time left: estimating";
        const double elapsed_s = std::chrono::duration<double>(Clock::now() - started_).count();
        const double inFrequency_s = std::chrono::duration<double>(Clock::now() - frequencyStarted_).count();
        const double perFrequency_s = (elapsed_s - inFrequency_s) / double(index);
        const double left_s = std::max(0.0, perFrequency_s * double(count_ - index) - inFrequency_s);
        return cat(" Time left: about", float(std::ceil(left_s)), " s");
    }

    Screen& screen_;
    size_t count_;
    Clock::time_point started_;
    Clock::time_point frequencyStarted_;
    size_t shownIndex_ = size_t(-1);
    std::string shownLeft_;
    int filled_ = kLeft - 1;
};

// What the wait status of a finished engine says, or "" for a clean exit.
std::string endingOf(int status) {
    if (WIFEXITED(status)) {
        if (WEXITSTATUS(status) == 0) return "";
        return cat("exit status", double(WEXITSTATUS(status)));
    }
    if (WIFSIGNALED(status)) return cat("ended by signal", double(WTERMSIG(status)));
    return "ended abnormally";
}

}  // namespace

BandAnalysis analyseBand(Screen& screen, const Design& d, const std::vector<float>& frequencies) {
    BandAnalysis result;
    auto fail = [&result](const std::string& line) {
        result.end = AnalysisEnd::Failed;
        result.problem = oneRow(line);
        return result;
    };
    if (!modelFits(d)) return fail(" No NEC model: element lengths, diameters and feeder Z must be positive.");
    WorkFolder folder;
    if (folder.path().empty()) return fail(" No temporary folder for the analysis: " + folder.reason());
    const std::string deck = (folder.path() / "model.nec").string();
    const std::string output = (folder.path() / "model.out").string();
    const std::string log = (folder.path() / "engine.log").string();
    const std::vector<int> segments = modelSegments(d);
    const int sourceTag = int(segments.size());

    Progress progress(screen, frequencies.size());
    for (size_t i = 0; i < frequencies.size(); ++i) {
        const float f = frequencies[i];
        std::string reason;
        if (!writeFileAtomically(deck, analysisModel(d, segments, f), reason))
            return fail(fileFailureLine(deck, reason));
        std::error_code ec;
        fs::remove(output, ec);  // never read one frequency's output for the next
        ChildProcess engine;
        const int error = engine.start({kEngine, "-i", deck, "-o", output}, log);
        if (error == ENOENT) return fail(" The NEC-2 engine nec2c is not installed (not found on PATH).");
        if (error != 0) return fail(cat(" The NEC-2 engine nec2c could not be started: ", std::strerror(error)));
        std::optional<int> status;
        while (!status) {
            if (escapePressed(screen)) {
                engine.stop();
                result.end = AnalysisEnd::Stopped;
                return result;
            }
            progress.show(i, f);
            status = engine.waitFor(kRound);
        }
        const std::string text = readWhole(output);
        const std::string ending = endingOf(*status);
        if (!ending.empty()) {
            std::string words = lastWords(text);
            if (words.empty()) words = lastWords(readWhole(log));
            return fail(cat(" nec2c failed at", f, " MHz (", ending, ")", words.empty() ? "" : ": ", words));
        }
        const auto point = readEngineOutput(text, sourceTag, f);
        if (!point) return fail(cat(" The output of nec2c at", f, " MHz holds no input impedance and gains."));
        result.points.push_back(*point);
    }
    progress.finish();
    return result;
}

}  // namespace torva

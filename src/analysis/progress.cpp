#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "analysis/analysis.h"
#include "console/text.h"

// The band analysis as the user watches it: the engines' progress on the
// screen, Escape to stop them.

namespace torva {

namespace {

using Clock = std::chrono::steady_clock;

// The progress screen: which frequencies the engines are working on, a bar
// that fills as frequencies are finished against the frequencies the whole
// analysis is expected to take (never going back), what the refinement has
// added, and the time left for the whole analysis, estimated from the
// frequencies finished so far. Only what changed is drawn again.
class Progress {
public:
    explicit Progress(Screen& screen) : screen_(screen), started_(Clock::now()), lastFinished_(started_) {
        screen_.clear();
        screen_.locate(2, 1);
        screen_.print(" Analysing the array in the NEC-2 engine nec2c (free space)");
        screen_.locate(12, 1);
        screen_.print(" Esc stops the analysis.");
        drawBarFrame(screen_, kLeft, kTop, kRight, kBottom);
    }

    void show(const RefineProgress& p) {
        const std::string work = atWork(p);
        if (work != shownWork_) {
            shownWork_ = work;
            write(4, work);
        }
        if (p.added != shownAdded_) {
            shownAdded_ = p.added;
            write(5, cat(" Refining:", float(p.added), " frequencies added where the curves change fast"));
        }
        if (p.done != shownDone_) {
            shownDone_ = p.done;
            lastFinished_ = Clock::now();
        }
        shownExpected_ = std::max(p.expected, p.total);
        share_ = progressShare(p, share_);
        fillTo(share_);
        const std::string left = timeLeft();
        if (left != shownLeft_) {
            shownLeft_ = left;
            write(10, left);
        }
        screen_.present();
    }

    // Every frequency is done.
    void finish() {
        fillTo(1);
        screen_.present();
    }

private:
    static constexpr int kLeft = 40, kRight = 599, kTop = 96, kBottom = 127;

    static std::string atWork(const RefineProgress& p) {
        const std::string count = cat(", done", float(p.done), " of", float(p.total));
        if (p.engines.running == 0) return cat(" Frequencies done", float(p.done), " of", float(p.total));
        if (p.lowest == p.highest) return cat(" Frequency", p.lowest, " MHz", count);
        return cat(" Frequencies", p.lowest, " to", p.highest, " MHz", count);
    }

    void write(int row, const std::string& text) { writeProgressRow(screen_, row, text); }

    // The bar filled to a share of its width, drawn on from where it
    // stands (the share never goes back).
    void fillTo(double share) {
        const int width = kRight - kLeft + 1;
        const int to = kLeft + int(double(width) * share) - 1;
        for (int x = filled_ + 1; x <= to; ++x) screen_.line(x, kTop, x, kBottom);
        filled_ = to;
    }

    // The time the finished frequencies took each, on average, times the
    // frequencies left, less the time since the last one finished.
    std::string timeLeft() const {
        if (shownDone_ == 0) return " Time left: estimating";
        const auto now = Clock::now();
        const double finished_s = std::chrono::duration<double>(lastFinished_ - started_).count();
        const double since_s = std::chrono::duration<double>(now - lastFinished_).count();
        const double perFrequency_s = finished_s / double(shownDone_);
        const double left_s = std::max(0.0, perFrequency_s * double(shownExpected_ - shownDone_) - since_s);
        return cat(" Time left: about", float(std::ceil(left_s)), " s");
    }

    Screen& screen_;
    Clock::time_point started_;
    Clock::time_point lastFinished_;
    std::string shownWork_;
    size_t shownAdded_ = 0, shownDone_ = 0, shownExpected_ = 0;
    double share_ = 0;
    std::string shownLeft_;
    int filled_ = kLeft - 1;
};

}  // namespace

void drawBarFrame(Screen& s, int left, int top, int right, int bottom) {
    s.line(left - 2, top - 2, right + 2, top - 2);
    s.line(right + 2, top - 2, right + 2, bottom + 2);
    s.line(right + 2, bottom + 2, left - 2, bottom + 2);
    s.line(left - 2, bottom + 2, left - 2, top - 2);
}

std::string oneRow(std::string line) {
    if (line.size() > size_t(kColumns) - 1) line.resize(size_t(kColumns) - 1);
    return line;
}

void writeProgressRow(Screen& s, int row, const std::string& text) {
    s.locate(row, 1);
    std::string padded = oneRow(text);
    padded.resize(size_t(kColumns) - 1, ' ');
    s.print(padded, false);
}

BandAnalysis analyseBand(Screen& screen, const Design& d) {
    // The progress screen appears once the engines run: a design the engine
    // cannot take is refused on the screen as it was.
    std::optional<Progress> progress;
    std::vector<BandAnalysis> sweeps = refinedSweeps({d}, engineSlots(), kBandPictureColumns, [&](const RefineProgress& p) {
        if (screen.escapePressed()) return false;
        if (!progress) progress.emplace(screen);
        progress->show(p);
        return true;
    });
    if (sweeps.front().end == AnalysisEnd::Done && progress) progress->finish();
    return std::move(sweeps.front());
}

}  // namespace torva

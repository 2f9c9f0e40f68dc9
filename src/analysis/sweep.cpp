#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "analysis/analysis.h"
#include "console/keys.h"
#include "console/text.h"

// The band analysis as the user watches it: the engines' progress on the
// screen, Escape to stop them.

namespace torva {

namespace {

using Clock = std::chrono::steady_clock;

// The progress screen: which frequencies the engines are working on, a bar
// that fills as frequencies are finished, and the time left, estimated from
// the frequencies finished so far. Only what changed is drawn again.
class Progress {
public:
    Progress(Screen& screen, const std::vector<float>& frequencies)
        : screen_(screen), frequencies_(frequencies), started_(Clock::now()), lastFinished_(started_) {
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

    void show(const SweepProgress& p) {
        if (p.first != shownFirst_ || p.last != shownLast_) {
            shownFirst_ = p.first;
            shownLast_ = p.last;
            write(4, atWork(p));
        }
        if (p.done != shownDone_) {
            shownDone_ = p.done;
            lastFinished_ = Clock::now();
            fillTo(p.done);
        }
        const std::string left = timeLeft();
        if (left != shownLeft_) {
            shownLeft_ = left;
            write(10, left);
        }
        screen_.present();
    }

    // Every frequency is done.
    void finish() {
        fillTo(frequencies_.size());
        screen_.present();
    }

private:
    static constexpr int kLeft = 40, kRight = 599, kTop = 96, kBottom = 127;

    std::string atWork(const SweepProgress& p) const {
        const float count = float(frequencies_.size());
        if (p.first == p.last)
            return cat(" Frequency", frequencies_[p.first], " MHz  (", float(p.first + 1), " of", count, ")");
        return cat(" Frequencies", frequencies_[p.first], " to", frequencies_[p.last], " MHz  (", float(p.first + 1),
                   " to", float(p.last + 1), " of", count, ")");
    }

    void write(int row, const std::string& text) {
        screen_.locate(row, 1);
        std::string padded = oneRow(text);
        padded.resize(size_t(kColumns) - 1, ' ');
        screen_.print(padded, false);
    }

    void fillTo(size_t done) {
        const size_t count = frequencies_.size();
        const int width = kRight - kLeft + 1;
        const int to = kLeft + int(double(width) * double(done) / double(count ? count : 1)) - 1;
        for (int x = filled_ + 1; x <= to; ++x) screen_.line(x, kTop, x, kBottom);
        if (to > filled_) filled_ = to;
    }

    // The time the finished frequencies took each, on average, times the
    // frequencies left, less the time since the last one finished.
    std::string timeLeft() const {
        if (shownDone_ == 0) return " Time left: estimating";
        const auto now = Clock::now();
        const double finished_s = std::chrono::duration<double>(lastFinished_ - started_).count();
        const double since_s = std::chrono::duration<double>(now - lastFinished_).count();
        const double perFrequency_s = finished_s / double(shownDone_);
        const double left_s = std::max(0.0, perFrequency_s * double(frequencies_.size() - shownDone_) - since_s);
        return cat(" Time left: about", float(std::ceil(left_s)), " s");
    }

    Screen& screen_;
    const std::vector<float>& frequencies_;
    Clock::time_point started_;
    Clock::time_point lastFinished_;
    size_t shownFirst_ = size_t(-1), shownLast_ = size_t(-1), shownDone_ = 0;
    std::string shownLeft_;
    int filled_ = kLeft - 1;
};

}  // namespace

BandAnalysis analyseBand(Screen& screen, const Design& d, const std::vector<float>& frequencies) {
    // The progress screen appears once the engines run: a design the engine
    // cannot take is refused on the screen as it was.
    std::optional<Progress> progress;
    BandAnalysis band = runEngines(d, frequencies, engineSlots(), [&](const SweepProgress& p) {
        if (screen.escapePressed()) return false;
        if (!progress) progress.emplace(screen, frequencies);
        progress->show(p);
        return true;
    });
    if (band.end == AnalysisEnd::Done && progress) progress->finish();
    return band;
}

}  // namespace torva

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "analysis/analysis.h"
#include "format/text.h"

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
    // `placeRow`: the row saying where over ground, empty in free space.
    Progress(Screen& screen, const std::string& placeRow)
        : screen_(screen), started_(Clock::now()), lastFinished_(started_) {
        screen_.clear();
        screen_.locate(2, 1);
        if (placeRow.empty()) {
            screen_.print(" Analysing the array in the NEC-2 engine nec2c (free space)");
        } else {
            screen_.print(" Analysing the array in the NEC-2 engine nec2c");
            screen_.print(placeRow);
        }
        screen_.locate(12, 1);
        screen_.print(" Esc stops the analysis.");
        bar_.drawFrame(screen_);
    }

    // The order matters: the counts and the time of the last finish are stored first, because
    // timeLeft() reads those members and not `p`.
    void show(const RefineProgress& p) {
        const std::string work = atWork(p);
        if (work != shownWork_) {
            shownWork_ = work;
            write(4, work);
        }
        // The stored count starts at 0, so this row stays off the screen until refinement has
        // added a frequency.
        if (p.added != shownAdded_) {
            shownAdded_ = p.added;
            write(5, cat(" Refining:", float(p.added), " frequencies added where the curves change fast"));
        }
        if (p.done != shownDone_) {
            // The clock is read only when the count changes, so between two finishes the estimate
            // in timeLeft() runs down with the time passed.
            shownDone_ = p.done;
            lastFinished_ = Clock::now();
        }
        // Taking the larger value keeps the expected count from falling below the total already
        // known, which matters because timeLeft() subtracts unsigned counts.
        shownExpected_ = std::max(p.expected, p.total);
        share_ = progressShare(p, share_);
        bar_.fillTo(screen_, share_);
        const std::string left = timeLeft();
        if (left != shownLeft_) {
            shownLeft_ = left;
            write(10, left);
        }
        screen_.present();
    }

    // Every frequency is done.
    void finish() {
        // The expected count is an estimate, so the bar may still be short of its end when the run
        // is over; this fills the rest.
        bar_.fillTo(screen_, 1);
        screen_.present();
    }

private:
    static std::string atWork(const RefineProgress& p) {
        const std::string count = cat(", done", float(p.done), " of", float(p.total));
        if (p.engines.running == 0) return cat(" Frequencies done", float(p.done), " of", float(p.total));
        if (p.lowest == p.highest) return cat(" Frequency", p.lowest, " MHz", count);
        return cat(" Frequencies", p.lowest, " to", p.highest, " MHz", count);
    }

    void write(int row, const std::string& text) { writeProgressRow(screen_, row, text); }

    // The time the finished frequencies took each, on average, times the
    // frequencies left, less the time since the last one finished.
    std::string timeLeft() const {
        // Nothing finished means no average yet, and the division below would be by zero.
        if (shownDone_ == 0) return timeLeftRow(std::nullopt);
        const auto now = Clock::now();
        const double finished_s = std::chrono::duration<double>(lastFinished_ - started_).count();
        const double since_s = std::chrono::duration<double>(now - lastFinished_).count();
        const double perFrequency_s = finished_s / double(shownDone_);
        // With 10 frequencies done in 20 s, 25 expected and 3 s since the last finish: 2 s each,
        // 15 left, 30 - 3 = 27 s.
        return timeLeftRow(secondsLeft(perFrequency_s, double(shownExpected_ - shownDone_), since_s));
    }

    Screen& screen_;
    Clock::time_point started_;
    Clock::time_point lastFinished_;
    std::string shownWork_;
    size_t shownAdded_ = 0, shownDone_ = 0, shownExpected_ = 0;
    double share_ = 0;
    std::string shownLeft_;
    ProgressBar bar_{40, 96, 599, 127};
};

}  // namespace

// The frame lies two pixels outside the bar, which leaves a gap of one pixel that filling never
// touches.
void ProgressBar::drawFrame(Screen& s) const {
    s.line(left_ - 2, top_ - 2, right_ + 2, top_ - 2);
    s.line(right_ + 2, top_ - 2, right_ + 2, bottom_ + 2);
    s.line(right_ + 2, bottom_ + 2, left_ - 2, bottom_ + 2);
    s.line(left_ - 2, bottom_ + 2, left_ - 2, top_ - 2);
}

// Draws only the columns not yet filled, so a smaller share than before changes nothing. With
// left_ 40 and right_ 599 the width is 560, and a share of 0.5 fills up to column 319; a share of
// 0 gives column 39, left of the bar.
void ProgressBar::fillTo(Screen& s, double share) {
    const int width = right_ - left_ + 1;
    const int to = left_ + int(double(width) * std::clamp(share, 0.0, 1.0)) - 1;
    for (int x = filled_ + 1; x <= to; ++x) s.line(x, top_, x, bottom_);
    filled_ = std::max(filled_, to);
}

// Held at 0 when the unit in work takes longer than the estimate allowed.
double secondsLeft(double perUnit_s, double unitsLeft, double since_s) {
    return std::max(0.0, perUnit_s * unitsLeft - since_s);
}

std::string timeLeftRow(std::optional<double> left_s) {
    if (!left_s) return " Time left: estimating";
    return cat(" Time left: about", float(std::ceil(*left_s)), " s");
}

std::string oneRow(std::string line) {
    if (line.size() > size_t(kColumns) - 1) line.resize(size_t(kColumns) - 1);
    return line;
}

std::string bandsTail(const BandsThatMatter& bands) {
    if (bands.whole()) return ".";
    const size_t n = bands.ranges.size();
    return cat(", in the", float(n), n == 1 ? " band that matters." : " bands that matter.");
}

// The long form of the place is used only if the whole row fits uncut in kColumns - 1 characters;
// otherwise the short form is, and oneRow cuts that if it is still too long.
std::string rowWithPlace(const std::string& lead, const Design& d, const Ground& g, const std::string& tail) {
    const std::string whole = lead + groundPlace(d, g) + tail;
    return oneRow(whole.size() < size_t(kColumns) ? whole : lead + groundPlaceShort(d, g) + tail);
}

std::string withBandsTail(const std::string& head, const BandsThatMatter& bands) {
    const std::string whole = head + bandsTail(bands);
    if (whole.size() < size_t(kColumns) || bands.whole()) return oneRow(whole);
    const size_t n = bands.ranges.size();
    return oneRow(cat(head, ", in", float(n), n == 1 ? " band." : " bands."));
}

std::string placeRow(const std::string& lead, const Design& d, const Ground& g, const BandsThatMatter& bands) {
    if (const std::string whole = lead + groundPlace(d, g) + bandsTail(bands); whole.size() < size_t(kColumns))
        return whole;
    return withBandsTail(lead + groundPlaceShort(d, g), bands);
}

void writeProgressRow(Screen& s, int row, const std::string& text) {
    s.locate(row, 1);
    std::string padded = oneRow(text);
    // The blanks overwrite what remains of a longer text written to this row before.
    padded.resize(size_t(kColumns) - 1, ' ');
    s.print(padded, false);
}

BandAnalysis analyseBand(Screen& screen, const Design& d, const AnalysisContext& context,
                         std::vector<BandPoint>& freeSpaceTwin) {
    // The progress screen appears once the engines run: a design the engine
    // cannot take is refused on the screen as it was.
    std::optional<Progress> progress;
    const Ground& ground = context.ground();
    const bool overGround = ground.overGround();
    // The progress is shown before Escape is looked for, so that a sweep
    // stopped shows where it stood when it stopped.
    const RefineWatch watch = [&](const RefineProgress& p) {
        if (!progress)
            progress.emplace(screen, overGround ? rowWithPlace(" ", d, ground, ", and in free space beside it") : "");
        progress->show(p);
        return !screen.escapePressed();
    };
    BandAnalysis band;
    freeSpaceTwin.clear();
    if (overGround) {
        BandWithTwin both =
            refinedSweepWithFreeSpaceTwin(d, ground, engineSlots(), kBandPictureColumns, watch, context.bands());
        band = std::move(both.overGround);
        if (both.freeSpace.end == AnalysisEnd::Done) freeSpaceTwin = std::move(both.freeSpace.points);
    } else {
        band = std::move(refinedSweeps({d}, engineSlots(), kBandPictureColumns, watch, Ground(), context.bands()).front());
    }
    if (band.end == AnalysisEnd::Done && progress) progress->finish();
    return band;
}

SearchProgressScreen::SearchProgressScreen(Screen& screen, const std::string& title, const std::string& placeLine,
                                           const std::string& escapeLine)
    : screen_(screen), started_(std::chrono::steady_clock::now()) {
    screen_.clear();
    screen_.locate(2, 1);
    screen_.print(title);
    screen_.print(oneRow(placeLine));
    screen_.locate(14, 1);
    screen_.print(escapeLine);
    bar_.drawFrame(screen_);
}

void SearchProgressScreen::write(int row, const std::string& text) { writeProgressRow(screen_, row, text); }

// Can be called with a partial share: 30 s elapsed at 0.25 means 120 s for the whole, of which
// 0.75 or 90 s is left. A share of 0 gives no estimate and avoids dividing by zero.
void SearchProgressScreen::finish(double share) {
    bar_.fillTo(screen_, share);
    std::optional<double> left_s;
    if (share > 0) {
        const double elapsed_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        left_s = secondsLeft(elapsed_s / share, 1.0 - share, 0.0);
    }
    write(12, timeLeftRow(left_s));
    screen_.present();
}

}  // namespace torva

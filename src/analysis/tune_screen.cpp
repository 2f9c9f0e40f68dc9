/*
 * Runs the feeder search with a live progress display, then sets the design's present feeder
 * beside the one chosen and waits for a key. The search calls back into a lambda that reads Esc
 * and passes each progress report to the progress screen, which estimates the work and time left.
 * The finished tuning is then checked for failure, then for having no candidates, before its
 * chosen index is used. The design is written only at the very end, after K, so each earlier
 * return leaves it untouched.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "analysis/tune.h"
#include "console/text.h"
#include "model/feeder.h"
#include "model/units.h"

// Key T of the band picture: the feeder tuned in the engine, its progress,
// the candidates tried and the choice, and keeping it.

namespace torva {

namespace {

using Clock = std::chrono::steady_clock;

// The panel caption names these colours in words, so a change here needs the caption changed too.
constexpr int kYellow = 14;
constexpr int kGreen = 10;

// The progress screen: the feeder being tried, the best so far, a bar over
// the frequencies the whole tuning is expected to analyse, and the time
// left.
class TuneProgressScreen {
public:
    // Draws the parts that stay put, once; show() then rewrites only its own rows and extends the
    // bar. The clock starts here, at the first progress report, so time spent before that report
    // is not in the estimate.
    explicit TuneProgressScreen(Screen& screen) : screen_(screen), started_(Clock::now()) {
        screen_.clear();
        screen_.locate(2, 1);
        screen_.print(" Tuning the feeder in the NEC-2 engine nec2c: feeders from 50 to 600 ohms");
        screen_.locate(14, 1);
        screen_.print(" Esc stops the tuning and shows the best feeder found so far.");
        drawBarFrame(screen_, kLeft, kTop, kRight, kBottom);
    }

    void show(const TuneProgress& t) {
        write(4, cat(" Step", float(t.step + 1), " of up to", float(t.steps),
                     t.step == 0 ? ": the coarse grid," : ": finer, around the best,", float(t.inStep),
                     " feeders at once"));
        write(5, cat(" Trying feeder", pat("####", t.feeder), " ohms  (", float(t.candidatesDone), " of",
                     float(t.candidatesKnown), " feeders finished)"));
        write(6, t.best ? cat(" Best so far:", pat("####", t.best->ZCHAR), " ohms, worst SWR",
                              pat("##.##", t.best->fit.worstSwr), " on", pat("####", t.best->fit.reference),
                              " ohms, lowest F/B", pat("###.#", t.best->lowestFrontToBack), " dB")
                        : std::string(" Best so far: none finished yet"));
        // The frequencies still to come: the rest of this step, then two
        // feeders a finer step, each taking as many as those finished took.
        const size_t done = t.runsBefore + t.sweep.done;
        // Feeders finished in the present step are taken out of the divisor, because runsBefore
        // counts earlier steps only: 600 runs before, 13 done of which 1 in this step, gives 600 /
        // 12 = 50 each. During the first step there is no such history, so the step's own total is
        // shared among its feeders.
        const double perFeeder = t.candidatesDone > 0 && t.runsBefore > 0
                                     ? double(t.runsBefore) / double(t.candidatesDone - t.sweep.designsDone)
                                     : double(t.sweep.total) / double(std::max<size_t>(t.inStep, 1));
        // With 600 runs before, 100 in this step, 50 a feeder, and step 1 of 4 steps (counted from
        // 0), two steps remain: 700 + 50 * 2 * 2 = 900.
        const double expected = double(t.runsBefore + t.sweep.total) + perFeeder * 2.0 * double(t.steps - 1 - t.step);
        fillTo(expected > 0 ? double(done) / expected : 0);
        // Without a finished frequency there is no rate to project from, and the division below
        // would be by zero.
        if (done > 0) {
            const double elapsed_s = std::chrono::duration<double>(Clock::now() - started_).count();
            // The average pace so far is applied to the rest: 30 s for 300 of 900 leaves 60 s. The
            // floor at zero covers a count that has passed the estimate.
            const double left_s = std::max(0.0, elapsed_s / double(done) * (expected - double(done)));
            write(12, cat(" Time left: about", float(std::ceil(left_s)), " s"));
        } else {
            write(12, " Time left: estimating");
        }
        screen_.present();
    }

private:
    static constexpr int kLeft = 40, kRight = 599, kTop = 128, kBottom = 159;

    void write(int row, const std::string& text) { writeProgressRow(screen_, row, text); }

    // The bar only grows: an estimate that rises leaves it where it was.
    void fillTo(double fraction) {
        // The last column to fill, both ends included: 0 gives 39, just left of the bar, so
        // nothing is drawn; 0.5 gives 319; 1 gives kRight.
        const int to = kLeft + int((kRight - kLeft + 1) * std::clamp(fraction, 0.0, 1.0)) - 1;
        // Only columns not yet filled are drawn, and none when the new end lies at or left of the
        // old one.
        for (int x = filled_ + 1; x <= to; ++x) screen_.line(x, kTop, x, kBottom);
        filled_ = std::max(filled_, to);
    }

    Screen& screen_;
    Clock::time_point started_;
    // The last column filled; one left of the frame means an empty bar.
    int filled_ = kLeft - 1;
};

// One line of the table of candidates.
std::string candidateRow(const std::string& lead, const FeederCandidate& c, const std::string& note) {
    // An infinite worst SWR, from a point of negative resistance, has no figure to print, so a
    // word takes its column.
    return cat(lead, pat("#####", c.ZCHAR), "   ", pat("#####", c.fit.reference), "    ",
               std::isfinite(c.fit.worstSwr) ? cat(pat("###.##", c.fit.worstSwr)) : std::string("   none"), "     ",
               pat("###.##", c.lowestGain), "      ", pat("###.#", c.lowestFrontToBack), note);
}

// The balun of the program's advice that takes the reference to the line.
std::string balunLine(double reference) {
    const std::string from = cat(" from", pat("####", reference), " ohms to the line.");
    switch (balunFor(float(reference))) {
    case Balun::OneToOne: return " Balun: a 50 ohm 1:1 balun" + from;
    case Balun::TwoToOne: return " Balun: a 2:1 balun" + from;
    case Balun::FourToOne: return " Balun: a 4:1 balun" + from;
    case Balun::None: break;
    }
    return " Balun: none of the program's advice matches so low a reference.";
}

// The feedline for the chosen feeder with the design's own tubes, when the
// feedline utility has been given their size.
std::string tubeLine(const Design& d, float zchar) {
    // Written as a negation so that zero, negative and NaN sizes all end here.
    if (!(d.FLDIA > 0)) return " Feedline: no tube size entered yet (the feedline utility asks for it).";
    const bool square = d.FLSQR == "Y";
    // A square tube enters the spacing formula as its size times kSquareTubeFactor, while the rows
    // below still print the size as entered.
    const float spacing = tubeSpacing(zchar, square ? kSquareTubeFactor * d.FLDIA : d.FLDIA);
    if (metricDisplay(d))
        return cat(" Feedline: tubes of", pat("##.#", inchesToMillimetres(d.FLDIA)), " mm at",
                   pat("###.#", inchesToMillimetres(spacing)), " mm centre to centre");
    return cat(" Feedline: tubes of", pat("#.###", d.FLDIA), " inch at", pat("#.###", spacing),
               " inches centre to centre");
}

// The result screen's last row, then a key back to the band picture.
void anyKeyReturns(Screen& s) {
    s.locate(29, 1);
    anyKeyReturnsToBandPicture(s);
}

}  // namespace

bool feederTuningScreen(Screen& s, Design& d, const std::vector<BandPoint>& current) {
    if (std::string refusal = modelRefusal(d); !refusal.empty()) {
        s.clear();
        s.locate(1, 1);
        s.print(refusal, false);
        anyKeyReturns(s);
        return false;
    }
    // Built by the first report rather than here, so the screen is not cleared for progress until
    // there is some to show. It is declared outside the lambda to last through all the reports.
    std::optional<TuneProgressScreen> progress;
    const FeederTuning tuning = tuneFeeder(d, engineSlots(), [&](const TuneProgress& t) {
        // False ends the search but keeps the candidates already finished, so Esc can still lead
        // to the result screen.
        if (s.escapePressed()) return false;
        if (!progress) progress.emplace(s);
        progress->show(t);
        return true;
    });
    s.clear();
    if (tuning.end == AnalysisEnd::Failed) {
        s.locate(1, 1);
        s.print(tuning.problem, false);
        anyKeyReturns(s);
        return false;
    }
    if (tuning.candidates.empty()) {
        s.locate(1, 1);
        s.print(" The tuning was stopped before any feeder was finished.", false);
        anyKeyReturns(s);
        return false;
    }

    // The present feeder is judged from the band picture's points, passed in, so it goes through
    // the same figures as the candidates without another sweep here.
    const FeederCandidate now = candidateOf(d, d.ZCHAR, current);
    const FeederCandidate& chosen = tuning.candidates[tuning.chosen];
    s.locate(1, 1);
    s.print(cat(" Feeder tuning in nec2c:", float(tuning.candidates.size()), " feeders,",
                float(tuning.engineRuns), " frequencies analysed",
                tuning.end == AnalysisEnd::Stopped ? " (stopped)" : ""), false);
    // Each curve is drawn against its own best reference, not a common one. The entries point into
    // now and chosen, which must outlive the drawing.
    const std::vector<SwrCurve> curves = {{&now.points, now.fit.reference, kYellow},
                                          {&chosen.points, chosen.fit.reference, kGreen}};
    drawSwrPanel(s, d, 2,
                 cat(" SWR now,", pat("####", now.ZCHAR), " on", pat("####", now.fit.reference),
                     " ohms (yellow); chosen,", pat("####", chosen.ZCHAR), " on", pat("####", chosen.fit.reference),
                     " ohms (green)"),
                 curves);

    s.locate(10, 1);
    s.print("       Feeder Z  Reference  Worst SWR  Lowest gain  Lowest F/B", false);
    s.locate(11, 1);
    s.print("         ohms      ohms                   dBi          dB", false);
    int row = 12;
    s.locate(row++, 1);
    s.print(candidateRow(" now ", now, "   the design's feeder"), false);
    // Row 12 holds the present feeder, so rows 13 to 26 take at most 14 candidates; row 27 is kept
    // for the line that names the choice.
    for (size_t i = 0; i < tuning.candidates.size() && row <= 26; ++i) {
        s.locate(row++, 1);
        s.print(candidateRow("     ", tuning.candidates[i], i == tuning.chosen ? "   <- chosen" : ""), false);
    }

    s.locate(27, 1);
    s.print(cat(" Chosen: feeder", pat("####", chosen.ZCHAR), " ohms (Zin by the formula", pat("####", chosen.Zin),
                " ohms), best reference", pat("####", chosen.fit.reference), " ohms"),
            false);
    s.locate(28, 1);
    s.print(balunLine(chosen.fit.reference), false);
    s.locate(29, 1);
    s.print(tubeLine(d, chosen.ZCHAR), false);
    s.locate(30, 1);
    s.print(" K keeps the chosen feeder; any other key returns to the band picture.", false);
    const Key key = s.waitKey();
    if (key != "K" && key != "k") return false;

    // Saved before the overwrite, for the message that shows old and new values.
    const float oldZchar = d.ZCHAR, oldZin = d.Zin;
    // ZCHAR and Zin are set together because Zin follows from ZCHAR by the formula; changing one
    // alone would leave the design inconsistent.
    d.ZCHAR = chosen.ZCHAR;
    d.Zin = chosen.Zin;
    s.clear();
    s.print(" ");
    s.print(cat(" Feeder impedance ZCHAR", pat("####", oldZchar), " ->", pat("####", d.ZCHAR),
                " ohms, input impedance Zin", pat("####", oldZin), " ->", pat("####", d.Zin), " ohms."));
    s.print(" Nothing else of the design has changed; it stays calculated.");
    s.print(" ");
    s.continuePrompt(" ");
    return true;
}

}  // namespace torva

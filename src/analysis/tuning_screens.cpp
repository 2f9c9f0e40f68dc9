#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "analysis/analysis.h"
#include "analysis/colours.h"
#include "analysis/tuning_screens.h"
#include "format/text.h"
#include "model/feeder.h"
#include "model/units.h"

// Key T of the band picture: the feeder tuned in the engine, its progress,
// the candidates tried and the choice, and keeping it.

namespace torva {

namespace {


using palette::kGreen;
using palette::kYellow;

// A worst SWR in a sentence; "none" when no balun matches (a point of
// negative resistance).
std::string swrText(double swr) { return std::isfinite(swr) ? spaced(pat("###.##", swr)) : std::string(" none"); }

// The progress screen: the feeder being tried, the best so far, a bar over
// the frequencies the whole tuning is expected to analyse, and the time
// left.
class TuneProgressScreen : SearchProgressScreen {
public:
    TuneProgressScreen(Screen& screen, const std::string& placeLine)
        : SearchProgressScreen(screen, " Tuning the feeder in the NEC-2 engine nec2c: feeders from 73 to 600 ohms",
                               placeLine, " Esc stops the tuning and shows the best feeder found so far.") {}

    void show(const TuneProgress& t) {
        write(4, cat(" Step", float(t.step + 1), " of up to", float(t.steps),
                     t.step == 0 ? ": the coarse grid," : ": finer, around the best,", float(t.inStep),
                     " feeders at once"));
        write(5, cat(" Trying feeders", pat("####", t.lowestFeeder), " to", pat("####", t.highestFeeder), " ohms  (",
                     float(t.candidatesDone), " of", float(t.candidatesKnown), " feeders finished)"));
        if (t.best) {
            write(6, cat(" Best so far:", spaced(pat("####", t.best->ZCHAR)), " ohms with a ",
                         balunName(t.best->balun.balun), " balun, worst SWR", swrText(t.best->balun.worstSwr)));
            write(7, cat("   lowest gain", spaced(pat("###.##", t.best->lowestGain)), " dBi, lowest F/B",
                         spaced(pat("###.#", t.best->lowestFrontToBack)), " dB"));
        } else {
            write(6, " Best so far: none finished yet");
        }
        // The frequencies still to come: the feeders share them, and the
        // finer steps add only the few their new feeders need.
        const double expected = double(t.frequenciesExpected);
        finish(expected > 0 ? double(t.frequenciesDone) / expected : 0);
    }
};

// One line of the table of candidates, below kTableHeading.
constexpr const char* kTableHeading = "       Feeder ohms  Balun  Worst SWR  Lowest gain dBi  Lowest F/B dB";
std::string candidateRow(const std::string& lead, const FeederCandidate& c, const std::string& note) {
    return cat(lead, "    ", pat("#####", c.ZCHAR), "       ", balunName(c.balun.balun), "    ",
               std::isfinite(c.balun.worstSwr) ? cat(pat("###.##", c.balun.worstSwr)) : std::string("  none"),
               "         ", pat("###.##", c.lowestGain), "         ", pat("###.#", c.lowestFrontToBack), note);
}

// The rows that show the candidates: the design's own feeder first, then
// as many of the others as there is room for, the chosen one among them.
std::vector<size_t> shownCandidates(size_t count, size_t chosen, size_t room) {
    const size_t first = count <= room ? 0 : std::min(chosen - std::min(chosen, room / 2), count - room);
    std::vector<size_t> shown;
    for (size_t i = first; i < count && shown.size() < room; ++i) shown.push_back(i);
    return shown;
}

// The choice's rule in one row.
std::string ruleLine(const std::vector<FeederCandidate>& tried) {
    return cat(" Rule: worst SWR up to", spaced(pat("###.##", acceptableSwr(tried))), "; lowest gain within",
               spaced(pat("#.#", kGainMargin)), " dB of the best; best F/B");
}

// The feedline for the chosen feeder with the design's own tubes, when the
// feedline utility has been given their size.
std::string tubeLine(const Design& d, float zchar) {
    if (!(d.FLDIA > 0)) return " Feedline: no tube size entered yet (the feedline utility asks for it).";
    const float spacing = withFeeder(d, zchar).FLSPC;
    if (metricDisplay(d))
        return cat(" Feedline: tubes of", spaced(pat("##.#", inchesToMillimetres(d.FLDIA))), " mm at",
                   spaced(pat("###.#", inchesToMillimetres(spacing))), " mm centre to centre");
    return cat(" Feedline: tubes of", spaced(pat("#.###", d.FLDIA)), " inch at", spaced(pat("#.###", spacing)),
               " inches centre to centre");
}

}  // namespace

std::vector<std::string> balunAdviceRows(Balun advised, const BalunFit& advice, const BalunFit& best) {
    const std::string lead = advised == Balun::None
                                 ? cat(" The calculation's table advice: no balun (Zin below 30 ohms), worst SWR")
                                 : cat(" The calculation's table advice: ", balunName(advised), ", worst SWR");
    if (best.balun != advised && best.worstSwr < advice.worstSwr)
        return {cat(lead, swrText(advice.worstSwr), ";"),
                cat(" in the engine a ", balunName(best.balun), " balun does better:", swrText(best.worstSwr))};
    return {cat(lead, swrText(advice.worstSwr), ";"), " in the engine no other balun does better."};
}

bool feederTuningScreen(Screen& s, Design& d, const std::vector<BandPoint>& current, const AnalysisContext& context) {
    if (refuseUnmodelled(s, d)) return false;
    const Ground& ground = context.ground();
    const BandsThatMatter& bands = context.bands();
    // Where the feeders are measured: the band picture's place, and the
    // bands that matter when not the whole band.
    const std::string place = placeRow(" Measured ", d, ground, bands);
    std::optional<TuneProgressScreen> progress;
    const FeederTuning tuning = tuneFeeder(
        d, engineSlots(), kBandPictureColumns, progressOnScreen<TuneProgressScreen, TuneProgress>(s, progress, place),
        ground, bands);
    if (searchShowsNothing(s, tuning.end, tuning.problem, !tuning.candidates.empty(),
                           " The tuning was stopped before any feeder was finished."))
        return false;
    s.clear();

    const FeederCandidate now = candidateOf(d, d.ZCHAR, inBands(current, bands), bands);
    const FeederCandidate& chosen = tuning.candidates[tuning.chosen];
    s.locate(1, 1);
    s.print(cat(" Feeder tuning in nec2c:", float(tuning.candidates.size()), " feeders,",
                float(tuning.engineRuns), " frequencies analysed",
                tuning.end == AnalysisEnd::Stopped ? " (stopped)" : ""), false);
    const std::vector<SwrCurve> curves = {
        {&now.points, double(balunReference(now.balun.balun)), kYellow, &bands},
        {&chosen.points, double(balunReference(chosen.balun.balun)), kGreen, &bands}};
    drawSwrPanel(s, d, 2,
                 cat(" SWR on 50-ohm coax: now,", spaced(pat("####", now.ZCHAR)), " ohms, ",
                     balunName(now.balun.balun), " (yellow); chosen,", spaced(pat("####", chosen.ZCHAR)),
                     " ohms, ", balunName(chosen.balun.balun), " (green)"),
                 curves);

    s.locate(9, 1);
    s.print(kTableHeading, false);
    int row = 10;
    s.locate(row++, 1);
    s.print(candidateRow(" now ", now, ""), false);
    for (size_t i : shownCandidates(tuning.candidates.size(), tuning.chosen, 13)) {
        s.locate(row++, 1);
        s.print(candidateRow("     ", tuning.candidates[i], i == tuning.chosen ? "  <- chosen" : ""), false);
    }
    s.locate(24, 1);
    s.print(place, false);

    s.locate(25, 1);
    s.print(ruleLine(tuning.candidates), false);
    s.locate(26, 1);
    s.print(cat(" Chosen: feeder", spaced(pat("####", chosen.ZCHAR)), " ohms, Zin by the formula",
                spaced(pat("####", chosen.Zin)), " ohms, ", balunName(chosen.balun.balun), " balun"),
            false);
    row = 27;
    const Balun advised = balunFor(chosen.Zin);
    for (const std::string& line : balunAdviceRows(advised, throughBalun(chosen.points, advised), chosen.balun)) {
        s.locate(row++, 1);
        s.print(line, false);
    }
    s.locate(29, 1);
    s.print(tubeLine(d, chosen.ZCHAR), false);
    s.locate(30, 1);
    s.print(" K keeps the chosen feeder; any other key returns to the band picture.", false);
    const Key key = s.waitKey();
    if (key != "K" && key != "k") return false;

    const Design before = d;
    d = withFeeder(d, chosen.ZCHAR);
    s.clear();
    s.print(" ");
    s.print(cat(" Feeder impedance ZCHAR", spaced(pat("####", before.ZCHAR)), " ->", spaced(pat("####", d.ZCHAR)),
                " ohms, input impedance Zin", spaced(pat("####", before.Zin)), " ->", spaced(pat("####", d.Zin)),
                " ohms."));
    if (d.FLDIA > 0) {
        if (metricDisplay(d))
            s.print(cat(" Feedline spacing", spaced(pat("###.#", inchesToMillimetres(before.FLSPC))), " ->",
                        spaced(pat("###.#", inchesToMillimetres(d.FLSPC))), " mm for the same tubes."));
        else
            s.print(cat(" Feedline spacing", spaced(pat("#.###", before.FLSPC)), " ->", spaced(pat("#.###", d.FLSPC)),
                        " inches for the same tubes."));
    }
    s.print(advised == Balun::None ? std::string(" The calculation advises no balun for it.")
                                   : cat(" The calculation advises a ", balunName(advised), " balun for it."));
    s.print(" Nothing else of the design has changed; it stays calculated.");
    s.print(" ");
    s.continuePrompt(" ");
    return true;
}

}  // namespace torva

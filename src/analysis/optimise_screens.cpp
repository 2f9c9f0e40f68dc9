#include "analysis/optimise_screens.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "analysis/analysis.h"
#include "analysis/colours.h"
#include "engine/searches/optimise_search.h"
#include "format/text.h"
#include "model/feeder.h"
#include "model/units.h"

// Key O of the band picture: the array's shape and feeder optimised in the
// engine for the band and the boom the builder has, its progress, the
// designs found beside the current one, and keeping the chosen one.

namespace torva {

namespace {


using palette::kGreen;
using palette::kYellow;

// The boom as the design's display shows it: feet, or metres.
float boomShown(const Design& d, float inches) {
    return metricDisplay(d) ? inchesToMetres(inches) : inchesToFeet(inches);
}
// The inverse of boomShown: the typed number goes back to inches, the unit in which the limits and
// the design hold the boom. The trip there and back through float need not return the same bits,
// which is why askLimits treats the default apart.
float boomTyped(const Design& d, double shown) {
    return metricDisplay(d) ? metresToInches(float(shown)) : feetToInches(float(shown));
}
std::string boomUnit(const Design& d) { return metricDisplay(d) ? "m" : "ft"; }
// The pattern follows the unit: two decimals for metres, one for feet. The text is therefore
// rounded, while boomShown keeps the full float value.
Patterned boomValue(const Design& d, float inches) {
    return metricDisplay(d) ? pat("###.##", boomShown(d, inches)) : pat("####.#", boomShown(d, inches));
}

// A number in a sentence without the padding of its format.
std::string trimmedNumber(const Patterned& value) { return spaced(value).substr(1); }

// TAU as the line of changes shows it: two decimals, or three when the
// third is not 0.
std::string tauText(float tau) {
    // Formats with three decimals, then drops one closing zero at most: 0.920 becomes 0.92, 0.925
    // stays, and 0.900 becomes 0.90, not 0.9.
    const std::string three = trimmedNumber(pat("#.###", tau));
    return three.size() > 1 && three.back() == '0' ? three.substr(0, three.size() - 1) : three;
}

// Asks one limit until the answer is Enter alone (the default), or a number
// `refusal` takes; its refusal is one line, and the question is asked
// again. Escape: nothing.
std::optional<double> askLimit(Screen& s, const std::string& question, double shownDefault,
                               const Patterned& defaultText, const std::function<std::string(double)>& refusal) {
    // The default goes in twice: as rounded text for the question and as the full number for
    // askValue, so Enter does not bring in the rounding of the display.
    return s.askValue(cat(question, " (Enter for", spaced(defaultText), "): "), shownDefault, refusal);
}

// The limits, each asked on a line of its own; nothing when the user
// leaves with Escape.
std::optional<OptimiseLimits> askLimits(Screen& s, const Design& d) {
    OptimiseLimits limits;
    s.clear();
    s.print(" Optimise the array in the NEC-2 engine nec2c: TAU, SIGMA and the feeder are");
    s.print(" searched for the most forward gain where the band is weakest, within the");
    s.print(" limits below. The band and the rear element stay. Enter alone keeps a value.");
    s.print(" ");
    // Kept in inches as the exact value that an untouched default must give back.
    const float designBoom = d.BL;
    const std::optional<double> boom =
        askLimit(s, cat(" Longest boom, ", metricDisplay(d) ? "metres" : "feet"), double(boomShown(d, designBoom)),
                 boomValue(d, designBoom), [&](double shown) {
                     // An answer equal to the shown default stands for the design's own boom,
                     // taken without converting it back. With a boom of 250 inches the question
                     // shows 20.8 feet but the default is 20.8333: Enter gives exactly 250, while
                     // typing 20.8 gives about 249.6. The equality test works because both sides
                     // come from the same boomShown call on the same float.
                     const float inches = shown == double(boomShown(d, designBoom)) ? designBoom : boomTyped(d, shown);
                     return engineRow(boomRefusal(d, inches));
                 });
    if (!boom) return std::nullopt;
    // Must choose the inches in the same way as the check above, or the stored limit could differ
    // from the value boomRefusal accepted.
    limits.longestBoom = *boom == double(boomShown(d, designBoom)) ? designBoom : boomTyped(d, *boom);
    const std::optional<double> most =
        askLimit(s, " Most elements", kDefaultMostElements, pat("##", float(kDefaultMostElements)), [](double n) {
            // Whole numbers only, so the conversion to int below loses nothing. A NaN fails the
            // comparisons and is refused too.
            if (n >= kFewestElementsAccepted && n <= kMostElementsAccepted && n == std::floor(n)) return std::string();
            return cat(" The element count must be a whole number from 4 to", float(kMostElementsAccepted), ".");
        });
    if (!most) return std::nullopt;
    limits.mostElements = int(*most);
    const std::optional<double> swr =
        askLimit(s, " Worst SWR allowed on 50-ohm coax", kDefaultWorstSwr, pat("#.##", kDefaultWorstSwr), [](double value) {
            // An SWR cannot be below 1, the value of a perfect match. Written as value >= 1 so
            // that a NaN is refused as well.
            return value >= 1 ? std::string() : std::string(" The SWR must be 1 or more.");
        });
    if (!swr) return std::nullopt;
    limits.worstSwr = *swr;
    const std::optional<double> fb = askLimit(
        s, " Lowest front-to-back allowed, dB", kDefaultLowestFrontToBack, pat("##.#", kDefaultLowestFrontToBack),
        [](double value) {
            // Negative values are accepted, since a front-to-back below 0 dB means more gain to
            // the rear. The bound also refuses infinities and NaN.
            return std::abs(value) < 1000 ? std::string() : std::string(" The front-to-back must be a number of dB.");
        });
    if (!fb) return std::nullopt;
    limits.lowestFrontToBack = *fb;
    return limits;
}

// A design's shape in one row: TAU, SIGMA, elements, boom, feeder.
std::string shapeText(const Design& d) {
    return cat(" TAU", spaced(pat("#.###", d.TAU)), "  SIGMA", spaced(pat("#.###", d.SIGMA)), " ", spaced(pat("##", d.N)),
               " elements  boom", spaced(boomValue(d, d.BL)), " ", boomUnit(d), "  feeder", spaced(pat("####", d.ZCHAR)),
               " ohms");
}

// An SWR that is infinite or not a number has no figure to print, so the word stands in its place.
std::string swrText(double swr) { return std::isfinite(swr) ? trimmedNumber(pat("###.##", swr)) : std::string("none"); }

std::string figuresText(const OptimiseCandidate& c) {
    return cat("   worst SWR ", swrText(c.balun.worstSwr), " (", balunName(c.balun.balun), "), lowest gain",
               spaced(pat("###.##", c.lowestGain)), " dBi, lowest F/B", spaced(pat("###.#", c.lowestFrontToBack)), " dB");
}

// The progress screen: the step, the designs tried, the best so far, a bar
// and the time left.
class OptimiseProgressScreen : SearchProgressScreen {
public:
    OptimiseProgressScreen(Screen& screen, const std::string& placeLine)
        : SearchProgressScreen(screen, " Optimising the array in the NEC-2 engine nec2c: TAU, SIGMA and the feeder",
                               placeLine, " Esc stops the search and shows the best design found so far.") {}

    // Rewrites rows 4 to 7 with the latest state, then passes the share done to the base class's
    // finish.
    void show(const OptimiseProgress& p) {
        // The empty first entry lets steps 1 to 3 index the array directly. The clamp below keeps
        // the index inside it, while the number printed is the step as reported.
        static const char* const kSteps[] = {"", ": the shapes the boom allows, screened",
                                             ": a closer look around the best",
                                             ": the best refined, frequency by frequency"};
        write(4, cat(" Step", float(p.step), " of", float(p.steps), kSteps[std::clamp(p.step, 1, 3)]));
        write(5, cat(" Designs tried", spaced(pat("####", float(p.tried))), ", engine solutions",
                     spaced(pat("######", float(p.frequencies)))));
        // No best exists until a first design has been analysed, so it is tested before it is
        // read.
        if (p.best) {
            write(6, cat(" Best so far:", shapeText(p.best->design)));
            write(7, figuresText(*p.best));
        } else {
            write(6, " Best so far: none analysed yet");
        }
        // The share comes in thousandths: 250 becomes 0.25.
        finish(double(p.share1000) / 1000.0);
    }
};

// The table of designs side by side: a label, then a column of 12 for each.
constexpr size_t kLabelWidth = 16;
// A label of 16 and columns of 12 mean that the current design and three others fill 64
// characters; tableRow cuts whatever passes the screen's width.
constexpr size_t kColumnWidth = 12;

// Strips the leading blanks of the number formats and sets the text flush right. "36.5" gets 8
// blanks before it to make 12. Text of 12 characters or more gets a single blank, which keeps it
// apart from its neighbour but pushes later columns right; comparing before subtracting keeps the
// unsigned difference from wrapping. Text of blanks alone gives an empty column, because min turns
// npos into the size.
std::string column(const std::string& text) {
    const std::string t = text.substr(std::min(text.find_first_not_of(' '), text.size()));
    return std::string(kColumnWidth > t.size() ? kColumnWidth - t.size() : 1, ' ') + t;
}

std::string tableRow(const std::string& label, const std::vector<const OptimiseCandidate*>& shown,
                     const std::function<std::string(const OptimiseCandidate&)>& value) {
    // The resize pads a short label and also cuts one longer than 16 characters, so the columns
    // start at the same place in each row.
    std::string row = label;
    row.resize(kLabelWidth, ' ');
    for (const OptimiseCandidate* c : shown) row += column(value(*c));
    return oneRow(row);
}

// Where the search measures: where the band picture analyses the array,
// and in the bands that matter.
std::string placeLine(const Design& d, const Ground& bandGround, const BandsThatMatter& bands) {
    return placeRow(" Measured ", d, bandGround, bands);
}

// The row under it with bands that matter: the search measures a guard
// above each band too.
std::string guardLine() {
    return cat(" Each band's top raised by", float(kResonanceGuard * 100),
               " %: a resonance just above a band counts.");
}

// The row under the limits that says how the chosen design stands: within
// them or the nearest; a design the search did not get to refine (it was
// stopped) is said to be so, and never said to be within them.
std::string chosenLine(const OptimiseCandidate& chosen) {
    // Being refined is tested first: within alone is not enough to claim the limits are met, as
    // refining can still change the figures.
    if (!chosen.refined)
        return chosen.within ? " Chosen, not refined: the best so far; refined, it may break the limits."
                             : " Chosen, not refined: none so far is within the limits; this is the nearest.";
    return chosen.within ? " Chosen: within the limits, the most gain where the band is weakest."
                         : " No design is within the limits: the nearest is chosen.";
}

}  // namespace

// Gives one line of old and new values, starting with a blank. Each boom is formatted by its own
// design's display unit, and the unit named at the end is that of the design after the change.
std::string changeLine(const Design& before, const Design& after) {
    return cat(" TAU ", tauText(before.TAU), "->", tauText(after.TAU), ", elements ", trimmedNumber(pat("##", before.N)),
               "->", trimmedNumber(pat("##", after.N)), ", feeder ", trimmedNumber(pat("####", before.ZCHAR)), "->",
               trimmedNumber(pat("####", after.ZCHAR)), " ohms, boom ", trimmedNumber(boomValue(before, before.BL)), "->",
               trimmedNumber(boomValue(after, after.BL)), " ", boomUnit(after));
}

bool optimiseScreen(Screen& s, Design& d, const std::vector<BandPoint>& current, const AnalysisContext& context) {
    if (refuseUnmodelled(s, d)) return false;
    const Ground& bandGround = context.ground();
    const BandsThatMatter& bands = context.bands();
    const std::optional<OptimiseLimits> asked = askLimits(s, d);
    if (!asked) return false;
    const OptimiseLimits& limits = *asked;
    std::optional<OptimiseProgressScreen> progress;
    const Optimisation o =
        optimiseOver(d, limits, bandGround, bands, engineSlots(), kBandPictureColumns,
                      progressOnScreen<OptimiseProgressScreen, OptimiseProgress>(s, progress, placeLine(d, bandGround, bands)));
    // Finished with nothing found: no shape parameter entry could make fits
    // the limits' boom and element count.
    const std::string noneFits = noDesignFits(limits);
    if (searchShowsNothing(s, o.end, o.problem, !o.best.empty(),
                           o.end == AnalysisEnd::Done
                               ? cat(" N", noneFits.substr(1), ": allow more.")
                               : std::string(" The search was stopped before any design was analysed.")))
        return false;
    s.clear();

    // The design now, measured as the search measures its own: over the
    // bands and their guards, from the frequencies the band picture analysed.
    const BandsThatMatter measured = guardedBands(d, bands);
    const OptimiseCandidate now =
        measureCandidate(d, EntryWay::TauSigma, inBands(current, measured), limits, measured);
    const OptimiseCandidate& chosen = o.best.front();
    s.locate(1, 1);
    s.print(oneRow(cat(" Optimised in nec2c:", float(o.tried), " designs tried,", float(o.engineSolutions),
                       " engine solutions", o.end == AnalysisEnd::Stopped ? " (stopped)" : "")),
            false);
    drawGainPanel(s, d, 2,
                  bandGround.overGround() ? " Gain at the take-off angle, dBi: now (yellow); chosen (green)"
                                          : " Forward gain, dBi: now (yellow); chosen (green)",
                  {{&now.points, kYellow, &measured}, {&chosen.points, kGreen, &measured}});

    std::vector<const OptimiseCandidate*> shown = {&now};
    for (const OptimiseCandidate& c : o.best) shown.push_back(&c);
    std::string heading(kLabelWidth, ' ');
    heading += column("now");
    heading += column("chosen");
    for (size_t i = 2; i < shown.size(); ++i) heading += column(cat(float(i)).substr(1));
    int row = 10;
    auto put = [&](const std::string& text) {
        s.locate(row++, 1);
        s.print(text, false);
    };
    put(oneRow(heading));
    put(tableRow(" TAU", shown, [](const OptimiseCandidate& c) { return cat(pat("#.###", c.design.TAU)); }));
    put(tableRow(" SIGMA", shown, [](const OptimiseCandidate& c) { return cat(pat("#.###", c.design.SIGMA)); }));
    put(tableRow(" Elements", shown, [](const OptimiseCandidate& c) { return cat(pat("##", c.design.N)); }));
    put(tableRow(cat(" Boom ", boomUnit(d)), shown,
                 [](const OptimiseCandidate& c) { return cat(boomValue(c.design, c.design.BL)); }));
    put(tableRow(" Feeder ohms", shown, [](const OptimiseCandidate& c) { return cat(pat("####", c.design.ZCHAR)); }));
    put(tableRow(" Balun", shown, [](const OptimiseCandidate& c) { return balunName(c.balun.balun); }));
    put(tableRow(" Worst SWR", shown, [](const OptimiseCandidate& c) { return swrText(c.balun.worstSwr); }));
    put(tableRow(" Lowest gain dBi", shown, [](const OptimiseCandidate& c) { return cat(pat("###.##", c.lowestGain)); }));
    put(tableRow(" Mean gain dBi", shown, [](const OptimiseCandidate& c) { return cat(pat("###.##", c.meanGain)); }));
    put(tableRow(" Lowest F/B dB", shown,
                 [](const OptimiseCandidate& c) { return cat(pat("###.#", c.lowestFrontToBack)); }));
    put(tableRow(" Frequencies", shown, [](const OptimiseCandidate& c) { return cat(float(c.points.size())).substr(1); }));
    put(tableRow(" Entered by", shown, [&](const OptimiseCandidate& c) {
        if (&c == &now) return std::string("-");
        return std::string(c.way == EntryWay::ElementCount ? "count+boom" : "TAU+SIGMA");
    }));

    s.locate(24, 1);
    s.print(oneRow(cat(" Limits: boom", spaced(boomValue(d, limits.longestBoom)), " ", boomUnit(d), ", at most",
                       float(limits.mostElements), " elements, worst SWR", spaced(pat("###.##", limits.worstSwr)),
                       ", lowest F/B", spaced(pat("###.#", limits.lowestFrontToBack)), " dB")),
            false);
    s.locate(25, 1);
    s.print(chosenLine(chosen), false);
    s.locate(26, 1);
    s.print(" SWR on 50-ohm coax through the balun named, over the frequencies analysed.", false);
    s.locate(27, 1);
    s.print(placeLine(d, bandGround, bands), false);
    if (!bands.whole()) {
        s.locate(29, 1);
        s.print(guardLine(), false);
    }
    if (o.end == AnalysisEnd::Stopped) {
        s.locate(28, 1);
        s.print(chosen.refined ? " Stopped: figures from the frequencies analysed so far; the chosen is refined."
                               : " Stopped: the figures are from the frequencies analysed so far.",
                false);
    }
    s.locate(30, 1);
    s.print(" K keeps the chosen design; any other key returns to the band picture.", false);
    const Key key = s.waitKey();
    if (key != "K" && key != "k") return false;

    const Design before = d;
    d = chosen.design;
    s.clear();
    s.print(" ");
    s.print(changeLine(before, d));
    s.print(cat(" SIGMA", spaced(pat("#.###", before.SIGMA)), " ->", spaced(pat("#.###", d.SIGMA)), ", input impedance Zin",
                spaced(pat("####", before.Zin)), " ->", spaced(pat("####", d.Zin)), " ohms."));
    const Balun advised = balunFor(d.Zin);
    s.print(advised == Balun::None ? std::string(" The calculation advises no balun for it.")
                                   : cat(" The calculation advises a ", balunName(advised), " balun for it; in the engine ",
                                         balunName(chosen.balun.balun), " suits it best."));
    s.print(" The band and the rear element are as they were; the design stays calculated.");
    s.print(" ");
    s.continuePrompt(" ");
    return true;
}

}  // namespace torva

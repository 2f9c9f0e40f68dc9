#include "engine/searches/optimise_search.h"

#include <algorithm>
#include <cmath>

#include "engine/searches/feeder_search.h"
#include "model/array.h"
#include "model/entry.h"

// The search. Each shape of the array (TAU and SIGMA, or element count and
// boom) is one sweep shared by every feeder (FeederSweep): the engine
// solves the array once a frequency and each feeder is solved from that in
// microseconds, so the feeder that suits a shape costs next to nothing
// once the shape is analysed. The shapes are screened on a few even
// frequencies; those that come out best are refined as the band picture
// refines a design, where a narrow resonance of the feeder cannot slip
// between two frequencies. Refining only ever makes a design's figures
// worse, so when a design refined falls behind one that was only
// screened, that one is refined too, until the best is a refined one.

namespace torva {

namespace {

// The TAU of the screen's shapes by TAU and SIGMA, hundredths: 0.78 to 0.98
// in steps of 0.02.
constexpr int kScreenTauFrom = 78, kScreenTauTo = 98, kScreenTauStep = 2;

// A design refined at the most this many times for a new best feeder.
constexpr size_t kMostRefinements = 4;

// The refinement of the best designs starts from even frequencies twice
// as close as the band picture's (0.2 MHz apart on 14 to 30 MHz) and also
// looks between the frequencies analysed (FeederSweep::refine): the
// feeder's narrow resonances of a long array can lie between two of the
// band picture's and change neither, and the search, which seeks out the
// designs that look best, would find exactly those.
constexpr int kCloseEvenFrequencies = 81;
constexpr size_t kCloseMostFrequencies = 401;

// In bands that matter the even frequencies of a refinement are bandGrid's,
// at least every 0.025 MHz from 41 and every 0.1 MHz from 11: already
// closer than the whole band's 81, and looking between them finds what
// lies between. A design refined in free space starts every 0.025 MHz;
// over Sommerfeld-Norton ground, where a frequency of a long array costs
// the engine about three times as much, every 0.1 MHz. The band picture,
// which the design kept is shown on, analyses it every 0.025 MHz there.
constexpr int kCloseEvenInBands = 41;
constexpr int kFinalEvenInBands = 11;

int refinementEven(const SharedSweep& sweep, bool final) {
    if (sweep.bands().whole()) return final ? kSweepFrequencies : kCloseEvenFrequencies;
    return final ? kFinalEvenInBands : kCloseEvenInBands;
}

// The units of work the progress counts: a shape screened is one, the
// closer look ten, a design refined four.
constexpr size_t kCloserLookUnits = 10, kRefineUnits = 4;

// A shape as parameter entry takes it.
struct Shape {
    EntryWay way;
    float first;   // TAU, or the element count
    float second;  // SIGMA, or the boom, inches
    bool operator==(const Shape& o) const { return way == o.way && first == o.first && second == o.second; }
};

// One shape analysed: its shared sweep and the feeder that suits it best.
struct Tried {
    Shape shape;
    Design array;  // calculated, with the feeder it was made with
    std::unique_ptr<SharedSweep> sweep;
    size_t screenSolutions = 0;  // frequencies its screening sweep analysed, once the final one took over
    bool final = false;          // its sweep is the final place's
    OptimiseCandidate best;
    std::vector<float> refinedFor;  // the feeders its sweep was refined for
};

// What the three steps share: what is asked, the shapes analysed so far
// and the progress.
struct Search {
    const Design& current;
    const OptimiseLimits& limits;
    unsigned engines;
    int columns;
    const OptimiseWatch& watch;
    const SharedSweepMaker& makeSweep;
    const SharedSweepMaker& finalSweep;  // none: the designs refined are measured where they were screened
    float madeWith = 100;       // the feeder every shape is made with, ohms
    std::vector<Tried> all{};   // the shapes analysed, in the order analysed
    std::vector<Shape> seen{};  // every shape looked at, made or not
    size_t screened = 0;        // the shapes of the screen
    double planned = 0;         // units of work
    double unitsDone = 0;
    int step = 1;
    std::string problem{};      // when an engine failed
};

const OptimiseCandidate* bestSoFar(const Search& s) {
    const OptimiseCandidate* best = nullptr;
    for (const Tried& t : s.all)
        if (!best || betterCandidate(t.best, *best)) best = &t.best;
    return best;
}

size_t solutions(const Search& s) {
    size_t n = 0;
    for (const Tried& t : s.all) n += t.screenSolutions + t.sweep->analysed();
    return n;
}

// The watch, in units: the one at work counts for the share of its
// frequencies finished.
AnalysisEnd report(const Search& s, double unitsAtWork, size_t extraSolutions) {
    OptimiseProgress p;
    p.step = s.step;
    p.tried = s.all.size();
    p.share1000 = size_t(std::clamp((s.unitsDone + unitsAtWork) / s.planned, 0.0, 1.0) * 1000.0);
    p.frequencies = solutions(s) + extraSolutions;
    p.best = bestSoFar(s);
    return s.watch(p) ? AnalysisEnd::Done : AnalysisEnd::Stopped;
}

// The shapes of the screen parameter entry can make: every element count
// on the whole boom, and TAU from 0.78 to 0.98 with the table's best SIGMA
// or as much as the boom holds.
std::vector<Shape> screenShapes(const Search& s) {
    const OptimiseLimits& limits = s.limits;
    std::vector<Shape> screen;
    for (int n = int(kFewestElements); n <= std::min(limits.mostElements, kMostElementsAccepted); ++n)
        screen.push_back({EntryWay::ElementCount, float(n), limits.longestBoom});
    for (int t = kScreenTauFrom; t <= kScreenTauTo; t += kScreenTauStep) {
        const float TAU = float(t) / 100.0f;
        const float sigma =
            std::min(thousandthsDown(optimumSigma(TAU)), sigmaForBoom(s.current, TAU, limits.longestBoom));
        if (sigma >= kLowestSigma) screen.push_back({EntryWay::TauSigma, TAU, sigma});
    }
    std::vector<Shape> makeable;
    for (const Shape& shape : screen)
        if (makeDesign(s.current, shape.way, shape.first, shape.second, s.madeWith, limits).made)
            makeable.push_back(shape);
    return makeable;
}

// Screens a shape on a few even frequencies and finds the feeder that suits
// it: Done (also for one seen before or one that cannot be made), Stopped
// or Failed.
AnalysisEnd analyseShape(Search& s, const Shape& shape) {
    if (std::find(s.seen.begin(), s.seen.end(), shape) != s.seen.end()) return AnalysisEnd::Done;
    s.seen.push_back(shape);
    const MadeDesign m = makeDesign(s.current, shape.way, shape.first, shape.second, s.madeWith, s.limits);
    if (!m.made) return AnalysisEnd::Done;
    Tried t;
    t.shape = shape;
    t.array = m.design;
    t.sweep = s.makeSweep(m.design);
    const AnalysisEnd end = t.sweep->screen(kScreenFrequencies, s.engines, [&](const RefineProgress& p) {
        return report(s, p.total > 0 ? double(p.done) / double(p.total) : 0.0, p.done) == AnalysisEnd::Done;
    }, s.problem);
    if (end != AnalysisEnd::Done) return end;
    t.best = bestFeeder(t.array, shape.way, *t.sweep, s.limits);
    s.all.push_back(std::move(t));
    s.unitsDone += 1;
    return report(s, 0, 0);
}

// The first step: every shape of the screen.
AnalysisEnd screenAll(Search& s, const std::vector<Shape>& shapes) {
    s.step = 1;
    for (const Shape& shape : shapes)
        if (const AnalysisEnd end = analyseShape(s, shape); end != AnalysisEnd::Done) return end;
    return AnalysisEnd::Done;
}

// The second step, a closer look around the best: TAU half and one
// hundredth either side, SIGMA as much as the boom holds and a tenth less.
AnalysisEnd lookCloser(Search& s) {
    s.step = 2;
    if (s.all.empty()) return AnalysisEnd::Done;
    const float TAU = thousandthsDown(double(bestSoFar(s)->design.TAU) + 0.0005);
    for (const double offset : {0.0, -0.005, 0.005, -0.01, 0.01}) {
        const float tau = thousandthsDown(double(TAU) + offset + 0.0005);
        const float most = sigmaForBoom(s.current, tau, s.limits.longestBoom);
        for (const float sigma : {most, thousandthsDown(0.9 * double(most) + 0.0005)}) {
            if (sigma < kLowestSigma) continue;
            if (const AnalysisEnd end = analyseShape(s, {EntryWay::TauSigma, tau, sigma}); end != AnalysisEnd::Done)
                return end;
        }
    }
    s.unitsDone = double(s.screened + kCloserLookUnits);
    return AnalysisEnd::Done;
}

// Refines a shape for the feeder that suits it, until that feeder is one
// it was refined for.
AnalysisEnd refineShape(Search& s, Tried& t) {
    // Over real ground the designs are screened over the cheap ground
    // (reflection coefficient) and refined over the ground the band picture
    // uses (Sommerfeld-Norton): a sweep of their own there, from the band
    // picture's even frequencies.
    const bool final = bool(s.finalSweep);
    if (final && !t.final) {
        t.screenSolutions += t.sweep->analysed();
        t.sweep = s.finalSweep(t.array);
        t.refinedFor.clear();
        t.final = true;
    }
    const AnalysisEnd end = refineUntilBestRefined(
        t.refinedFor, kMostRefinements, [&] { return t.best.design.ZCHAR; },
        [&](const std::vector<float>& feeders) {
            const AnalysisEnd refined = t.sweep->refine(
                feeders, s.engines, s.columns,
                [&](const RefineProgress& p) {
                    const double expected = double(std::max(p.expected, p.total));
                    const double atWork = expected > 0 ? double(kRefineUnits) * double(p.done) / expected : 0.0;
                    return report(s, atWork, 0) == AnalysisEnd::Done;
                },
                s.problem, refinementEven(*t.sweep, final), final ? kMostFrequencies : kCloseMostFrequencies);
            if (refined == AnalysisEnd::Done) t.best = bestFeeder(t.array, t.shape.way, *t.sweep, s.limits);
            return refined;
        });
    if (end != AnalysisEnd::Done) return end;
    t.best.refined = true;
    s.unitsDone += double(kRefineUnits);
    return report(s, 0, 0);
}

// The third step: the best few refined, and beyond them any design only
// screened that stands above the refined ones, until the best of all is a
// refined one (at most twice as many refinements as designs shown).
AnalysisEnd refineTheBest(Search& s) {
    s.step = 3;
    for (size_t refinements = 0; !s.all.empty() && refinements < 2 * kBestShown; ++refinements) {
        std::vector<Tried*> order;
        for (Tried& t : s.all) order.push_back(&t);
        std::stable_sort(order.begin(), order.end(),
                         [](const Tried* a, const Tried* b) { return betterCandidate(a->best, b->best); });
        Tried* next = nullptr;
        size_t refinedAbove = 0;
        for (Tried* t : order) {
            if (!t->best.refined) {
                next = t;
                break;
            }
            if (++refinedAbove >= kBestShown) break;
        }
        if (!next) break;
        if (const AnalysisEnd end = refineShape(s, *next); end != AnalysisEnd::Done) return end;
    }
    return AnalysisEnd::Done;
}

// The best few, refined designs first once any is, then by the measure.
Optimisation resultOf(const Search& s, AnalysisEnd end) {
    Optimisation out;
    std::vector<const Tried*> order;
    for (const Tried& t : s.all) order.push_back(&t);
    std::stable_sort(order.begin(), order.end(), [](const Tried* a, const Tried* b) {
        if (a->best.refined != b->best.refined) return a->best.refined;
        return betterCandidate(a->best, b->best);
    });
    for (size_t i = 0; i < order.size() && i < kBestShown; ++i) out.best.push_back(order[i]->best);
    out.tried = s.all.size();
    out.engineSolutions = solutions(s);
    out.end = end;
    if (end == AnalysisEnd::Failed) out.problem = s.problem;
    return out;
}

}  // namespace

Optimisation optimiseArray(const Design& current, const OptimiseLimits& limits, unsigned engines, int columns,
                           const OptimiseWatch& watch, const SharedSweepMaker& makeSweep,
                           const SharedSweepMaker& finalSweep) {
    Search s{current, limits, engines, columns, watch, makeSweep, finalSweep};
    if (current.ZCHAR > 0 && std::isfinite(current.ZCHAR)) s.madeWith = current.ZCHAR;
    const std::vector<Shape> shapes = screenShapes(s);
    s.screened = shapes.size();
    s.planned = double(s.screened + kCloserLookUnits + kRefineUnits * kBestShown);

    AnalysisEnd end = report(s, 0, 0);
    if (end == AnalysisEnd::Done) end = screenAll(s, shapes);
    if (end == AnalysisEnd::Done) end = lookCloser(s);
    if (end == AnalysisEnd::Done) end = refineTheBest(s);
    return resultOf(s, end);
}

Optimisation optimiseOver(const Design& current, const OptimiseLimits& limits, const Ground& ground,
                          const BandsThatMatter& bands, unsigned engines, int columns, const OptimiseWatch& watch) {
    const BandsThatMatter measured = guardedBands(current, bands);
    return optimiseArray(current, limits, engines, columns, watch, engineSweeps(screeningGround(ground), measured),
                         ground.sommerfeldNorton() ? engineSweeps(ground, measured) : SharedSweepMaker());
}

}  // namespace torva

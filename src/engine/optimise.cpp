#include "engine/optimise.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/deck.h"
#include "engine/feeder_sweep.h"
#include "engine/refine.h"
#include "engine/tune.h"
#include "format/text.h"
#include "model/array.h"
#include "model/calculation.h"
#include "model/entry.h"
#include "model/feeder.h"
#include "model/units.h"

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

// The feeders each shape is tried with: whole ohms from 73 to 600, each
// about 4.5 % above the last, then halvings of that step around the best.
// The calculation keeps a design's feeder only above 72 ohms (a lower one
// it asks again for), so a design kept from the search keeps its feeder
// through a parameter file.
constexpr int kFeederSteps = 47;
constexpr int kFeederHalvings = 3;

// A tenth of an SWR above its limit counts as much as a dB of
// front-to-back below its.
constexpr double kFrontToBackPerSwr = 10;

// A design counts as within the limits only with this much to spare: an
// independent model of the same array, segmented otherwise, finds its
// worst SWR a few hundredths and its lowest front-to-back some tenths of a
// dB away, and a design the search pushes right against a limit would then
// be outside it.
constexpr double kSwrToSpare = 0.02;
constexpr double kFrontToBackToSpare = 0.5;  // dB

// The TAU of the screen's shapes by TAU and SIGMA, hundredths: 0.78 to 0.98
// in steps of 0.02.
constexpr int kScreenTauFrom = 78, kScreenTauTo = 98, kScreenTauStep = 2;

// A design refined at the most this many times for a new best feeder.
constexpr int kMostRefinements = 4;

// The refinement of the best designs starts from even frequencies twice
// as close as the band picture's (0.2 MHz apart on 14 to 30 MHz) and also
// looks between the frequencies analysed (FeederSweep::refine): the
// feeder's narrow resonances of a long array can lie between two of the
// band picture's and change neither, and the search, which seeks out the
// designs that look best, would find exactly those.
constexpr int kCloseEvenFrequencies = 81;
constexpr size_t kCloseMostFrequencies = 401;

// Feeders whose lowest gain is this close to the best one's count as
// equally good: of those within the limits, the one farthest inside both
// (the smaller of its SWR margin and its front-to-back margin, 0.1 in SWR
// counting as 1 dB, the largest), so that what a model of other segments
// finds does not take the design out of them.
constexpr double kEqualGain = 0.05;  // dB

// A shape as parameter entry takes it.
struct Shape {
    EntryWay way;
    float first;   // TAU, or the element count
    float second;  // SIGMA, or the boom, inches
    bool operator==(const Shape& o) const { return way == o.way && first == o.first && second == o.second; }
};

// The design parameter entry starts from: the current one, with the
// design upper frequency entry derives from FH (a recalled design has
// none; the parameter files do not hold it).
Design entryStart(const Design& current) {
    Design d = current;
    d.FA = designUpperFrequency(d.FH);
    return d;
}

// Three decimals, down.
float thousandthsDown(double value) { return float(std::floor(value * 1000.0 + 1e-9) / 1000.0); }

std::vector<float> feederGrid() {
    std::vector<float> out;
    for (int i = 0; i <= kFeederSteps; ++i) {
        const float z = float(std::nearbyint(double(kLowestKeptFeeder) *
                                             std::pow(double(kHighestFeeder) / double(kLowestKeptFeeder),
                                                      double(i) / kFeederSteps)));
        if (out.empty() || z != out.back()) out.push_back(z);
    }
    return out;
}

// The largest SIGMA (in thousandths) whose boom by TAU and SIGMA fits the
// limit; 0 when none from parameter entry's lowest does.
float sigmaForBoom(const Design& current, float TAU, float boom) {
    Design probe = entryStart(current);
    enterByTauSigma(probe, TAU, 0.1f);  // the boom is proportional to SIGMA
    if (!(probe.BL > 0)) return 0;
    float sigma = std::min(kHighestSigma, thousandthsDown(0.1 * double(boom) / double(probe.BL)));
    for (int i = 0; i < 5 && sigma >= kLowestSigma; ++i) {
        probe = entryStart(current);
        enterByTauSigma(probe, TAU, sigma);
        if (probe.BL <= boom) return sigma;
        sigma = float(double(sigma) - 0.001);
    }
    return 0;
}

// One shape analysed: its shared sweep and the feeder that suits it best.
struct Tried {
    Shape shape;
    Design array;  // calculated, with the feeder it was made with
    std::unique_ptr<FeederSweep> sweep;
    OptimiseCandidate best;
    std::vector<float> refinedFor;  // the feeders its sweep was refined for
};

// The best feeder for a shape by the frequencies analysed: the grid, then
// halvings of its step around the best.
OptimiseCandidate bestFeeder(Tried& t, const OptimiseLimits& limits) {
    auto measure = [&](float z) {
        return measureCandidate(withFeeder(t.array, z), t.shape.way, t.sweep->points(z), limits);
    };
    std::vector<float> grid = feederGrid();
    std::vector<OptimiseCandidate> tried;
    size_t best = 0;
    for (const float z : grid) {
        tried.push_back(measure(z));
        if (betterCandidate(tried.back(), tried[best])) best = tried.size() - 1;
    }
    // Of the feeders as good as the best for gain and within the limits, the
    // one of the smallest worst SWR.
    const double topGain = tried[best].lowestGain;
    auto margin = [&](const OptimiseCandidate& c) {
        return std::min((limits.worstSwr - kSwrToSpare - c.balun.worstSwr) * kFrontToBackPerSwr,
                        c.lowestFrontToBack - limits.lowestFrontToBack - kFrontToBackToSpare);
    };
    auto preferable = [&](const OptimiseCandidate& a, const OptimiseCandidate& b) {
        const bool aEqual = a.within && a.lowestGain >= topGain - kEqualGain;
        const bool bEqual = b.within && b.lowestGain >= topGain - kEqualGain;
        if (aEqual && bEqual) return margin(a) > margin(b);
        return betterCandidate(a, b);
    };
    for (size_t i = 0; i < tried.size(); ++i)
        if (preferable(tried[i], tried[best])) best = i;
    // The bracket around the winner, halved on the logarithmic scale.
    float low = best > 0 ? grid[best - 1] : grid[best];
    float high = best + 1 < grid.size() ? grid[best + 1] : grid[best];
    OptimiseCandidate winner = tried[best];
    for (int h = 0; h < kFeederHalvings; ++h) {
        const float z = winner.design.ZCHAR;
        const float below = float(std::nearbyint(std::sqrt(double(z) * double(low))));
        const float above = float(std::nearbyint(std::sqrt(double(z) * double(high))));
        bool moved = false;
        if (below != z && below != low) {
            OptimiseCandidate c = measure(below);
            if (preferable(c, winner)) {
                winner = std::move(c);
                high = z;
                moved = true;
            }
        }
        if (!moved && above != z && above != high) {
            OptimiseCandidate c = measure(above);
            if (preferable(c, winner)) {
                winner = std::move(c);
                low = z;
                moved = true;
            }
        }
        if (!moved) {
            low = below;
            high = above;
        }
    }
    return winner;
}

}  // namespace

OptimiseCandidate measureCandidate(const Design& design, EntryWay way, std::vector<BandPoint> points,
                                   const OptimiseLimits& limits) {
    OptimiseCandidate c;
    c.design = design;
    c.way = way;
    c.balun = searchBalun(points);
    const BandFigures band = bandFigures(points);
    c.lowestGain = band.lowestGain;
    c.meanGain = band.meanGain;
    c.lowestFrontToBack = band.lowestFrontToBack;
    c.points = std::move(points);
    const double swrOver = c.balun.worstSwr - (limits.worstSwr - kSwrToSpare);
    const double frontToBackShort = limits.lowestFrontToBack + kFrontToBackToSpare - c.lowestFrontToBack;
    c.within = swrOver <= 0 && frontToBackShort <= 0;
    c.shortfall = std::max(0.0, swrOver) + std::max(0.0, frontToBackShort) / kFrontToBackPerSwr;
    if (std::isnan(c.shortfall)) c.shortfall = INFINITY;
    if (!std::isfinite(c.lowestGain)) c.lowestGain = -INFINITY;
    return c;
}

bool betterCandidate(const OptimiseCandidate& a, const OptimiseCandidate& b) {
    if (a.within != b.within) return a.within;
    if (!a.within && a.shortfall != b.shortfall) return a.shortfall < b.shortfall;
    return a.lowestGain > b.lowestGain;
}

MadeDesign makeDesign(const Design& current, EntryWay way, float first, float second, float zchar,
                      const OptimiseLimits& limits) {
    MadeDesign out;
    Design d = entryStart(current);
    d.CALCULATED = 0;
    if (way == EntryWay::TauSigma) {
        const float TAU = first, SIGMA = second;
        if (!(TAU >= kLowestTau && TAU <= kHighestTau && SIGMA >= kLowestSigma && SIGMA <= kHighestSigma)) return out;
        const float N = elementCountForTau(d.F1, d.FA, TAU);
        if (!(N <= kMostElementsByTau && N <= float(limits.mostElements) && N >= kFewestElements)) return out;
        enterByTauSigma(d, TAU, SIGMA);
    } else {
        const float N = first, BL = second;
        if (!(N >= kFewestElements && N <= float(kMostElementsAccepted) && N <= float(limits.mostElements) &&
              elementCountFits(N) && BL > 0))
            return out;
        enterByElementCount(d, N, BL);
        // Elements packed closer than the TAU and SIGMA way ever puts them
        // are no design of the band, however many fit on the boom.
        if (!(d.TAU >= kLowestTau && d.TAU <= kHighestTau && d.SIGMA >= kLowestSigma)) return out;
    }
    if (!(d.BL <= limits.longestBoom)) return out;
    // Whatever the calculation refuses (the element count, the front
    // element, the feeder formula) is no design.
    const Calculation calculated = calculateArray(d, FeederRule::given(zchar));
    if (!calculated.done() || !modelRefusal(calculated.design).empty()) return out;
    out.made = true;
    out.design = calculated.design;
    return out;
}

std::string boomRefusal(const Design& current, float longestBoom) {
    std::string boom = metricDisplay(current) ? cat(pat("###.###", inchesToMetres(longestBoom)), " m")
                                              : cat(pat("####.##", inchesToFeet(longestBoom)), " ft");
    boom.erase(0, std::min(boom.find_first_not_of(' '), boom.size()));
    // A typed length too large for a number arrives as infinity.
    if (std::isinf(longestBoom) && longestBoom > 0) return " That boom is too large a number: try a shorter one.";
    if (std::isnan(longestBoom)) return " The boom must be a number: try again.";
    if (!(longestBoom > 0)) return " The boom must be longer than 0: try again.";
    OptimiseLimits limits;
    limits.longestBoom = longestBoom;
    limits.mostElements = kMostElementsAccepted;
    for (int n = int(kFewestElements); n <= kMostElementsAccepted; ++n)
        if (makeDesign(current, EntryWay::ElementCount, float(n), longestBoom, 100, limits).made) return "";
    for (int t = int(kLowestTau * 100 + 0.5f); t <= int(kHighestTau * 100 + 0.5f); ++t) {
        const float TAU = float(t) / 100.0f;
        const float sigma = sigmaForBoom(current, TAU, longestBoom);
        if (sigma >= kLowestSigma && makeDesign(current, EntryWay::TauSigma, TAU, sigma, 100, limits).made) return "";
    }
    return cat(" No design of this band fits on a boom of ", boom, ": try a longer one.");
}

std::string noDesignFits(const OptimiseLimits& limits) {
    return cat("no design of this band with at most", float(limits.mostElements), " elements fits on the boom");
}

Optimisation optimiseArray(const Design& current, const OptimiseLimits& limits, unsigned engines, int columns,
                           const OptimiseWatch& watch) {
    Optimisation out;
    std::vector<Tried> all;
    std::vector<Shape> seen;
    const float madeWith = current.ZCHAR > 0 && std::isfinite(current.ZCHAR) ? current.ZCHAR : 100.0f;

    // The screen: every element count on the whole boom, and TAU from 0.78
    // to 0.98 with the table's best SIGMA or as much as the boom holds.
    std::vector<Shape> screen;
    for (int n = int(kFewestElements); n <= std::min(limits.mostElements, kMostElementsAccepted); ++n)
        screen.push_back({EntryWay::ElementCount, float(n), limits.longestBoom});
    for (int t = kScreenTauFrom; t <= kScreenTauTo; t += kScreenTauStep) {
        const float TAU = float(t) / 100.0f;
        const float sigma = std::min(thousandthsDown(optimumSigma(TAU)), sigmaForBoom(current, TAU, limits.longestBoom));
        if (sigma >= kLowestSigma) screen.push_back({EntryWay::TauSigma, TAU, sigma});
    }
    // Those parameter entry can make, with the units of work planned: a
    // shape screened is one, a design refined four.
    std::vector<Shape> makeable;
    for (const Shape& s : screen)
        if (makeDesign(current, s.way, s.first, s.second, madeWith, limits).made) makeable.push_back(s);
    constexpr size_t kCloserLook = 10, kRefineUnits = 4;
    const double planned = double(makeable.size() + kCloserLook + kRefineUnits * kBestShown);
    double unitsDone = 0;
    int step = 1;

    auto bestSoFar = [&]() -> const OptimiseCandidate* {
        const OptimiseCandidate* best = nullptr;
        for (const Tried& t : all)
            if (!best || betterCandidate(t.best, *best)) best = &t.best;
        return best;
    };
    auto solutions = [&] {
        size_t n = 0;
        for (const Tried& t : all) n += t.sweep->responses().size();
        return n;
    };
    // The engines' watch, in units: the one at work counts for the share of
    // its frequencies finished.
    auto report = [&](double unitsAtWork, size_t extraSolutions) {
        OptimiseProgress p;
        p.step = step;
        p.tried = all.size();
        p.share1000 = size_t(std::clamp((unitsDone + unitsAtWork) / planned, 0.0, 1.0) * 1000.0);
        p.frequencies = solutions() + extraSolutions;
        p.best = bestSoFar();
        return watch(p);
    };
    std::string problem;

    // Screens a shape: Done (also for one that cannot be made), Stopped or Failed.
    auto analyse = [&](const Shape& s) -> AnalysisEnd {
        if (std::find(seen.begin(), seen.end(), s) != seen.end()) return AnalysisEnd::Done;
        seen.push_back(s);
        const MadeDesign m = makeDesign(current, s.way, s.first, s.second, madeWith, limits);
        if (!m.made) return AnalysisEnd::Done;
        Tried t;
        t.shape = s;
        t.array = m.design;
        t.sweep = std::make_unique<FeederSweep>(m.design);
        const AnalysisEnd end = t.sweep->screen(kScreenFrequencies, engines, [&](const RefineProgress& p) {
            return report(p.total > 0 ? double(p.done) / double(p.total) : 0.0, p.done);
        }, problem);
        if (end != AnalysisEnd::Done) return end;
        t.best = bestFeeder(t, limits);
        all.push_back(std::move(t));
        unitsDone += 1;
        return report(0, 0) ? AnalysisEnd::Done : AnalysisEnd::Stopped;
    };
    // Refines a shape for the feeder that suits it, until that feeder is
    // one it was refined for.
    auto refine = [&](Tried& t) -> AnalysisEnd {
        for (int i = 0; i < kMostRefinements; ++i) {
            const float z = t.best.design.ZCHAR;
            if (std::find(t.refinedFor.begin(), t.refinedFor.end(), z) != t.refinedFor.end()) break;
            t.refinedFor.push_back(z);
            const AnalysisEnd end = t.sweep->refine(
                t.refinedFor, engines, columns,
                [&](const RefineProgress& p) {
                    const double expected = double(std::max(p.expected, p.total));
                    return report(expected > 0 ? double(kRefineUnits) * double(p.done) / expected : 0.0, 0);
                },
                problem, kCloseEvenFrequencies, kCloseMostFrequencies);
            if (end != AnalysisEnd::Done) return end;
            t.best = bestFeeder(t, limits);
        }
        t.best.refined = true;
        unitsDone += double(kRefineUnits);
        return report(0, 0) ? AnalysisEnd::Done : AnalysisEnd::Stopped;
    };

    AnalysisEnd end = report(0, 0) ? AnalysisEnd::Done : AnalysisEnd::Stopped;
    for (size_t i = 0; i < makeable.size() && end == AnalysisEnd::Done; ++i) end = analyse(makeable[i]);

    // A closer look around the best: TAU half and one hundredth either
    // side, SIGMA as much as the boom holds and a tenth less.
    step = 2;
    if (end == AnalysisEnd::Done && !all.empty()) {
        const float TAU = thousandthsDown(double(bestSoFar()->design.TAU) + 0.0005);
        for (const double offset : {0.0, -0.005, 0.005, -0.01, 0.01}) {
            const float tau = thousandthsDown(double(TAU) + offset + 0.0005);
            const float most = sigmaForBoom(current, tau, limits.longestBoom);
            for (const float sigma : {most, thousandthsDown(0.9 * double(most) + 0.0005)}) {
                if (end != AnalysisEnd::Done) break;
                if (sigma >= kLowestSigma) end = analyse({EntryWay::TauSigma, tau, sigma});
            }
        }
        unitsDone = double(makeable.size() + kCloserLook);
    }

    // The best refined, until the best of all is a refined one.
    step = 3;
    size_t refinements = 0;
    while (end == AnalysisEnd::Done && !all.empty() && refinements < 2 * kBestShown) {
        std::vector<Tried*> order;
        for (Tried& t : all) order.push_back(&t);
        std::stable_sort(order.begin(), order.end(),
                         [](const Tried* a, const Tried* b) { return betterCandidate(a->best, b->best); });
        // The best few are refined; beyond them, a design only screened that
        // stands above the refined ones.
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
        end = refine(*next);
        ++refinements;
    }

    std::vector<const Tried*> order;
    for (const Tried& t : all) order.push_back(&t);
    std::stable_sort(order.begin(), order.end(), [](const Tried* a, const Tried* b) {
        // Refined designs first once any is, then by the measure.
        if (a->best.refined != b->best.refined) return a->best.refined;
        return betterCandidate(a->best, b->best);
    });
    for (size_t i = 0; i < order.size() && i < kBestShown; ++i) out.best.push_back(order[i]->best);
    out.tried = all.size();
    out.engineSolutions = solutions();
    out.end = end;
    if (end == AnalysisEnd::Failed) out.problem = problem;
    return out;
}

}  // namespace torva

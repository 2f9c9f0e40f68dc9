#include "analysis/tune.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "model/feeder.h"

// The search for the feeder impedance that suits the array in the engine.
// Each candidate is the array with another feeder, swept over the band with
// the refined sweep; its measure is the worst SWR over the band against the
// real reference impedance that makes that worst SWR smallest (a balun then
// takes that reference to the user's line).

namespace torva {

namespace {

constexpr double kLowestFeeder = 50;   // ohms
constexpr double kHighestFeeder = 600;
constexpr int kCoarseSteps = 7;        // eight feeders, each about 1.43 times the last
constexpr int kFinerSteps = 3;         // halvings of that step around the best
constexpr double kSwrTolerance = 1.05; // worst SWRs within 5 % count as equally good

// |reflection|^2 of R + jX on a real reference r.
double reflectionSquared(const BandPoint& p, double r) {
    const double below = (p.R - r) * (p.R - r) + p.X * p.X;
    const double above = (p.R + r) * (p.R + r) + p.X * p.X;
    return below / above;
}

double worstReflectionSquared(const std::vector<BandPoint>& points, double r) {
    double worst = 0;
    for (const BandPoint& p : points) worst = std::max(worst, reflectionSquared(p, r));
    return worst;
}

double swrOf(double reflection) { return reflection < 1.0 ? (1.0 + reflection) / (1.0 - reflection) : INFINITY; }

}  // namespace

ReferenceFit bestReference(const std::vector<BandPoint>& points) {
    // Each point's reflection falls as the reference rises towards the
    // point's |Z| and grows beyond it, so the worst of them has one lowest
    // place, between the smallest and the largest |Z|: a golden-section
    // search on the logarithm of the reference finds it.
    double low = INFINITY, high = 0;
    for (const BandPoint& p : points) {
        if (!(p.R > 0) || !std::isfinite(p.R) || !std::isfinite(p.X)) return {50.0, INFINITY};
        const double size = std::abs(std::complex<double>(p.R, p.X));
        low = std::min(low, size);
        high = std::max(high, size);
    }
    if (points.empty()) return {50.0, 1.0};
    double a = std::log(low), b = std::log(high);
    const double golden = (std::sqrt(5.0) - 1.0) / 2.0;
    double c = b - golden * (b - a), e = a + golden * (b - a);
    double fc = worstReflectionSquared(points, std::exp(c)), fe = worstReflectionSquared(points, std::exp(e));
    for (int i = 0; i < 200 && b - a > 1e-12; ++i) {
        if (fc <= fe) {
            b = e;
            e = c;
            fe = fc;
            c = b - golden * (b - a);
            fc = worstReflectionSquared(points, std::exp(c));
        } else {
            a = c;
            c = e;
            fc = fe;
            e = a + golden * (b - a);
            fe = worstReflectionSquared(points, std::exp(e));
        }
    }
    const double reference = std::exp((a + b) / 2.0);
    return {reference, swrOf(std::sqrt(worstReflectionSquared(points, reference)))};
}

Design withFeeder(const Design& array, float zchar) {
    Design formula = array;
    fillDipoleImpedances(formula);
    Design d = array;
    d.ZCHAR = zchar;
    d.Zin = inputImpedance(zchar, formula);
    return d;
}

FeederCandidate candidateOf(const Design& array, float zchar, std::vector<BandPoint> points) {
    FeederCandidate c;
    c.ZCHAR = zchar;
    c.Zin = withFeeder(array, zchar).Zin;
    c.fit = bestReference(points);
    c.lowestGain = INFINITY;
    c.lowestFrontToBack = INFINITY;
    for (const BandPoint& p : points) {
        c.lowestGain = std::min(c.lowestGain, p.gain);
        c.lowestFrontToBack = std::min(c.lowestFrontToBack, p.frontToBack());
    }
    c.points = std::move(points);
    return c;
}

std::vector<float> coarseFeeders() {
    std::vector<float> out;
    for (int i = 0; i <= kCoarseSteps; ++i)
        out.push_back(float(std::nearbyint(kLowestFeeder * std::pow(kHighestFeeder / kLowestFeeder,
                                                                    double(i) / kCoarseSteps))));
    return out;
}

size_t bestCandidate(const std::vector<FeederCandidate>& tried) {
    double lowest = INFINITY;
    for (const FeederCandidate& c : tried) lowest = std::min(lowest, c.fit.worstSwr);
    // Around the best match the worst SWR changes little from one feeder to
    // the next (1.60 or 1.73 lose the same few hundredths of a dB), while
    // the front-to-back keeps rising with the feeder impedance: of the
    // feeders whose worst SWR is close to the lowest, the one with the best
    // lowest front-to-back is taken.
    const double close = lowest * kSwrTolerance;
    size_t best = 0;
    bool found = false;
    for (size_t i = 0; i < tried.size(); ++i) {
        const FeederCandidate& c = tried[i];
        if (!(c.fit.worstSwr <= close) && std::isfinite(lowest)) continue;
        if (!found || c.lowestFrontToBack > tried[best].lowestFrontToBack ||
            (c.lowestFrontToBack == tried[best].lowestFrontToBack && c.fit.worstSwr < tried[best].fit.worstSwr))
            best = i;
        found = true;
    }
    return best;
}

std::vector<float> finerFeeders(const std::vector<FeederCandidate>& tried) {
    if (tried.empty()) return {};
    std::vector<float> feeders;
    for (const FeederCandidate& c : tried) feeders.push_back(c.ZCHAR);
    std::sort(feeders.begin(), feeders.end());
    const float best = tried[bestCandidate(tried)].ZCHAR;
    const auto at = std::lower_bound(feeders.begin(), feeders.end(), best);
    std::vector<float> out;
    auto between = [&](float neighbour) {
        const float middle = float(std::nearbyint(std::sqrt(double(best) * double(neighbour))));
        if (middle != best && middle != neighbour) out.push_back(middle);
    };
    if (at != feeders.begin()) between(*(at - 1));
    if (at + 1 != feeders.end()) between(*(at + 1));
    return out;
}

FeederTuning tuneFeeder(const Design& d, unsigned engines, const TuneWatch& watch) {
    FeederTuning tuning;
    std::vector<float> step = coarseFeeders();
    for (int level = 0; !step.empty(); ++level) {
        std::vector<Design> designs;
        for (float z : step) designs.push_back(withFeeder(d, z));
        // The step's feeders join the finished ones as their sweeps
        // complete, so the progress screen shows the best so far.
        std::vector<bool> taken(step.size(), false);
        auto take = [&](size_t i, const std::vector<BandPoint>& points) {
            if (taken[i]) return;
            taken[i] = true;
            tuning.candidates.push_back(candidateOf(d, step[i], points));
        };
        const size_t before = tuning.candidates.size();
        const std::vector<BandAnalysis> sweeps = refinedSweeps(designs, engines, [&](const RefineProgress& p) {
            for (size_t i = 0; i < p.complete.size() && i < step.size(); ++i)
                if (p.complete[i]) take(i, *p.complete[i]);
            TuneProgress t;
            t.step = level;
            t.steps = kFinerSteps + 1;
            t.inStep = step.size();
            t.runsBefore = tuning.engineRuns;
            t.feeder = step[std::min(p.designAtWork, step.size() - 1)];
            t.candidatesDone = before + p.designsDone;
            t.candidatesKnown = before + step.size();
            t.best = tuning.candidates.empty() ? nullptr : &tuning.candidates[bestCandidate(tuning.candidates)];
            t.sweep = p;
            return watch(t);
        });
        bool stopped = false;
        for (size_t i = 0; i < sweeps.size(); ++i) {
            const BandAnalysis& s = sweeps[i];
            if (s.end == AnalysisEnd::Failed) {
                tuning.end = AnalysisEnd::Failed;
                tuning.problem = s.problem;
                return tuning;
            }
            if (s.end == AnalysisEnd::Stopped) {
                stopped = true;
                continue;
            }
            tuning.engineRuns += s.points.size();
            take(i, s.points);
        }
        if (stopped) {
            tuning.end = AnalysisEnd::Stopped;
            break;
        }
        step = level < kFinerSteps ? finerFeeders(tuning.candidates) : std::vector<float>{};
    }
    std::sort(tuning.candidates.begin(), tuning.candidates.end(),
              [](const FeederCandidate& a, const FeederCandidate& b) { return a.ZCHAR < b.ZCHAR; });
    if (!tuning.candidates.empty()) tuning.chosen = bestCandidate(tuning.candidates);
    return tuning;
}

}  // namespace torva

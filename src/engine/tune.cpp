#include "engine/tune.h"

#include <algorithm>
#include <cmath>

#include "model/feeder.h"

// The search for the feeder impedance that suits the array in the engine.
// Each candidate is the array with another feeder, swept over the band with
// the refined sweep; its measure is the worst SWR over the band on 50-ohm
// coax through the best of the program's baluns, beside its lowest gain and
// lowest front-to-back.

namespace torva {

namespace {

constexpr double kLowestFeeder = 50;   // ohms
constexpr double kHighestFeeder = 600;
constexpr int kCoarseSteps = 7;        // eight feeders, each about 1.43 times the last
constexpr int kFinerSteps = 3;         // halvings of that step around the best
constexpr double kSwrTolerance = 1.05; // worst SWRs within 5 % count as equally good

}  // namespace

Design withFeeder(const Design& array, float zchar) {
    Design d = array;
    changeFeeder(d, zchar);
    return d;
}

FeederCandidate candidateOf(const Design& array, float zchar, std::vector<BandPoint> points) {
    FeederCandidate c;
    c.ZCHAR = zchar;
    c.Zin = withFeeder(array, zchar).Zin;
    c.balun = bestBalun(points);
    const BandFigures band = bandFigures(points);
    c.lowestGain = band.lowestGain;
    c.lowestFrontToBack = band.lowestFrontToBack;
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

double acceptableSwr(const std::vector<FeederCandidate>& tried) {
    double lowest = INFINITY;
    for (const FeederCandidate& c : tried) lowest = std::min(lowest, c.balun.worstSwr);
    return std::max(kAcceptableSwr, lowest * kSwrTolerance);
}

size_t bestCandidate(const std::vector<FeederCandidate>& tried) {
    // A builder takes any feeder whose SWR on the coax stays acceptable over
    // the whole band, and then wants the most gain where the array is
    // weakest: a feeder that trades a dB of worst-case gain for a tenth of a
    // dB of front-to-back, or for an SWR that is lower but already good
    // enough, is not the better one.
    const double acceptable = acceptableSwr(tried);
    auto isAcceptable = [&](const FeederCandidate& c) { return c.balun.worstSwr <= acceptable; };
    double highestGain = -INFINITY;
    for (const FeederCandidate& c : tried)
        if (isAcceptable(c)) highestGain = std::max(highestGain, c.lowestGain);
    size_t best = 0;
    bool found = false;
    for (size_t i = 0; i < tried.size(); ++i) {
        const FeederCandidate& c = tried[i];
        if (!isAcceptable(c) || !(c.lowestGain >= highestGain - kGainMargin)) continue;
        const FeederCandidate& b = tried[best];
        if (!found || c.lowestFrontToBack > b.lowestFrontToBack ||
            (c.lowestFrontToBack == b.lowestFrontToBack && c.balun.worstSwr < b.balun.worstSwr))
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

FeederTuning tuneFeeder(const Design& d, unsigned engines, int columns, const TuneWatch& watch) {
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
        const std::vector<BandAnalysis> sweeps = refinedSweeps(designs, engines, columns, [&](const RefineProgress& p) {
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

#include "engine/searches/tune.h"

#include <algorithm>
#include <cmath>

#include "engine/searches/feeder_sweep.h"
#include "format/text.h"
#include "model/feeder.h"

// The search for the feeder impedance that suits the array in the engine.
// Each candidate is the array with another feeder, swept over the band with
// the refined sweep the candidates share; its measure is the worst SWR over the band on 50-ohm
// coax through the best of the program's baluns, beside its lowest gain and
// lowest front-to-back.

namespace torva {

namespace {

constexpr int kFinerSteps = 3;         // halvings of the coarse step around the best
constexpr double kSwrTolerance = 1.05; // worst SWRs within 5 % count as equally good

}  // namespace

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
        const float middle = feederHalfway(best, neighbour);
        if (middle != best && middle != neighbour) out.push_back(middle);
    };
    if (at != feeders.begin()) between(*(at - 1));
    if (at + 1 != feeders.end()) between(*(at + 1));
    return out;
}

namespace {

// The candidates of the feeders, measured at every frequency of the sweep.
std::vector<FeederCandidate> candidatesOf(const Design& d, FeederSweep& sweep, const std::vector<float>& feeders) {
    std::vector<FeederCandidate> out;
    for (const float z : feeders) out.push_back(candidateOf(d, z, sweep.points(z), sweep.bands()));
    return out;
}

}  // namespace

FeederTuning tuneFeeder(const Design& d, unsigned engines, int columns, const TuneWatch& watch, const Ground& ground,
                        const BandsThatMatter& bands) {
    FeederTuning tuning;
    FeederSweep sweep(d, ground, bands);
    std::vector<float> finished;  // the feeders of the steps finished
    std::vector<float> refined;   // the feeders the sweep is refined for
    std::vector<float> step = feederGrid(kTuningGridSteps);
    std::vector<FeederCandidate> measured;  // the feeders tried, by the frequencies analysed so far
    AnalysisEnd end = AnalysisEnd::Done;
    std::string problem;
    for (int level = 0; !step.empty() && end == AnalysisEnd::Done; ++level) {
        std::vector<float> tried = finished;
        tried.insert(tried.end(), step.begin(), step.end());
        // The candidates are measured again only when the engines have
        // added frequencies (or the step new feeders).
        size_t measuredAt = 0;
        auto measure = [&] {
            if (measuredAt != sweep.responses().size() || measured.size() != tried.size()) {
                measured = candidatesOf(d, sweep, tried);
                measuredAt = sweep.responses().size();
            }
        };
        auto report = [&](const RefineProgress& p) {
            if (p.done > 0) measure();
            TuneProgress t;
            t.step = level;
            t.steps = kFinerSteps + 1;
            t.lowestFeeder = *std::min_element(step.begin(), step.end());
            t.highestFeeder = *std::max_element(step.begin(), step.end());
            t.inStep = step.size();
            t.candidatesDone = finished.size();
            t.candidatesKnown = tried.size();
            t.frequenciesDone = p.done;
            t.frequenciesExpected = std::max(p.expected, p.total);
            t.best = measured.empty() ? nullptr : &measured[bestCandidate(measured)];
            return watch(t);
        };
        // Each step shows itself before its engines start (a finer step
        // needs no new frequency at all), and may be stopped there.
        RefineProgress start;
        start.done = start.total = start.expected = sweep.responses().size();
        if (!report(start)) end = AnalysisEnd::Stopped;
        // The band's even frequencies serve every feeder of every step.
        if (end == AnalysisEnd::Done && sweep.responses().empty()) {
            end = sweep.refine({}, engines, columns, report, problem);
            // The sweep finished shows the step's best before the next step
            // begins: many engines may finish it between two looks. Stopped
            // there, the step's feeders are finished all the same.
            RefineProgress swept;
            swept.done = swept.total = swept.expected = sweep.responses().size();
            if (end == AnalysisEnd::Done && !report(swept)) {
                finished = tried;
                end = AnalysisEnd::Stopped;
            }
        }
        const std::vector<float> next = level < kFinerSteps ? finerFeeders(candidatesOf(d, sweep, tried)) : std::vector<float>{};
        // After the last step the sweep is refined where the best feeder
        // needs it, as its own refined sweep would be, until the best is one
        // the sweep was refined for (each round refines for another of the
        // feeders tried, so there are no more rounds than feeders).
        if (end == AnalysisEnd::Done && next.empty())
            end = refineUntilBestRefined(
                refined, tried.size(),
                [&] {
                    measure();
                    return measured[bestCandidate(measured)].ZCHAR;
                },
                [&](const std::vector<float>& feeders) {
                    return sweep.refine(feeders, engines, columns, report, problem);
                });
        if (end == AnalysisEnd::Done) finished = tried;
        step = next;
    }
    if (end == AnalysisEnd::Failed) {
        tuning.end = AnalysisEnd::Failed;
        tuning.problem = problem;
        return tuning;
    }
    tuning.end = end;
    std::sort(finished.begin(), finished.end());
    tuning.candidates = candidatesOf(d, sweep, finished);
    tuning.engineRuns = sweep.responses().size();
    if (!tuning.candidates.empty()) tuning.chosen = bestCandidate(tuning.candidates);
    // Every feeder finished has a frequency the engine could not solve (an
    // array close over real ground): none is a result for the whole band,
    // and choosing one by its gain would show a failure as a choice.
    const bool anySolvesTheBand = std::any_of(tuning.candidates.begin(), tuning.candidates.end(),
                                              [](const FeederCandidate& c) { return std::isfinite(c.balun.worstSwr); });
    if (end == AnalysisEnd::Done && !tuning.candidates.empty() && !anySolvesTheBand) {
        tuning.end = AnalysisEnd::Failed;
        tuning.problem = cat("No feeder from", kLowestKeptFeeder, " to", kHighestFeeder,
                             " ohms gives a result at every frequency: with each, nec2c could not solve the array"
                             " at some frequency of the band.");
    }
    return tuning;
}

}  // namespace torva

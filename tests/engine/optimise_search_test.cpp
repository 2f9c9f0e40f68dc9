// The optimiser's three steps on a sweep of the tests' own, no engine: each
// shape's points are made up from its TAU and the feeder, so what each step
// does with them is known. The worked design's band on a 10 ft boom with at
// most 8 elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/figures/band.h"
#include "engine/searches/feeder_sweep.h"
#include "engine/searches/optimise.h"
#include "engine/searches/optimise_search.h"
#include "model/array.h"
#include "model/units.h"
#include "support/designs.h"

namespace torva::testing {
namespace {

// The stub's arrays are best at this TAU, and with this feeder.
constexpr float kBestTau = 0.82f;
constexpr float kSuitedFeeder = 150;  // ohms

// The lowest gain of a shape: 8 dBi at kBestTau, less either side.
double shapeGain(const Design& array) { return 8 - 100 * std::pow(double(array.TAU) - kBestTau, 2); }

// What the optimiser asked of the stub sweeps, and what they do.
struct StubEngine {
    struct Screened {
        Design array;
        int step;  // the optimiser's step, as its last progress said
    };
    struct Refinement {
        Design array;
        std::vector<float> feeders;
    };
    std::vector<Screened> screened;
    std::vector<Refinement> refinements;
    int step = 0;
    size_t screens = 0;            // screens asked for
    size_t failingScreen = 0;      // the screen that fails (1: the first); 0: none
    size_t failingRefinement = 0;  // the same for the refinements
    bool stopped = false;          // the watch said stop
    bool askedAfterStop = false;   // and the optimiser asked a sweep for more after that
    double gainOffset = 0;         // dB added to every gain its sweeps find (another place)

    SharedSweepMaker maker();
    // A watch that goes on until `stopAt` says stop.
    OptimiseWatch watch(std::function<bool(const OptimiseProgress&)> stopAt = {}) {
        return [this, stopAt](const OptimiseProgress& p) {
            step = p.step;
            if (stopAt && stopAt(p)) stopped = true;
            return !stopped;
        };
    }
};

const std::string kEngineProblem = "nec2c ended with status 1.";

// A shape's sweep: the band's even frequencies as asked. Every feeder sees
// 100 ohms (SWR 1 through a 2:1 balun), its gain and front-to-back falling
// away from kSuitedFeeder. A refinement finds a narrow resonance for the
// first feeder it is refined for (SWR 4 through any balun at one
// frequency), as a refined sweep may.
class StubSweep : public SharedSweep {
public:
    StubSweep(const Design& array, StubEngine& engine) : array_(array), engine_(engine) {}

    AnalysisEnd screen(int count, unsigned, const RefineWatch& watch, std::string& problem) override {
        engine_.askedAfterStop |= engine_.stopped;
        if (++engine_.screens == engine_.failingScreen) {
            engine_.screened.push_back({array_, engine_.step});
            problem = kEngineProblem;
            return AnalysisEnd::Failed;
        }
        const AnalysisEnd end = analyse(sweepFrequencies(array_, count), watch);
        engine_.screened.push_back({array_, engine_.step});  // the step its progress showed
        return end;
    }
    AnalysisEnd refine(const std::vector<float>& feeders, unsigned, int, const RefineWatch& watch,
                       std::string& problem, int even, size_t) override {
        engine_.askedAfterStop |= engine_.stopped;
        engine_.refinements.push_back({array_, feeders});
        if (engine_.refinements.size() == engine_.failingRefinement) {
            problem = kEngineProblem;
            return AnalysisEnd::Failed;
        }
        if (resonant_ == 0) resonant_ = feeders.front();
        return analyse(sweepFrequencies(array_, even), watch);
    }
    size_t analysed() const override { return frequencies_.size(); }
    std::vector<BandPoint> points(float zchar) override {
        const double away = std::abs(std::log(double(zchar) / kSuitedFeeder));
        std::vector<BandPoint> out;
        for (const double F : frequencies_) {
            BandPoint p;
            p.F = F;
            p.R = zchar == resonant_ && F == frequencies_[frequencies_.size() / 2] ? 400 : 100;
            p.gain = shapeGain(array_) - 0.5 * away + engine_.gainOffset;
            p.back = shapeGain(array_) - 20;
            out.push_back(p);
        }
        return out;
    }

private:
    AnalysisEnd analyse(const std::vector<double>& more, const RefineWatch& watch) {
        for (const double F : more)
            if (std::find(frequencies_.begin(), frequencies_.end(), F) == frequencies_.end())
                frequencies_.push_back(F);
        std::sort(frequencies_.begin(), frequencies_.end());
        RefineProgress p;
        p.done = p.total = frequencies_.size();
        return watch(p) ? AnalysisEnd::Done : AnalysisEnd::Stopped;
    }

    Design array_;
    StubEngine& engine_;
    std::vector<double> frequencies_;
    float resonant_ = 0;
};

SharedSweepMaker StubEngine::maker() {
    return [this](const Design& array) { return std::make_unique<StubSweep>(array, *this); };
}

OptimiseLimits tenFeetEightElements() {
    OptimiseLimits limits;
    limits.longestBoom = feetToInches(10);
    limits.mostElements = 8;
    return limits;
}

Optimisation optimise(StubEngine& engine, const OptimiseLimits& limits,
                      std::function<bool(const OptimiseProgress&)> stopAt = {}) {
    return optimiseArray(workedCalculated(73), limits, 2, kBandPictureColumns, engine.watch(stopAt), engine.maker());
}

// With a final place (over real ground: screened over the cheap ground,
// refined over the ground the band picture uses), the designs are only
// screened where they were screened, and the ones refined are measured on
// a sweep of the final place's alone: their figures are the final place's.
// (A place that adds the same to every gain changes no choice.)
TEST(OptimiseSearch, DesignsRefinedAreMeasuredAtTheFinalPlace) {
    StubEngine screening, final;
    final.gainOffset = 3;
    const Optimisation o = optimiseArray(workedCalculated(73), tenFeetEightElements(), 2, kBandPictureColumns,
                                         screening.watch(), screening.maker(), final.maker());
    ASSERT_EQ(o.end, AnalysisEnd::Done);
    ASSERT_FALSE(o.best.empty());
    EXPECT_TRUE(screening.refinements.empty());
    EXPECT_TRUE(final.screened.empty());
    EXPECT_FALSE(final.refinements.empty());
    for (const OptimiseCandidate& c : o.best) {
        if (!c.refined) continue;
        EXPECT_NEAR(c.lowestGain, shapeGain(c.design) + 3 - 0.5 * std::abs(std::log(double(c.design.ZCHAR) / kSuitedFeeder)),
                    1e-9);
    }
    EXPECT_TRUE(o.best.front().refined);
    StubEngine alone;
    const Optimisation same = optimise(alone, tenFeetEightElements());
    EXPECT_EQ(o.best.front().design.TAU, same.best.front().design.TAU);
}

std::vector<StubEngine::Screened> inStep(const StubEngine& engine, int step) {
    std::vector<StubEngine::Screened> out;
    for (const StubEngine::Screened& s : engine.screened)
        if (s.step == step) out.push_back(s);
    return out;
}

// The screen: every element count the boom takes, rising, on the whole
// boom; then TAU 0.78 up in steps of 0.02 with no more SIGMA than the
// table's best, as far as 8 elements reach.
TEST(OptimiseSteps, TheScreenTakesEveryShapeEntryMakesOnTheBoom) {
    StubEngine engine;
    const OptimiseLimits limits = tenFeetEightElements();
    optimise(engine, limits);
    const std::vector<StubEngine::Screened> screen = inStep(engine, 1);
    ASSERT_FALSE(screen.empty());
    size_t byCount = 0;
    while (byCount < screen.size() && screen[byCount].array.BL == limits.longestBoom) ++byCount;
    // Four elements would need a TAU below entry's lowest.
    std::vector<float> counts, taus;
    for (size_t i = 0; i < byCount; ++i) counts.push_back(screen[i].array.N);
    EXPECT_EQ(counts, (std::vector<float>{5, 6, 7, 8}));
    for (size_t i = byCount; i < screen.size(); ++i) {
        const Design& d = screen[i].array;
        taus.push_back(d.TAU);
        EXPECT_LT(d.BL, limits.longestBoom) << d.TAU;
        EXPECT_LE(d.SIGMA, optimumSigma(d.TAU)) << d.TAU;
        EXPECT_LE(d.N, 8) << d.TAU;
    }
    EXPECT_EQ(taus, (std::vector<float>{0.78f, 0.8f, 0.82f, 0.84f, 0.86f}));
}

// The closer look: the best screened shape's TAU and half and one
// hundredth either side, each with as much SIGMA as the boom holds and a
// tenth less, none screened twice (the best's own shape is not analysed
// again).
TEST(OptimiseSteps, TheCloserLookIsAroundTheBestScreened) {
    StubEngine engine;
    const OptimiseLimits limits = tenFeetEightElements();
    optimise(engine, limits);
    const std::vector<StubEngine::Screened> screen = inStep(engine, 1), closer = inStep(engine, 2);
    ASSERT_FALSE(screen.empty());
    ASSERT_FALSE(closer.empty());
    EXPECT_LE(closer.size(), 10u);
    const Design& best = std::max_element(screen.begin(), screen.end(), [](const auto& a, const auto& b) {
                             return shapeGain(a.array) < shapeGain(b.array);
                         })->array;
    std::vector<float> taus;
    for (const StubEngine::Screened& s : closer) {
        const Design& d = s.array;
        SCOPED_TRACE(d.TAU);
        if (std::find(taus.begin(), taus.end(), d.TAU) == taus.end()) taus.push_back(d.TAU);
        EXPECT_LE(d.BL, limits.longestBoom);
        const float most = sigmaForBoom(workedCalculated(73), d.TAU, limits.longestBoom);
        EXPECT_TRUE(d.SIGMA == most || std::abs(double(d.SIGMA) - 0.9 * double(most)) <= 0.001) << d.SIGMA;
        for (const StubEngine::Screened& before : screen)
            EXPECT_FALSE(before.array.TAU == d.TAU && before.array.SIGMA == d.SIGMA);
    }
    const double t = double(best.TAU);
    const std::vector<float> around = {float(t), float(t - 0.005), float(t + 0.005), float(t - 0.01), float(t + 0.01)};
    ASSERT_EQ(taus.size(), around.size());
    for (size_t i = 0; i < taus.size(); ++i) EXPECT_NEAR(taus[i], around[i], 1e-6) << i;
}

// The third step: the best designs refined, each for its best feeder, and
// when the resonance that refinement finds moves the best feeder, for that
// one too; the chosen design is a refined one within the limits, on the
// boom, with its feeder the one refined for last.
TEST(OptimiseSteps, TheBestAreRefinedUntilTheirBestFeederIsRefined) {
    StubEngine engine;
    const OptimiseLimits limits = tenFeetEightElements();
    const Optimisation o = optimise(engine, limits);
    ASSERT_EQ(o.end, AnalysisEnd::Done);
    ASSERT_EQ(o.best.size(), kBestShown);
    EXPECT_EQ(o.tried, engine.screened.size());
    ASSERT_FALSE(engine.refinements.empty());
    for (const OptimiseCandidate& c : o.best) {
        SCOPED_TRACE(c.design.TAU);
        EXPECT_TRUE(c.refined);
        std::vector<std::vector<float>> rounds;
        for (const StubEngine::Refinement& r : engine.refinements)
            if (r.array.TAU == c.design.TAU && r.array.SIGMA == c.design.SIGMA) rounds.push_back(r.feeders);
        ASSERT_EQ(rounds.size(), 2u);
        ASSERT_EQ(rounds[0].size(), 1u);
        EXPECT_EQ(rounds[1], (std::vector<float>{rounds[0][0], c.design.ZCHAR}));
        EXPECT_NE(c.design.ZCHAR, rounds[0][0]);
        EXPECT_EQ(c.ZCHAR, c.design.ZCHAR);
        EXPECT_NEAR(c.design.ZCHAR, kSuitedFeeder, 0.06 * kSuitedFeeder);
        EXPECT_EQ(c.points.size(), size_t(81));
    }
    const OptimiseCandidate& chosen = o.best.front();
    EXPECT_TRUE(chosen.within);
    EXPECT_LE(chosen.balun.worstSwr, limits.worstSwr);
    EXPECT_GE(chosen.lowestFrontToBack, limits.lowestFrontToBack);
    EXPECT_LE(chosen.design.BL, limits.longestBoom);
    EXPECT_LE(chosen.design.N, float(limits.mostElements));
    for (const OptimiseCandidate& c : o.best) EXPECT_FALSE(betterCandidate(c, chosen));
    EXPECT_NEAR(chosen.design.TAU, kBestTau, 0.0051);
}

// A watch that says stop ends the search where it is, in any step, with
// the best found so far and nothing more asked of the sweeps; an engine
// that fails ends it with the engine's problem.
TEST(OptimiseSteps, StoppedByTheWatchOrEndedByAFailure) {
    struct Case {
        const char* what;
        std::function<bool(const OptimiseProgress&)> stopAt;
        size_t failingScreen, failingRefinement;
        AnalysisEnd end;
        bool anyFound;
    } cases[] = {
        {"stopped before anything", [](const OptimiseProgress&) { return true; }, 0, 0, AnalysisEnd::Stopped, false},
        {"stopped in the screen", [](const OptimiseProgress& p) { return p.tried >= 3; }, 0, 0,
         AnalysisEnd::Stopped, true},
        {"stopped in the closer look", [](const OptimiseProgress& p) { return p.step == 2; }, 0, 0,
         AnalysisEnd::Stopped, true},
        {"stopped in the refinement", [](const OptimiseProgress& p) { return p.step == 3; }, 0, 0,
         AnalysisEnd::Stopped, true},
        {"a screen failed", {}, 2, 0, AnalysisEnd::Failed, true},
        {"a refinement failed", {}, 0, 1, AnalysisEnd::Failed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StubEngine engine;
        engine.failingScreen = c.failingScreen;
        engine.failingRefinement = c.failingRefinement;
        const Optimisation o = optimise(engine, tenFeetEightElements(), c.stopAt);
        EXPECT_EQ(o.end, c.end);
        EXPECT_EQ(o.problem, c.end == AnalysisEnd::Failed ? kEngineProblem : "");
        EXPECT_EQ(!o.best.empty(), c.anyFound);
        EXPECT_FALSE(engine.askedAfterStop);
        if (c.failingScreen) {
            EXPECT_EQ(engine.screened.size(), c.failingScreen);
        }
        if (c.failingRefinement) {
            EXPECT_EQ(engine.refinements.size(), c.failingRefinement);
        }
        for (const OptimiseCandidate& best : o.best) EXPECT_FALSE(best.refined);
    }
    // Stopped in the screen after three designs: those three, and no other.
    StubEngine engine;
    const Optimisation o = optimise(engine, tenFeetEightElements(), [](const OptimiseProgress& p) { return p.tried >= 3; });
    EXPECT_EQ(o.tried, 3u);
    EXPECT_EQ(o.best.size(), 3u);
    EXPECT_EQ(engine.screened.size(), 3u);
    EXPECT_TRUE(engine.refinements.empty());
}

// No shape parameter entry can make fits the limits: nothing is analysed,
// and the search finishes with nothing found, which its callers say in
// noDesignFits' words.
TEST(OptimiseSteps, NothingFitsTheBoomOrTheElementCount) {
    OptimiseLimits shortBoom = tenFeetEightElements();
    shortBoom.longestBoom = 1;
    OptimiseLimits fourElements = tenFeetEightElements();
    fourElements.mostElements = 4;
    for (const OptimiseLimits& limits : {shortBoom, fourElements}) {
        SCOPED_TRACE(limits.longestBoom);
        StubEngine engine;
        const Optimisation o = optimise(engine, limits);
        EXPECT_EQ(o.end, AnalysisEnd::Done);
        EXPECT_TRUE(o.best.empty());
        EXPECT_EQ(o.tried, 0u);
        EXPECT_EQ(o.engineSolutions, 0u);
        EXPECT_TRUE(engine.screened.empty());
    }
    EXPECT_EQ(noDesignFits(fourElements), "no design of this band with at most 4 elements fits on the boom");
}

}  // namespace
}  // namespace torva::testing

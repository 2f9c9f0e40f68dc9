// What the tuning and the optimiser share of their feeder search: the grid
// of feeders, the step between two, the refinement until the best feeder is
// one the sweep was refined for, and every feeder a search can choose kept
// through a parameter file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/searches/feeder_search.h"
#include "engine/searches/optimise.h"
#include "engine/searches/tune.h"
#include "format/paramfile.h"
#include "model/feeder.h"
#include "support/designs.h"

namespace torva::testing {
namespace {

TEST(FeederSearch, GridFromTheLowestKeptFeederTo600Ohms) {
    struct Case {
        int steps;
        size_t feeders;
        double ratio;  // each feeder about this times the last
    } cases[] = {{kTuningGridSteps, 8, 1.351}, {kOptimiserGridSteps, 48, 1.0459}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        const std::vector<float> grid = feederGrid(c.steps);
        ASSERT_EQ(grid.size(), c.feeders);
        EXPECT_EQ(grid.front(), kLowestKeptFeeder);
        EXPECT_EQ(grid.back(), kHighestFeeder);
        for (size_t i = 1; i < grid.size(); ++i) {
            EXPECT_EQ(grid[i], std::nearbyint(grid[i])) << grid[i];
            EXPECT_NEAR(grid[i] / grid[i - 1], c.ratio, 0.02 * c.ratio) << grid[i];
        }
    }
    // So many steps that neighbours round to the same whole ohm: each once.
    const std::vector<float> fine = feederGrid(2000);
    EXPECT_EQ(fine.size(), size_t(kHighestFeeder - kLowestKeptFeeder) + 1);
    for (size_t i = 1; i < fine.size(); ++i) EXPECT_EQ(fine[i], fine[i - 1] + 1) << i;
}

TEST(FeederSearch, HalfwayOnTheLogarithmicScaleInWholeOhms) {
    struct Case {
        float a, b, halfway;
    } cases[] = {{100, 400, 200}, {400, 100, 200}, {73, 99, 85}, {150, 157, 153}, {60, 61, 60}, {600, 600, 600}};
    for (const Case& c : cases) EXPECT_EQ(feederHalfway(c.a, c.b), c.halfway) << c.a << " " << c.b;
}

// The best feeder as a search sees it after each refinement, in turn: the
// loop refines for every new best until the best is one it refined for,
// stops at the bound, and passes on a refinement that did not finish.
TEST(FeederSearch, RefinesUntilTheBestIsOneRefinedFor) {
    struct Case {
        const char* what;
        std::vector<float> bests;  // the best before the first refinement and after each
        size_t mostRounds;
        AnalysisEnd refinementEnd;  // how every refinement ends
        std::vector<std::vector<float>> refinements;
        AnalysisEnd end;
    } cases[] = {
        {"the best stays", {150, 150}, 4, AnalysisEnd::Done, {{150}}, AnalysisEnd::Done},
        {"a resonance found moves the best, which is refined in turn", {150, 157, 157}, 4, AnalysisEnd::Done,
         {{150}, {150, 157}}, AnalysisEnd::Done},
        {"back to a feeder refined already", {150, 157, 150}, 4, AnalysisEnd::Done, {{150}, {150, 157}},
         AnalysisEnd::Done},
        {"at most the bound", {150, 157, 143, 164}, 2, AnalysisEnd::Done, {{150}, {150, 157}}, AnalysisEnd::Done},
        {"stopped", {150, 157}, 4, AnalysisEnd::Stopped, {{150}}, AnalysisEnd::Stopped},
        {"failed", {150, 157}, 4, AnalysisEnd::Failed, {{150}}, AnalysisEnd::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> refinedFor;
        std::vector<std::vector<float>> refinements;
        const AnalysisEnd end = refineUntilBestRefined(
            refinedFor, c.mostRounds, [&] { return c.bests.at(refinements.size()); },
            [&](const std::vector<float>& feeders) {
                refinements.push_back(feeders);
                return c.refinementEnd;
            });
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(refinements, c.refinements);
        EXPECT_EQ(refinedFor, c.refinements.back());
    }
}

// The calculation keeps a recalled feeder only above 72 ohms and asks for
// a lower one again: every feeder either search can choose (one of its grid
// or half way between two of them) comes back from a parameter file as it
// was written, and is kept.
TEST(FeederSearch, EveryFeederASearchChoosesSurvivesSaveAndRecall) {
    for (const int steps : {kTuningGridSteps, kOptimiserGridSteps}) {
        const std::vector<float> grid = feederGrid(steps);
        std::vector<float> choosable = grid;
        for (size_t i = 1; i < grid.size(); ++i) choosable.push_back(feederHalfway(grid[i - 1], grid[i]));
        for (const float zchar : choosable) {
            SCOPED_TRACE(zchar);
            const std::string line = parameterLine(workedCalculated(zchar), true);
            const float recalled = readParameterValues(line, kFullFileValues).back();
            EXPECT_EQ(recalled, zchar);
            EXPECT_TRUE(feederToKeep(recalled));
        }
    }
    // The grid starts at the lowest feeder kept: a whole ohm lower would not be.
    EXPECT_FALSE(feederToKeep(feederGrid(kTuningGridSteps).front() - 1));
}

}  // namespace
}  // namespace torva::testing

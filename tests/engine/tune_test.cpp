// The feeder search's pure parts: the best of the three baluns over a band,
// the coarse grid of feeders, the choice among those tried and the finer
// feeders to try next.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/figures/figures.h"
#include "engine/searches/tune.h"
#include "model/feeder.h"

namespace torva {
namespace {

BandPoint at(float F, double R, double X) {
    BandPoint p;
    p.F = F;
    p.R = R;
    p.X = X;
    return p;
}

// On 50-ohm coax a 1:1 balun shows the array 50 ohms, a 2:1 100 ohms and a
// 4:1 200 ohms; the best balun is the one whose worst SWR is smallest.
TEST(FeederTuning, BestOfTheThreeBalunsOnFiftyOhmCoax) {
    struct Case {
        std::vector<BandPoint> points;
        Balun best;
        double worst;
        double through[3];  // worst SWR through 1:1, 2:1, 4:1
    } cases[] = {
        {{at(14, 50, 0)}, Balun::OneToOne, 1.0, {1.0, 2.0, 4.0}},
        // 100 and 150 ohms: SWR 1.5 at most through 2:1, 2 through 4:1.
        {{at(14, 100, 0), at(30, 150, 0)}, Balun::TwoToOne, 1.5, {3.0, 1.5, 2.0}},
        {{at(14, 200, 0), at(20, 400, 0), at(30, 150, 0)}, Balun::FourToOne, 2.0, {8.0, 4.0, 2.0}},
        // A reactive point: 150 + j50 ohms is SWR 1.5 on 200 ohms.
        {{at(14, 150, 50)}, Balun::FourToOne, 1.5, {3.3699240762, 1.7675918792, 1.5}},
        // Nothing to measure: SWR 1 through any balun, the lowest ratio taken.
        {{}, Balun::OneToOne, 1.0, {1.0, 1.0, 1.0}},
        // Negative resistance: a frequency the engine could not solve, in no
        // balun's worst SWR.
        {{at(14, 50, 0), at(15, -3, 10)}, Balun::OneToOne, 1.0, {1.0, 2.0, 4.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points.size() ? c.points.back().R : 0);
        const BalunFit best = bestBalun(c.points);
        EXPECT_EQ(best.balun, c.best);
        if (std::isinf(c.worst)) {
            EXPECT_TRUE(std::isinf(best.worstSwr));
        } else {
            EXPECT_NEAR(best.worstSwr, c.worst, 1e-9);
        }
        for (size_t i = 0; i < 3; ++i) {
            const BalunFit fit = throughBalun(c.points, kBaluns[i]);
            EXPECT_EQ(fit.balun, kBaluns[i]);
            if (std::isinf(c.through[i])) {
                EXPECT_TRUE(std::isinf(fit.worstSwr)) << i;
            } else {
                EXPECT_NEAR(fit.worstSwr, c.through[i], 1e-9 * c.through[i]) << i;
            }
        }
    }
    EXPECT_EQ(balunName(Balun::OneToOne), "1:1");
    EXPECT_EQ(balunName(Balun::TwoToOne), "2:1");
    EXPECT_EQ(balunName(Balun::FourToOne), "4:1");
}

TEST(FeederTuning, SearchGridAndChoice) {
    // The coarse grid: eight whole feeders from 73 to 600 ohms, each about
    // 1.35 times the last.
    const std::vector<float> coarse = feederGrid(kTuningGridSteps);
    ASSERT_EQ(coarse.size(), 8u);
    EXPECT_EQ(coarse.front(), 73.0f);
    EXPECT_EQ(coarse.back(), 600.0f);
    for (size_t i = 1; i < coarse.size(); ++i) EXPECT_NEAR(coarse[i] / coarse[i - 1], 1.351, 0.02) << coarse[i];

    auto candidate = [](float zchar, double worst, double lowestGain, double frontToBack) {
        FeederCandidate c;
        c.ZCHAR = zchar;
        c.balun.worstSwr = worst;
        c.lowestGain = lowestGain;
        c.lowestFrontToBack = frontToBack;
        return c;
    };
    struct Case {
        const char* what;
        std::vector<FeederCandidate> tried;
        float chosen;
        std::vector<float> finer;
    } cases[] = {
        {"1.2 dB of worst-case gain is not given up for 0.1 dB of front-to-back",
         {candidate(236, 1.62, 4.21, 9.4), candidate(258, 1.66, 5.39, 9.3)}, 258, {247}},
        {"a worst SWR above 2 is not acceptable, however much gain it brings",
         {candidate(100, 1.3, 5.0, 10), candidate(150, 1.95, 6.0, 8), candidate(200, 2.05, 7.0, 20)}, 150,
         {122, 173}},
        {"gains within 0.5 dB of the highest: the best front-to-back",
         {candidate(100, 1.4, 6.0, 8), candidate(150, 1.8, 6.4, 12), candidate(200, 1.9, 5.95, 18)}, 200, {173}},
        {"a gain just over 0.5 dB below the highest is out",
         {candidate(100, 1.4, 6.0, 8), candidate(150, 1.8, 6.4, 12), candidate(200, 1.9, 5.85, 18)}, 150,
         {122, 173}},
        {"front-to-back equal: the lower worst SWR",
         {candidate(100, 1.5, 6, 10), candidate(150, 1.2, 6, 10)}, 150, {122}},
        {"none reaches 2: those within 5 % of the lowest worst SWR count",
         {candidate(100, 3.0, 6.0, 5), candidate(150, 3.1, 7.0, 6), candidate(200, 3.2, 8.0, 20)}, 150, {122, 173}},
        {"no feeder matches anywhere: the gain alone",
         {candidate(100, INFINITY, 5, 3), candidate(150, INFINITY, 6, 2)}, 150, {122}},
        // The best at an end of the grid: one side to refine; neighbours a
        // whole ohm apart: nothing left to refine.
        {"end of the grid", {candidate(73, 1.5, 6, 3), candidate(99, 3, 6, 3)}, 73, {85}},
        {"nothing left to refine", {candidate(60, 1.5, 6, 3), candidate(61, 3, 6, 3)}, 60, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.tried[bestCandidate(c.tried)].ZCHAR, c.chosen);
        EXPECT_EQ(finerFeeders(c.tried), c.finer);
    }
    EXPECT_EQ(acceptableSwr({candidate(100, 1.3, 5, 1), candidate(150, 2.5, 6, 2)}), 2.0);
    EXPECT_DOUBLE_EQ(acceptableSwr({candidate(100, 3.0, 5, 1), candidate(150, 3.5, 6, 2)}), 3.15);
}

}  // namespace
}  // namespace torva

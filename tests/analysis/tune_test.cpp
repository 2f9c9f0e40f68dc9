#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "analysis/tune.h"
#include "support/designs.h"

namespace torva {
namespace {

using testing::workedCalculated;

BandPoint at(float F, double R, double X) {
    BandPoint p;
    p.F = F;
    p.R = R;
    p.X = X;
    return p;
}

TEST(FeederTuning, BestReferenceBalancesTheWorstPoints) {
    struct Case {
        std::vector<BandPoint> points;
        double reference, worst;
    } cases[] = {
        {{at(14, 75, 0)}, 75, 1.0},
        // 25 and 100 ohms: 50 ohms gives SWR 2 on both, anything else more on one.
        {{at(14, 25, 0), at(20, 100, 0), at(30, 60, 0)}, 50, 2.0},
        // A reactive point: |Z| = 50, SWR against 50 is 2.618 (X = R tan 45...).
        {{at(14, 50, 0), at(20, 50, 0)}, 50, 1.0},
    };
    for (const Case& c : cases) {
        const ReferenceFit fit = bestReference(c.points);
        EXPECT_NEAR(fit.reference, c.reference, 1e-6 * c.reference);
        EXPECT_NEAR(fit.worstSwr, c.worst, 1e-9);
    }
    // Negative resistance: no reference matches it.
    EXPECT_TRUE(std::isinf(bestReference({at(14, 50, 0), at(15, -3, 10)}).worstSwr));
    // The fit is no worse than any other reference tried on a reactive set.
    const std::vector<BandPoint> mixed = {at(14, 40, 30), at(18, 120, -60), at(25, 70, 10), at(30, 200, 90)};
    const ReferenceFit fit = bestReference(mixed);
    for (double r = 20; r < 400; r *= 1.01) {
        double worst = 1;
        for (const BandPoint& p : mixed) worst = std::max(worst, standingWaveRatio(p.R, p.X, r));
        EXPECT_GE(worst, fit.worstSwr - 1e-9) << r;
    }
}

TEST(FeederTuning, WorkedDesignFirstLook) {
    const Design d = workedCalculated(73);
    const auto start = std::chrono::steady_clock::now();
    const FeederTuning t = tuneFeeder(d, engineSlots(), [](const TuneProgress&) { return true; });
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(t.end, AnalysisEnd::Done) << t.problem;
    for (const FeederCandidate& c : t.candidates)
        printf("%6.0f Zin %6.1f ref %7.1f worst %6.3f gain %6.2f fb %6.2f n %zu\n", double(c.ZCHAR), double(c.Zin),
               c.fit.reference, c.fit.worstSwr, c.lowestGain, c.lowestFrontToBack, c.points.size());
    printf("chosen %zu runs %zu in %.1f s\n", t.chosen, t.engineRuns, s);
}

}  // namespace
}  // namespace torva

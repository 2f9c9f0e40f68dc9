// The progress bar's share of a refined sweep's reports.
#include <gtest/gtest.h>

#include <cstddef>

#include "engine/processes/pool.h"

namespace torva::testing {
namespace {

// The progress bar's share over a sequence of reports: against the expected
// total, never back when the refinement adds more than expected, full only
// at the end; a report of nothing known shows nothing.
TEST(AnalysisProgress, ShareNeverGoesBack) {
    struct Report {
        size_t done, total, expected;
        double share;
    };
    const Report reports[] = {
        {0, 0, 0, 0},           {0, 41, 123, 0},        {41, 41, 123, 41.0 / 123},
        {41, 61, 101, 41.0 / 101}, {61, 61, 101, 61.0 / 101},
        {61, 90, 148, 61.0 / 101},  // more midpoints than expected: the bar waits
        {120, 130, 130, 120.0 / 130}, {130, 130, 130, 1},
    };
    double shown = 0;
    for (const Report& r : reports) {
        RefineProgress p;
        p.done = r.done;
        p.total = r.total;
        p.expected = r.expected;
        const double share = progressShare(p, shown);
        EXPECT_NEAR(share, r.share, 1e-12) << r.done << " of " << r.total << ", " << r.expected << " expected";
        EXPECT_GE(share, shown);
        shown = share;
    }
}

}  // namespace
}  // namespace torva::testing

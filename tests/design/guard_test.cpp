/*
 * Checks that an element count passes only as a whole number from 1 to 65, first as a plain yes or
 * no, then on a screen where a refused design prints one row and waits for ENTER, and an accepted
 * one prints nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "design/guard.h"
#include "support/scenario.h"

namespace torva {
namespace {

TEST(ElementCountGuard, OnlyWholeCountsTheArraysHoldPass) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct { float n; bool fits; } cases[] = {
        {1, true}, {4, true}, {65, true}, {11, true}, {0, false}, {66, false}, {7.5f, false},
        {64.999f, false}, {-4, false}, {inf, false}, {-inf, false}, {std::nanf(""), false},
        {12345678, false},
    };
    for (const auto& c : cases) EXPECT_EQ(elementCountFits(c.n), c.fits) << c.n;
}

TEST(ElementCountGuard, RefusalIsOneRowThenTheContinuePrompt) {
    // Large, infinite and not-a-number counts must also keep their whole message on the first row.
    for (float n : {7.5f, 66.0f, 12345678.0f, -std::numeric_limits<float>::infinity(), std::nanf("")}) {
        Design d;
        d.N = n;
        auto run = testing::runScreen(
            [](Screen& s, Design& des) { EXPECT_TRUE(refuseUnfitElementCount(s, des)); }, d, "\n");
        EXPECT_FALSE(run.exhausted) << n;
        EXPECT_TRUE(run.rows[0].starts_with(" Element count =")) << run.rows[0];
        EXPECT_TRUE(run.rows[0].ends_with("is not a whole number from 1 to 65: refused.")) << run.rows[0];
        EXPECT_EQ(run.rows[1], "");
        EXPECT_EQ(run.rows[2], "PRESS ENTER TO CONTINUE:");
    }
    Design fine;
    fine.N = 11;
    auto run = testing::runScreen([](Screen& s, Design& des) { EXPECT_FALSE(refuseUnfitElementCount(s, des)); },
                                  fine, "");
    // The script is empty, so an accepted design that waited for even one key would leave it
    // exhausted.
    EXPECT_FALSE(run.exhausted);
    EXPECT_EQ(run.rows[0], "");
}

}  // namespace
}  // namespace torva

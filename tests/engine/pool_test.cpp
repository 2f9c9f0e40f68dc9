// The engines' pool: sweeps shared out over several engine processes give
// the points one engine gives, a failing engine stops the others, and the
// reports of a refined sweep never take its progress back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/figures/band.h"
#include "engine/processes/pool.h"
#include "engine/processes/refine.h"
#include "support/designs.h"
#include "support/engine_fixtures.h"
#include "support/environment.h"
#include "support/temp_dir.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

// The worked design with one engine at a time and with four at once (more
// than the machine may have processors, so engines finish out of order):
// the same points, to the bit, in frequency order, and the same as one
// engine process for each frequency gives; the watch sees the finished
// frequencies count up and never more engines than asked for.
TEST(BandAnalysis, ParallelEnginesGiveTheOneAtATimePoints) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    EnvVar tmpdir("TMPDIR", tmp.string());
    const Design d = calculatedForInput(workedDesign(), 50);
    const auto frequencies = sweepFrequencies(d, kSweepFrequencies);

    struct Watched {
        size_t mostRunning = 0;
        size_t lastDone = 0;
        bool consistent = true;
    };
    auto sweep = [&](unsigned engines, Watched& w) {
        return runEngines(d, frequencies, engines, [&](const SweepProgress& p) {
            w.mostRunning = std::max(w.mostRunning, p.running);
            w.consistent = w.consistent && p.done >= w.lastDone && p.running >= 1 &&
                           p.done + p.running <= frequencies.size() && p.first <= p.last &&
                           p.last < frequencies.size();
            w.lastDone = p.done;
            return true;
        });
    };
    Watched oneWatched, fourWatched;
    const BandAnalysis one = sweep(1, oneWatched);
    const BandAnalysis four = sweep(4, fourWatched);
    ASSERT_EQ(one.end, AnalysisEnd::Done) << one.problem;
    ASSERT_EQ(four.end, AnalysisEnd::Done) << four.problem;
    ASSERT_EQ(one.points.size(), frequencies.size());
    ASSERT_EQ(four.points.size(), frequencies.size());
    for (size_t i = 0; i < frequencies.size(); ++i) {
        SCOPED_TRACE(frequencies[i]);
        const BandAnalysis single = runEngines(d, {frequencies[i]}, 1, [](const SweepProgress&) { return true; });
        ASSERT_EQ(single.end, AnalysisEnd::Done) << single.problem;
        ASSERT_EQ(single.points.size(), 1u);
        EXPECT_EQ(one.points[i].R, single.points[0].R);
        EXPECT_EQ(one.points[i].X, single.points[0].X);
        EXPECT_EQ(one.points[i].gain, single.points[0].gain);
        EXPECT_EQ(one.points[i].back, single.points[0].back);
        EXPECT_EQ(four.points[i].F, frequencies[i]);
        EXPECT_EQ(four.points[i].F, one.points[i].F);
        EXPECT_EQ(four.points[i].R, one.points[i].R);
        EXPECT_EQ(four.points[i].X, one.points[i].X);
        EXPECT_EQ(four.points[i].gain, one.points[i].gain);
        EXPECT_EQ(four.points[i].back, one.points[i].back);
    }
    EXPECT_EQ(oneWatched.mostRunning, 1u);
    EXPECT_EQ(fourWatched.mostRunning, 4u);
    EXPECT_TRUE(oneWatched.consistent);
    EXPECT_TRUE(fourWatched.consistent);
    EXPECT_TRUE(isEmptyFolder(tmp));
}

// Three engines; the one whose frequencies start at 14 MHz analyses 14 MHz
// and then fails at 14.4 MHz, once the two beside it run. It stops them,
// and the problem names the frequency it failed at.
TEST(BandAnalysis, AFailingEngineStopsTheOthersAndNamesItsFrequency) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    const fs::path pidFile = dir.path() / "engine.pid";
    std::ofstream{pidFile};
    const std::string real = realEngine();
    ASSERT_FALSE(real.empty()) << "nec2c is not on PATH";
    // The stand-in keeps the real engine's output up to the tables of
    // 14.4 MHz, leaving that frequency's heading without them.
    const std::string engine = "if grep -q 'FR 0 1 0 0  14.4 0\\.' \"$2\"; then\n"
                               "  '" + real + "' \"$@\" || exit 9\n"
                               "  awk '/FREQUENCY : 1.4400E\\+01/ { exit } { print }' \"$4\" > \"$4.cut\"\n"
                               "  echo ' FREQUENCY   REFUSED' >> \"$4.cut\"\n"
                               "  mv \"$4.cut\" \"$4\"\n"
                               "  i=0\n"
                               "  while [ $(wc -l < '" + pidFile.string() + "') -lt 2 ] && [ $i -lt 200 ]; do\n"
                               "    sleep 0.05; i=$((i + 1))\n"
                               "  done\n"
                               "  exit 3\n"
                               "fi\n" + recordPidAndWait(pidFile);
    EnvVar path("PATH", fakeEngine(dir, engine).string() + ":" + std::getenv("PATH"));
    EnvVar tmpdir("TMPDIR", tmp.string());

    const Design d = calculatedDesign(14, 30, 0.9f, 0.16f, 1, 11, 73);
    const BandAnalysis band =
        runEngines(d, sweepFrequencies(d, kSweepFrequencies), 3, [](const SweepProgress&) { return true; });
    EXPECT_EQ(band.end, AnalysisEnd::Failed);
    EXPECT_EQ(band.problem, "nec2c failed at 14.4 MHz (exit status 3): FREQUENCY REFUSED");
    const std::vector<pid_t> pids = pidsIn(pidFile);
    EXPECT_EQ(pids.size(), 2u);
    for (pid_t pid : pids) EXPECT_TRUE(gone(pid)) << pid;
    EXPECT_TRUE(isEmptyFolder(tmp));
}

// The reports of a real refined sweep of the worked design: the share of
// each is never below the one before and the last is full, where finished
// against known frequencies went back as midpoints were added. Two engines
// at most, so that reports fall inside each round whatever the machine: with
// an engine for every run, a whole round finishes between two reports.
TEST(AnalysisProgress, RefinedSweepReportsNeverTakeTheBarBack) {
    TempDir dir;
    const Design d = calculatedForInput(workedDesign(), 50);
    double shown = 0, lastShare = 0, lastKnownShare = 0;
    bool knownShareWentBack = false, shareWentBack = false;
    size_t lastExpected = 0, lastDone = 0;
    const std::vector<BandAnalysis> sweeps = refinedSweeps({d}, std::min(engineSlots(), 2u), kBandPictureColumns, [&](const RefineProgress& p) {
        const double share = progressShare(p, shown);
        shareWentBack = shareWentBack || share < shown;
        shown = share;
        const double knownShare = double(p.done) / double(p.total);
        knownShareWentBack = knownShareWentBack || knownShare < lastKnownShare;
        lastKnownShare = knownShare;
        lastExpected = p.expected;
        lastDone = p.done;
        lastShare = share;
        return true;
    });
    ASSERT_EQ(sweeps.front().end, AnalysisEnd::Done) << sweeps.front().problem;
    EXPECT_FALSE(shareWentBack);
    EXPECT_TRUE(knownShareWentBack);
    // The last report, with the last engines at work, is expected to finish
    // no later than at the points the sweep found.
    EXPECT_LE(lastDone, sweeps.front().points.size());
    EXPECT_GE(lastExpected, sweeps.front().points.size());
    RefineProgress end;
    end.done = end.total = end.expected = sweeps.front().points.size();
    EXPECT_EQ(progressShare(end, lastShare), 1.0);
}

}  // namespace
}  // namespace torva::testing

#include "engine/processes/pool.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "engine/figures/bands.h"
#include "engine/nec/deck.h"
#include "engine/figures/figures.h"
#include "engine/processes/jobs.h"
#include "engine/nec/output.h"
#include "engine/processes/refine.h"

namespace torva {

namespace {

// The band analysis's runs: the array with its feeder, read as the input
// impedance and the two gains at each frequency, kept for the job until it
// is taken. Design i is analysed over grounds[i].
void readBandPoints(JobFeed& feed, std::vector<BandPoint>& read, const std::vector<Ground>& grounds) {
    // The grounds are copied: the feed outlives this call.
    auto groundOf = [grounds](const Job& job) { return grounds[job.design]; };
    feed.model = [groundOf](const EngineModel& m, const Job& job) {
        return analysisModel(*m.design, m.segments, job.frequencies, groundOf(job));
    };
    feed.read = [&read, groundOf](const EngineModel& m, const Job& job, std::string_view output) {
        read = readEngineOutputs(output, m.sourceTag, job.frequencies, groundOf(job).overGround());
        return read.size();
    };
}

}  // namespace

size_t frequenciesPerRun(const Ground& ground) { return ground.sommerfeldNorton() ? 1 : kFrequenciesPerRun; }

unsigned engineSlots() {
    // The processors this program may run on (taskset, a container's share
    // of the machine), else those online.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return unsigned(CPU_COUNT(&allowed));
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 1 ? unsigned(online) : 1;
}

BandAnalysis runEngines(const Design& d, const std::vector<double>& frequencies, unsigned engines,
                        const SweepWatch& watch, const Ground& ground) {
    const size_t count = frequencies.size();
    std::vector<BandPoint> points(count);
    size_t next = 0, done = 0;
    JobFeed feed;
    feed.next = [&]() -> std::optional<Job> {
        if (next == count) return std::nullopt;
        return takeRun(0, frequencies, 0, next, frequenciesPerRun(ground));
    };
    std::vector<BandPoint> found;
    readBandPoints(feed, found, {ground});
    feed.finished = [&](const Job& job) {
        std::copy(found.begin(), found.end(), points.begin() + ptrdiff_t(job.index));
        done += found.size();
    };
    feed.watch = [&](const std::vector<Job>& atWork) { return watch(progressOf(atWork, 0, done)); };

    BandAnalysis result;
    result.end = runJobs({&d}, std::clamp<size_t>(engines, 1, std::max<size_t>(count, 1)), feed, result.problem);
    if (result.end == AnalysisEnd::Done) result.points = std::move(points);
    return result;
}

// The refined sweep of one design: rounds of frequencies, each round given
// to the engines once the one before it is finished.
struct RefinedSweep {
    std::vector<double> frequencies;  // every frequency handed out or to be, round after round
    std::vector<BandPoint> found;    // the finished points, in frequency order
    size_t started = 0;              // frequencies given to an engine so far
    size_t round = 0;                // index of the first frequency of the round at work
    size_t first = 0;                // frequencies of the first, even round
    size_t most = 0;                 // frequencies at the most
    bool complete = false;
};

namespace {

// The refined sweeps of refinedSweeps, design i analysed over grounds[i]
// (one ground a design).
std::vector<BandAnalysis> sweepEach(const std::vector<Design>& designs, const std::vector<Ground>& grounds,
                                    unsigned engines, int columns, const RefineWatch& watch,
                                    const BandsThatMatter& bands) {
    if (designs.empty()) return {};
    std::vector<RefinedSweep> sweeps(designs.size());
    for (size_t i = 0; i < designs.size(); ++i) {
        sweeps[i].frequencies = bandPictureGrid(designs[i], bands);
        sweeps[i].first = sweeps[i].frequencies.size();
        sweeps[i].most = mostFrequencies(bands, sweeps[i].first, kSweepFrequencies, kMostFrequencies);
    }

    JobFeed feed;
    // The lowest design with a frequency waiting goes first, so one design
    // is finished as early as it can be; another design's frequencies fill
    // the engines that would otherwise wait for the end of a round.
    feed.next = [&]() -> std::optional<Job> {
        for (size_t i = 0; i < sweeps.size(); ++i) {
            RefinedSweep& s = sweeps[i];
            if (s.started < s.frequencies.size())
                return takeRun(i, s.frequencies, s.round, s.started, frequenciesPerRun(grounds[i]));
        }
        return std::nullopt;
    };
    // When a round is finished, the next one is the midpoints where the
    // curves change fast, as many as the design's frequencies have room for.
    std::vector<BandPoint> points;
    readBandPoints(feed, points, grounds);
    feed.finished = [&](const Job& job) {
        RefinedSweep& s = sweeps[job.design];
        for (const BandPoint& point : points)
            s.found.insert(std::upper_bound(s.found.begin(), s.found.end(), point,
                                            [](const BandPoint& a, const BandPoint& b) { return a.F < b.F; }),
                           point);
        if (s.found.size() < s.frequencies.size()) return;
        s.round = s.frequencies.size();
        const Design& d = designs[job.design];
        const size_t room = s.most > s.found.size() ? s.most - s.found.size() : 0;
        const std::vector<double> more =
            largestSplits(splitsInBands(d, bands, s.found, narrowestSplit(d, bands, columns),
                                        grounds[job.design].sommerfeldNorton()),
                          room);
        s.frequencies.insert(s.frequencies.end(), more.begin(), more.end());
        s.complete = more.empty();
    };
    feed.watch = [&](const std::vector<Job>& atWork) {
        RefineProgress p;
        p.designAtWork = sweeps.size();
        for (size_t i = 0; i < sweeps.size(); ++i) {
            const RefinedSweep& s = sweeps[i];
            p.done += s.found.size();
            p.total += s.frequencies.size();
            p.added += s.frequencies.size() - s.first;
            p.complete.push_back(s.complete ? &s.found : nullptr);
            const size_t roundSize = s.frequencies.size() - s.round;
            p.expected += s.complete ? s.frequencies.size()
                                     : std::min(s.most, s.frequencies.size() + 2 * roundSize);
            if (s.complete) {
                ++p.designsDone;
                continue;
            }
            if (s.frequencies.size() > s.first) p.refining = true;
            if (p.designAtWork == sweeps.size()) p.designAtWork = i;
        }
        p.running = atWork.size();
        if (p.designAtWork < sweeps.size()) {
            p.engines = progressOf(atWork, p.designAtWork, sweeps[p.designAtWork].found.size());
            for (const Job& job : atWork) {
                if (job.design != p.designAtWork) continue;
                const auto [low, high] = std::minmax_element(job.frequencies.begin(), job.frequencies.end());
                p.lowest = p.lowest == 0 ? *low : std::min(p.lowest, *low);
                p.highest = std::max(p.highest, *high);
            }
        }
        return watch(p);
    };

    std::vector<const Design*> all;
    for (const Design& d : designs) all.push_back(&d);
    std::string problem;
    const AnalysisEnd end = runJobs(all, std::clamp<size_t>(engines, 1, designs.size() * sweeps[0].most), feed, problem);

    std::vector<BandAnalysis> out(designs.size());
    for (size_t i = 0; i < designs.size(); ++i) {
        BandAnalysis& band = out[i];
        band.points = std::move(sweeps[i].found);
        // A band of which the engine solved no frequency has nothing to
        // show or to sum up: the analysis failed.
        if (sweeps[i].complete && unsolvedFrequencies(band.points).size() == band.points.size()) {
            band.end = AnalysisEnd::Failed;
            band.problem = "nec2c could not solve the array at any frequency of the band.";
            continue;
        }
        if (sweeps[i].complete) continue;
        band.end = end;
        if (end == AnalysisEnd::Failed) band.problem = problem;
    }
    return out;
}

}  // namespace

std::vector<BandAnalysis> refinedSweeps(const std::vector<Design>& designs, unsigned engines, int columns,
                                        const RefineWatch& watch, const Ground& ground, const BandsThatMatter& bands) {
    return sweepEach(designs, std::vector<Ground>(designs.size(), ground), engines, columns, watch, bands);
}

BandWithTwin refinedSweepWithFreeSpaceTwin(const Design& design, const Ground& ground, unsigned engines, int columns,
                                           const RefineWatch& watch, const BandsThatMatter& bands) {
    std::vector<BandAnalysis> both = sweepEach({design, design}, {ground, Ground()}, engines, columns, watch, bands);
    return BandWithTwin{std::move(both[0]), std::move(both[1])};
}

std::vector<BandAnalysis> sweepsOverGrounds(const Design& design, const std::vector<Ground>& grounds,
                                            const std::vector<double>& frequencies, unsigned engines,
                                            const GroundsWatch& watch) {
    const size_t count = frequencies.size();
    std::vector<BandAnalysis> out(grounds.size());
    if (grounds.empty() || count == 0) return out;
    struct Sweep {
        std::vector<BandPoint> points;
        size_t started = 0, done = 0;
    };
    std::vector<Sweep> sweeps(grounds.size());
    for (Sweep& s : sweeps) s.points.resize(count);
    size_t done = 0;
    JobFeed feed;
    // One ground's sweep after the other, so that each is finished as early
    // as it can be.
    feed.next = [&]() -> std::optional<Job> {
        for (size_t i = 0; i < sweeps.size(); ++i)
            if (sweeps[i].started < count) return takeRun(i, frequencies, 0, sweeps[i].started, frequenciesPerRun(grounds[i]));
        return std::nullopt;
    };
    std::vector<BandPoint> found;
    readBandPoints(feed, found, grounds);
    feed.finished = [&](const Job& job) {
        Sweep& s = sweeps[job.design];
        std::copy(found.begin(), found.end(), s.points.begin() + ptrdiff_t(job.index));
        s.done += found.size();
        done += found.size();
    };
    feed.watch = [&](const std::vector<Job>&) { return watch(done, count * grounds.size()); };
    const std::vector<const Design*> designs(grounds.size(), &design);
    std::string problem;
    const AnalysisEnd end = runJobs(designs, std::clamp<size_t>(engines, 1, count * grounds.size()), feed, problem);
    for (size_t i = 0; i < sweeps.size(); ++i) {
        if (sweeps[i].done == count) {
            out[i].points = std::move(sweeps[i].points);
            continue;
        }
        out[i].end = end;
        if (end == AnalysisEnd::Failed) out[i].problem = problem;
    }
    return out;
}

double progressShare(const RefineProgress& p, double shown) {
    const double expected = double(std::max(p.expected, p.total));
    const double share = expected > 0 ? std::min(1.0, double(p.done) / expected) : 0.0;
    return std::max(shown, share);
}

}  // namespace torva

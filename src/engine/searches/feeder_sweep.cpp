/*
 * Sweeps an array once and solves each feeder from the stored array responses, so another feeder
 * reuses the engine's work already done. Both screen and refine end in run, which hands out engine
 * jobs, files their results in responses_ and, after each complete round, asks midpoints where to
 * look next; midpoints in turn reads each feeder's curves through points. The responses stay in
 * rising order of frequency, which the binary searches and the pairing of neighbours rely on. They
 * persist between calls, so a later call goes on from them.
 */
#include "engine/searches/feeder_sweep.h"

#include <algorithm>

#include "engine/figures/bands.h"
#include "engine/nec/deck.h"
#include "engine/processes/jobs.h"
#include "engine/processes/refine.h"
#include "model/feeder.h"

namespace torva {

FeederSweep::FeederSweep(const Design& array, const Ground& ground, const BandsThatMatter& bands)
    : array_(array), ground_(ground), bands_(bands), lines_(feederLines(array)) {}

// The default is one static object, so the reference returned stays valid after the call.
const BandsThatMatter& SharedSweep::bands() const {
    static const BandsThatMatter whole;
    return whole;
}

std::unique_ptr<SharedSweep> engineSweep(const Design& array) { return std::make_unique<FeederSweep>(array); }

std::function<std::unique_ptr<SharedSweep>(const Design&)> engineSweeps(const Ground& ground,
                                                                        const BandsThatMatter& bands) {
    // Ground and bands are captured by value, because the returned function may be called after
    // the caller's own objects are gone.
    return [ground, bands](const Design& array) -> std::unique_ptr<SharedSweep> {
        return std::make_unique<FeederSweep>(array, ground, bands);
    };
}

// Solves only frequencies this feeder has no entry for: with 40 responses and 34 entries kept from
// an earlier call, six are solved. The result has one point per response in the same order, so an
// index into it is also an index into responses_.
std::vector<BandPoint> FeederSweep::points(float zchar) {
    std::map<double, BandPoint>& known = solved_[zchar];
    std::vector<BandPoint> out;
    out.reserve(responses_.size());
    for (const ArrayResponse& r : responses_) {
        auto at = known.find(r.F);
        if (at == known.end()) at = known.emplace(r.F, feederPoint(r, lines_, zchar)).first;
        out.push_back(at->second);
    }
    return out;
}

namespace {

// Points an interval is looked at between two frequencies analysed.
constexpr int kLooksBetween = 8;

}  // namespace

std::vector<Split> FeederSweep::resonancesBetween(float zchar, const Design& withIt, double narrowest) {
    std::vector<Split> out;
    const std::vector<BandPoint> known = points(zchar);
    const double reference = sweepReference(withIt);
    for (size_t i = 1; i < responses_.size(); ++i) {
        const ArrayResponse& a = responses_[i - 1];
        const ArrayResponse& b = responses_[i];
        if (!(b.F - a.F >= 2 * narrowest)) continue;
        // Between two bands that matter nothing is looked for.
        if (!bands_.oneBandHolds(a.F, b.F)) continue;
        // Between frequencies the engine could not solve for this feeder
        // there is no curve to look along.
        if (!known[i - 1].solved() || !known[i].solved()) continue;
        Split most{0, 0};
        // Seven looks inside the interval, the ends left out: from 14.0 to 14.8 they fall at 14.1,
        // 14.2 and so on to 14.7. Rounding can put a look on an end of a very narrow interval,
        // hence the test that follows.
        for (int k = 1; k < kLooksBetween; ++k) {
            const double f = analysisFrequency(a.F + (b.F - a.F) * k / kLooksBetween);
            if (!(f > a.F && f < b.F)) continue;
            const BandPoint p = feederPoint(responseBetween(a, b, f), lines_, zchar);
            // The smaller of the two changes counts, so a look must stand apart from both ends:
            // changes of 4.0 and 0.6 give 0.6 and no split, 4.0 and 1.5 give 1.5.
            const double by = std::min(curveChange(known[i - 1], p, reference), curveChange(p, known[i], reference));
            if (by > most.change) most = {by, f};
        }
        if (most.change > 1.0) out.push_back(most);
    }
    return out;
}

// Splits of all the feeders are pooled before the cut to `room`, so they compete by size of
// change, and a midpoint several feeders ask for takes up one place.
std::vector<double> FeederSweep::midpoints(const std::vector<float>& feeders, int columns, size_t room) {
    std::vector<Split> splits;
    for (const float z : feeders) {
        Design withIt = array_;
        changeFeeder(withIt, z);
        const double narrowest = narrowestSplit(array_, bands_, columns);
        std::vector<Split> more =
            splitsInBands(withIt, bands_, points(z), narrowest, ground_.sommerfeldNorton());
        if (lookBetween_) {
            const std::vector<Split> between = resonancesBetween(z, withIt, narrowest);
            more.insert(more.end(), between.begin(), between.end());
        }
        splits.insert(splits.end(), more.begin(), more.end());
    }
    return largestSplits(std::move(splits), room);
}

// Frequencies are compared exactly, so one that differs only in its last digit counts as not
// analysed.
std::vector<double> FeederSweep::notYetAnalysed(const std::vector<double>& grid) const {
    std::vector<double> out;
    for (const double f : grid) {
        const auto at = std::lower_bound(responses_.begin(), responses_.end(), f,
                                         [](const ArrayResponse& r, double x) { return r.F < x; });
        if (at == responses_.end() || at->F != f) out.push_back(f);
    }
    return out;
}

// With no feeders given, midpoints returns nothing, and so run ends after this one round.
AnalysisEnd FeederSweep::screen(int count, unsigned engines, const RefineWatch& watch, std::string& problem) {
    std::vector<double> first = notYetAnalysed(screenGrid(array_, bands_, count));
    const size_t most = std::max(kMostFrequencies, responses_.size() + first.size());
    return run(std::move(first), {}, engines, kBandPictureColumns, most, watch, problem);
}

AnalysisEnd FeederSweep::refine(const std::vector<float>& feeders, unsigned engines, int columns,
                                const RefineWatch& watch, std::string& problem) {
    // The flag outlives the call and midpoints reads it in each round, so both forms of refine set
    // it before they start.
    lookBetween_ = false;
    return refineFrom(feeders, engines, columns, watch, problem, kSweepFrequencies, kMostFrequencies);
}

AnalysisEnd FeederSweep::refine(const std::vector<float>& feeders, unsigned engines, int columns,
                                const RefineWatch& watch, std::string& problem, int even, size_t most) {
    lookBetween_ = true;
    return refineFrom(feeders, engines, columns, watch, problem, even, most);
}

AnalysisEnd FeederSweep::refineFrom(const std::vector<float>& feeders, unsigned engines, int columns,
                                    const RefineWatch& watch, std::string& problem, int even, size_t most) {
    most = mostFrequencies(bands_, bandGrid(array_, bands_, even).size(), even, most);
    // The band's even frequencies not analysed yet (all of them the first
    // time), otherwise the first round of midpoints.
    std::vector<double> first = notYetAnalysed(bandGrid(array_, bands_, even));
    // An empty list would make run return Done at once, so the first midpoints have to be found
    // here.
    if (first.empty()) {
        // The sizes are unsigned: without the test, 130 responses against a `most` of 120 would
        // wrap round to a huge room.
        const size_t room = most > responses_.size() ? most - responses_.size() : 0;
        first = midpoints(feeders, columns, room);
    }
    return run(std::move(first), feeders, engines, columns, most, watch, problem);
}

AnalysisEnd FeederSweep::run(std::vector<double> frequencies, const std::vector<float>& feeders, unsigned engines,
                             int columns, size_t most, const RefineWatch& watch, std::string& problem) {
    if (frequencies.empty()) return AnalysisEnd::Done;
    const size_t before = responses_.size();
    // Both `started` and `finished` count along `frequencies`, which grows by a round at a time;
    // `round` is the index where the current round begins.
    size_t started = 0, round = 0, finished = 0;

    JobFeed feed;
    feed.next = [&]() -> std::optional<Job> {
        if (started < frequencies.size()) return takeRun(0, frequencies, round, started, frequenciesPerRun(ground_));
        return std::nullopt;
    };
    feed.model = [this](const EngineModel& m, const Job& job) {
        return responseModel(*m.design, m.segments, job.frequencies, ground_);
    };
    // Carries one job's responses from feed.read to feed.finished, so the two must run in turn for
    // the same job.
    std::vector<ArrayResponse> read;
    feed.read = [&read, this](const EngineModel& m, const Job& job, std::string_view output) {
        read = readArrayResponses(output, m.segments.size(), job.frequencies, ground_);
        return read.size();
    };
    // When a round is finished, the next one is the midpoints where any
    // feeder's curves change fast, as many as there is room for.
    feed.finished = [&](const Job&) {
        // Jobs can finish in any order, so each response is inserted at its place by frequency
        // instead of appended.
        for (ArrayResponse& r : read) {
            const auto at = std::upper_bound(responses_.begin(), responses_.end(), r.F,
                                             [](double f, const ArrayResponse& x) { return f < x.F; });
            responses_.insert(at, std::move(r));
        }
        // Moving the elements out leaves the vector's size as it was, so it still gives the number
        // read.
        finished += read.size();
        // Midpoints wait for the whole round, since an interval with a frequency still at work
        // would be judged by the wrong neighbours.
        if (finished < frequencies.size()) return;
        round = frequencies.size();
        const size_t room = most > responses_.size() ? most - responses_.size() : 0;
        const std::vector<double> more = midpoints(feeders, columns, room);
        frequencies.insert(frequencies.end(), more.begin(), more.end());
    };
    feed.watch = [&](const std::vector<Job>& atWork) {
        RefineProgress p;
        p.done = responses_.size();
        p.total = before + frequencies.size();
        const size_t roundSize = frequencies.size() - round;
        // Allows for twice the current round still to come, within `most` but never below the
        // total: 40 frequencies and then a round of 6 make 46 in total and 58 expected.
        p.expected = std::min(std::max(most, p.total), p.total + 2 * roundSize);
        p.refining = before > 0 || round > 0;
        p.added = p.total > size_t(kSweepFrequencies) ? p.total - size_t(kSweepFrequencies) : 0;
        p.engines = progressOf(atWork, 0, finished);
        p.running = atWork.size();
        for (const Job& job : atWork) {
            const auto [low, high] = std::minmax_element(job.frequencies.begin(), job.frequencies.end());
            // Zero means that no frequency has been taken yet; without that case the minimum would
            // stay at zero.
            p.lowest = p.lowest == 0 ? *low : std::min(p.lowest, *low);
            p.highest = std::max(p.highest, *high);
        }
        return watch(p);
    };
    // The inner maximum keeps the upper bound from falling below 1, as std::clamp is undefined
    // when its bounds cross.
    return runJobs({&array_}, std::clamp<size_t>(engines, 1, std::max<size_t>(most, 1)), feed, problem);
}

}  // namespace torva

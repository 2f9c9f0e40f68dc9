#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/figures/band.h"
#include "engine/figures/bands.h"
#include "engine/processes/pool.h"
#include "engine/processes/refine.h"
#include "engine/nec/response.h"
#include "model/design.h"

// The array swept once for many feeders: at each frequency the engine
// solves the array without its feeder once (engine/response.h), and every
// feeder is solved from that here. A feeder's points are those the band
// analysis of the array with that feeder finds at the same frequencies, to
// the digits the engine prints.

namespace torva {

// What a search reads of the sweep its feeders share: a cheap screen of the
// band, a refinement for chosen feeders, and every feeder's points at the
// frequencies analysed. FeederSweep is the one the engine makes; the
// optimiser's tests give it one of their own.
class SharedSweep {
public:
    virtual ~SharedSweep() = default;
    // `count` even frequencies of the band (those not analysed yet), no
    // refinement.
    virtual AnalysisEnd screen(int count, unsigned engines, const RefineWatch& watch, std::string& problem) = 0;
    // Refined from `even` even frequencies for `feeders`, up to `most`
    // frequencies in all, looking also between the frequencies analysed.
    virtual AnalysisEnd refine(const std::vector<float>& feeders, unsigned engines, int columns,
                               const RefineWatch& watch, std::string& problem, int even, size_t most) = 0;
    // How many frequencies are analysed.
    virtual size_t analysed() const = 0;
    // The bands that matter, inside which it analyses (the whole band
    // unless said otherwise).
    virtual const BandsThatMatter& bands() const;
    // The array with the feeder of `zchar` ohms at every frequency
    // analysed, in rising order.
    virtual std::vector<BandPoint> points(float zchar) = 0;
};

class FeederSweep : public SharedSweep {
public:
    // `array` is the calculated array; its own feeder plays no part. Over
    // ground, each feeder's gains are those at the take-off angle. With
    // bands that matter, only frequencies inside them are analysed: the
    // even frequencies are bandGrid's, and midpoints are looked for inside
    // each band alone.
    explicit FeederSweep(const Design& array, const Ground& ground = Ground(),
                         const BandsThatMatter& bands = BandsThatMatter());

    // Analyses the array: the band's even frequencies first (once), then
    // rounds of midpoints wherever the curves of any of `feeders` change
    // fast, as the refined sweep of the array with that feeder alone would
    // find them (refinementSplits; no interval narrower than one column of
    // a plot of `columns` columns), until no interval qualifies or
    // kMostFrequencies are analysed. A later call with other feeders goes
    // on from the frequencies analysed already. Up to `engines` engine
    // processes at once, each on a few consecutive frequencies. The watch
    // sees the sweep as one design's refined sweep (its `complete` empty);
    // returning false stops the engines (Stopped). A failure is Failed with
    // `problem` set. Whatever the end, the frequencies finished are kept.
    AnalysisEnd refine(const std::vector<float>& feeders, unsigned engines, int columns, const RefineWatch& watch,
                       std::string& problem);

    // The same from `even` even frequencies, up to `most` in all, looking
    // also between the frequencies analysed: the array's response taken on
    // the straight line between two of them (responseBetween) and solved
    // with each feeder's lines at points an eighth of the interval apart;
    // where such a point differs from both ends as much as a refined sweep
    // splits for, that frequency is analysed next. A feeder's resonance
    // narrower than the step of the even frequencies, which changes
    // neither end, is found so.
    AnalysisEnd refine(const std::vector<float>& feeders, unsigned engines, int columns, const RefineWatch& watch,
                       std::string& problem, int even, size_t most) override;

    // A cheap look at the array: `count` even frequencies of the band, or
    // as many spread over the bands that matter (screenGrid; those not
    // analysed yet), no refinement. A later refine goes on from them.
    AnalysisEnd screen(int count, unsigned engines, const RefineWatch& watch, std::string& problem) override;

    // The frequencies analysed, in rising order.
    const std::vector<ArrayResponse>& responses() const { return responses_; }
    size_t analysed() const override { return responses_.size(); }
    const BandsThatMatter& bands() const override { return bands_; }

    // The array with the feeder of `zchar` ohms at every frequency
    // analysed, in rising order.
    std::vector<BandPoint> points(float zchar) override;

private:
    AnalysisEnd refineFrom(const std::vector<float>& feeders, unsigned engines, int columns, const RefineWatch& watch,
                           std::string& problem, int even, size_t most);
    // Analyses `first`, then rounds of midpoints for `feeders`, with
    // `columns` columns to the band.
    AnalysisEnd run(std::vector<double> first, const std::vector<float>& feeders, unsigned engines, int columns,
                    size_t most, const RefineWatch& watch, std::string& problem);
    // Of the frequencies of `grid`, those not analysed yet.
    std::vector<double> notYetAnalysed(const std::vector<double>& grid) const;
    // The round's midpoints for the feeders, at most `room`.
    std::vector<double> midpoints(const std::vector<float>& feeders, int columns, size_t room);

    // The frequencies between two analysed where a feeder's curves depart
    // from both, with how far (refinementSplits' measure).
    std::vector<Split> resonancesBetween(float zchar, const Design& withIt, double narrowest);

    Design array_;
    Ground ground_;
    BandsThatMatter bands_;
    bool lookBetween_ = false;
    std::vector<double> lines_;
    std::vector<ArrayResponse> responses_;
    // Each feeder's points, by frequency, once solved.
    std::map<float, std::map<double, BandPoint>> solved_;
};

// The engine's shared sweep of an array in free space, as the optimiser
// makes one for each shape it analyses.
std::unique_ptr<SharedSweep> engineSweep(const Design& array);

// The engine's shared sweeps over `ground` and inside `bands`, one for each
// shape the optimiser analyses.
std::function<std::unique_ptr<SharedSweep>(const Design&)> engineSweeps(const Ground& ground,
                                                                        const BandsThatMatter& bands);

}  // namespace torva

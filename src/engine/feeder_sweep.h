#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "engine/band.h"
#include "engine/pool.h"
#include "engine/response.h"
#include "model/design.h"

// The array swept once for many feeders: at each frequency the engine
// solves the array without its feeder once (engine/response.h), and every
// feeder is solved from that here. A feeder's points are those the band
// analysis of the array with that feeder finds at the same frequencies, to
// the digits the engine prints.

namespace torva {

class FeederSweep {
public:
    // `array` is the calculated array; its own feeder plays no part.
    explicit FeederSweep(const Design& array);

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

    // The same from `even` even frequencies, up to `most` in all: a closer
    // look than the band picture's, for a narrow resonance that lies
    // between two of its even frequencies and changes neither.
    AnalysisEnd refine(const std::vector<float>& feeders, unsigned engines, int columns, const RefineWatch& watch,
                       std::string& problem, int even, size_t most);

    // A cheap look at the array: `count` even frequencies of the band (those
    // not analysed yet), no refinement. A later refine goes on from them.
    AnalysisEnd screen(int count, unsigned engines, const RefineWatch& watch, std::string& problem);

    // The frequencies analysed, in rising order.
    const std::vector<ArrayResponse>& responses() const { return responses_; }

    // The array with the feeder of `zchar` ohms at every frequency
    // analysed, in rising order.
    std::vector<BandPoint> points(float zchar);

private:
    // Analyses `first`, then rounds of midpoints for `feeders`, with
    // `columns` columns to the band.
    AnalysisEnd run(std::vector<double> first, const std::vector<float>& feeders, unsigned engines, int columns,
                    size_t most, const RefineWatch& watch, std::string& problem);
    // Of the band's `count` even frequencies, those not analysed yet.
    std::vector<double> notYetAnalysed(int count) const;
    // The round's midpoints for the feeders, at most `room`.
    std::vector<double> midpoints(const std::vector<float>& feeders, int columns, size_t room);

    Design array_;
    std::vector<double> lines_;
    std::vector<ArrayResponse> responses_;
    // Each feeder's points, by frequency, once solved.
    std::map<float, std::map<double, BandPoint>> solved_;
};

}  // namespace torva

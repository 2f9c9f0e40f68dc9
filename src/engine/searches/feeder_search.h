#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/figures/band.h"
#include "engine/figures/bands.h"
#include "engine/figures/figures.h"
#include "engine/processes/pool.h"
#include "model/design.h"

// What the feeder tuning and the optimiser share when they look for the
// feeder that suits an array: the record of a feeder tried, the grid of
// feeders each starts from, the step between two feeders, and refining the
// array's shared sweep until the best feeder is one it was refined for.
// Each search keeps its own rule for the best.

namespace torva {

// One feeder tried on the array: its figures over the frequencies analysed,
// measured on 50-ohm coax through the best of the program's three baluns.
struct FeederCandidate {
    float ZCHAR = 0;             // ohms
    float Zin = 0;               // the input impedance the calculation's formula gives for it
    std::vector<BandPoint> points;
    BalunFit balun;                // the best of the three baluns for it (searchBalun: no worst SWR
                                   // when the engine could not solve one of its frequencies)
    double lowestGain = 0;         // dBi
    double meanGain = 0;           // dBi
    double lowestFrontToBack = 0;  // dB
};

// The figures of the array with its own feeder (ZCHAR and Zin as the record
// holds them) over `points`, those in the bands that matter
// (figuresInBands; the points all lie in them).
FeederCandidate candidateOf(const Design& withIt, std::vector<BandPoint> points,
                            const BandsThatMatter& bands = BandsThatMatter());

// The figures of the array with the feeder of `zchar` ohms (withFeeder).
FeederCandidate candidateOf(const Design& array, float zchar, std::vector<BandPoint> points,
                            const BandsThatMatter& bands = BandsThatMatter());

// The feeders a search starts from: whole ohms on a logarithmic scale from
// the lowest feeder the calculation keeps (kLowestKeptFeeder) to
// kHighestFeeder in `steps` equal steps, rising, none twice. Starting there,
// every feeder a search chooses survives a parameter file.
std::vector<float> feederGrid(int steps);

// The whole-ohm feeder half way between two on the logarithmic scale: how a
// search halves the step around its best.
float feederHalfway(float a, float b);

// Refines an array's shared sweep for its best feeder, and when refining
// made another feeder the best, for that one too, until the best is one the
// sweep was refined for, at most `mostRounds` times. Refining only ever
// makes a feeder's figures worse (a narrow resonance found), so a feeder
// not refined, already behind, stays behind. `best` gives the best feeder
// by the frequencies analysed so far; `refine` refines the sweep for every
// feeder of `refinedFor` (which grows by one each round). Done, or how a
// refinement ended (Stopped, Failed).
AnalysisEnd refineUntilBestRefined(std::vector<float>& refinedFor, size_t mostRounds,
                                   const std::function<float()>& best,
                                   const std::function<AnalysisEnd(const std::vector<float>&)>& refine);

}  // namespace torva

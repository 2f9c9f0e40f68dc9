#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "console/screen.h"
#include "model/design.h"

// Tuning the feeder in the engine: the array analysed over its band with
// other feeder impedances, to find the one whose worst SWR over the band,
// against the best real reference impedance, is smallest.

namespace torva {

// The real reference impedance that makes the worst SWR of the points
// smallest, and that worst SWR. Infinite when a point has negative
// resistance (no reference matches it); nothing to fit gives SWR 1.
struct ReferenceFit {
    double reference = 0;  // ohms
    double worstSwr = 1;
};
ReferenceFit bestReference(const std::vector<BandPoint>& points);

// One feeder impedance tried: the array with it, swept over the band.
struct FeederCandidate {
    float ZCHAR = 0;             // ohms
    float Zin = 0;               // the input impedance the calculation's formula gives for it
    std::vector<BandPoint> points;
    ReferenceFit fit;
    double lowestGain = 0;         // dBi
    double lowestFrontToBack = 0;  // dB
};

// The array with another feeder: ZCHAR, and the Zin the calculation's
// formula gives for it; nothing else changed.
Design withFeeder(const Design& array, float zchar);

// The figures of a swept candidate.
FeederCandidate candidateOf(const Design& array, float zchar, std::vector<BandPoint> points);

// The feeders of the coarse search: whole ohms on a logarithmic grid from
// 50 to 600 ohms.
std::vector<float> coarseFeeders();

// The feeders of the next, finer step: half way (on the logarithmic scale)
// between the best candidate so far and each of its nearest neighbours
// tried; none when those are whole ohms apart no more.
std::vector<float> finerFeeders(const std::vector<FeederCandidate>& tried);

// The index of the best candidate: of those whose worst SWR is within 5 %
// of the smallest, the one with the highest lowest front-to-back.
size_t bestCandidate(const std::vector<FeederCandidate>& tried);

// Where the tuning stands, for its progress screen.
struct TuneProgress {
    int step = 0;                // 0: the coarse grid; 1 on: the finer steps
    int steps = 0;               // steps at the most
    float feeder = 0;            // the lowest feeder impedance being tried now
    size_t candidatesDone = 0;   // candidates finished
    size_t candidatesKnown = 0;  // candidates started or finished so far
    size_t inStep = 0;           // candidates of the step at work
    size_t runsBefore = 0;       // frequencies analysed in the steps before this one
    const FeederCandidate* best = nullptr;  // the best finished so far
    RefineProgress sweep;        // of the step at work
};
using TuneWatch = std::function<bool(const TuneProgress&)>;

struct FeederTuning {
    AnalysisEnd end = AnalysisEnd::Done;
    std::string problem;                     // when Failed
    std::vector<FeederCandidate> candidates;  // every one finished, by feeder impedance
    size_t chosen = 0;                        // index of the best (when there are any)
    size_t engineRuns = 0;                    // frequencies analysed in all
};

// The tuning of a calculated array: the coarse grid swept at once over
// `engines` engine processes, then finer steps around the best. A watch
// returning false stops it with the candidates finished so far.
FeederTuning tuneFeeder(const Design& design, unsigned engines, const TuneWatch& watch);

// Key T of the band picture: the tuning with its progress screen, then the
// result screen. Key K there keeps the chosen feeder (ZCHAR and the Zin the
// calculation gives for it) and answers true once the user has read what
// changed; any other key leaves the design as it was and answers false.
bool feederTuningScreen(Screen& screen, Design& design, const std::vector<BandPoint>& current);

}  // namespace torva

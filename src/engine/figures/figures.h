#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "engine/figures/band.h"
#include "model/feeder.h"

// What the band's points add up to: the figures the band picture, the
// feeder tuning and the result files give for a whole band. A point the
// engine could not solve (BandPoint::solved) is no result and counts in
// none of them.

namespace torva {

// The worst SWR of the points against `reference` ohms: the largest, 1 when
// there are no points.
double worstSwr(const std::vector<BandPoint>& points, double reference);

// The worst SWR of the points on 50-ohm coax through a balun: the worst
// against the balun's reference.
struct BalunFit {
    Balun balun = Balun::OneToOne;
    double worstSwr = 1;
};
BalunFit throughBalun(const std::vector<BandPoint>& points, Balun balun);

// The one of the three baluns (1:1, 2:1, 4:1) whose worst SWR over the
// points is smallest; of equals, the lower ratio.
BalunFit bestBalun(const std::vector<BandPoint>& points);

// The gains over the band.
struct BandFigures {
    double lowestGain = INFINITY;         // dBi; infinite when there are no points
    double lowestFrontToBack = INFINITY;  // dB; infinite when there are no points
    // dBi: each point counts for the part of the band around it, so the
    // points a refined sweep adds around a resonance do not outweigh the
    // rest of the band; 0 when there are no points.
    double meanGain = 0;
};
BandFigures bandFigures(const std::vector<BandPoint>& points);

// The frequencies of the points the engine could not solve, in the points'
// order.
std::vector<double> unsolvedFrequencies(const std::vector<BandPoint>& points);

// What the band picture, the files and torva-analyse say of the points the
// engine could not solve: "3 frequencies the engine could not solve: 14.85,
// 14.9, 14.925 MHz" ("1 frequency ..."); "" when it solved them all. With
// `width` given, as many frequencies as fit in that many characters, the
// rest as "...".
std::string unsolvedNote(const std::vector<BandPoint>& points, size_t width = std::string::npos);

// The best balun as a search measures a candidate over its points: a
// candidate with a frequency the engine could not solve has no worst SWR
// (infinite), and fails every limit and rule on it.
BalunFit searchBalun(const std::vector<BandPoint>& points);

}  // namespace torva

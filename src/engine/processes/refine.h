#pragma once
#include <cstddef>
#include <vector>

#include "engine/figures/band.h"
#include "model/design.h"

// Where a refined sweep looks next.

namespace torva {

// The SWR a refined sweep watches: against the design's Zin, or against
// 50 ohms when Zin is unknown.
double sweepReference(const Design& design);

// How far past its thresholds the change between two points of a curve
// goes (SWR against `reference` by 0.3, gain by 0.5 dB, front-to-back by
// 3 dB; the largest of the three): above one, a refined sweep splits the
// interval between them.
double curveChange(const BandPoint& a, const BandPoint& b, double reference);

// The next frequencies of a refined sweep, from the points found so far (in
// frequency order): the midpoint of every pair of neighbours whose SWR
// against the sweep's reference differs by more than 0.3, whose gain differs
// by more than 0.5 dB or whose front-to-back differs by more than 3 dB, and
// that are at least `narrowest` MHz apart, and whose midpoint as a
// frequency of the analysis lies strictly between them. When there are more
// than `room`, those of the largest change go first. In ascending order.
// A pair with a point the engine could not solve (BandPoint::solved) is
// never split.
// Over real ground (`realGround`), where the engine's frequency costs some
// five times as much, a pair with neighbours on both sides is split only
// where the curves also bend: where, for one of the three curves in steps
// of its threshold, the slope from the pair's first point to its second
// differs from the slope of the interval before or after it by more than
// 2 steps over the pair's width (a pair beside an unsolved point is split by
// its change alone, as one at the band's ends).
std::vector<double> refinementFrequencies(const Design& design, const std::vector<BandPoint>& points, size_t room,
                                         double narrowest, bool realGround = false);

// The same in two halves, for several feeders of one array at once: every
// interval to split with how far past its thresholds its change goes, in
// ascending order, and the midpoints of those of the largest change, at
// most `room`, in ascending order (one midpoint named twice is taken once,
// by its largest change).
struct Split {
    double change;
    double midpoint;
};
std::vector<Split> refinementSplits(const Design& design, const std::vector<BandPoint>& points, double narrowest,
                                    bool realGround = false);
std::vector<double> largestSplits(std::vector<Split> splits, size_t room);

// One column of a plot that shows the band, F1 to FH, over `columns`
// columns, MHz: a refined sweep for that plot splits no interval narrower
// than this, since the plot could not show the midpoint apart from its
// neighbours.
double oneColumn(const Design& design, int columns);

// The columns of the band picture's frequency scale. Every front end that
// writes the band's files refines to it, so that a file saved from the
// band picture and one written by a script hold the same frequencies.
inline constexpr int kBandPictureColumns = 520;

}  // namespace torva

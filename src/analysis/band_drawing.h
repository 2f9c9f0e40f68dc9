#pragma once
#include <cstddef>
#include <vector>

#include "console/screen.h"
#include "engine/figures/band.h"
#include "engine/figures/bands.h"
#include "engine/nec/ground.h"
#include "model/design.h"

// The band picture drawn on a screen: what the window shows after the band
// analysis, and what torva-analyse writes as a PNG.

namespace torva {

// The picture of an analysed band: SWR, forward gain against the table
// estimate, and front-to-back over frequency, with the summary line; the
// marker, a vertical line through the three panels at points[marker], with
// one row of what the engine found there; and the row naming the keys.
// A sweep the user stopped says so in the headline. With bands that
// matter, they are shaded, and the summary line is taken over them only.
void drawBandAnalysis(Screen& screen, const Design& design, const std::vector<BandPoint>& points, size_t marker,
                      bool stopped = false, const BandsThatMatter& bands = BandsThatMatter());

// The picture of a band analysed over ground: the headline saying where,
// SWR as in free space, the forward gain at the take-off angle with the
// free-space gain (`freeSpace`, when its sweep is complete) dashed, the
// take-off angle, and the front-to-back at the take-off angle over the
// band; the marker row adds the take-off angle.
void drawGroundBandAnalysis(Screen& screen, const Design& design, const Ground& ground,
                            const std::vector<BandPoint>& points, const std::vector<BandPoint>& freeSpace,
                            size_t marker, bool stopped = false, const BandsThatMatter& bands = BandsThatMatter());

}  // namespace torva

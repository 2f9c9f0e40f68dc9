#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "console/screen.h"
#include "engine/figures/band.h"
#include "engine/figures/bands.h"
#include "engine/nec/ground.h"
#include "engine/searches/height_scan.h"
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

// A height of a scan as its screens say it: in `unit`, to hundredths, with
// the unit ("12.35 m").
std::string scanHeightText(LengthUnit unit, float height_in);

// The picture of a scan of the boom's height over `ground` from
// range.from_in to range.to_in: the lowest gain at the take-off angle over
// the bands that matter and the take-off angle at each band's centre
// against the height, in the unit the ground's height is said in, the best
// height dashed; the marker, a vertical line through both panels at
// scan.heights[marker], with a row of what the scan found there; the best
// height's row, how the heights were analysed and the keys. A scan the user
// stopped says so in the headline.
void drawHeightScan(Screen& screen, const Design& design, const Ground& ground, const BandsThatMatter& bands,
                    const HeightScan& scan, const HeightRange& range, size_t marker, bool stopped = false);

}  // namespace torva

#pragma once
#include <string>
#include <vector>

#include "console/screen.h"
#include "engine/figures/band.h"
#include "engine/figures/results_text.h"
#include "model/design.h"

namespace torva {

// Key S of the band picture: asks on the bottom rows for a base name and
// writes <name>.CSV and <name>.S1P, each atomically; says on those rows
// which files were written or why not, and how many frequencies the
// Touchstone file leaves out, waits for a key and returns (the caller
// redraws the band picture). An empty name saves nothing. The files say
// where the array was analysed (`ground`) and which rows lie in the bands
// that matter.
void saveBandResults(Screen& screen, const Design& design, const std::vector<BandPoint>& points,
                     const Ground& ground = Ground(), const BandsThatMatter& bands = BandsThatMatter());

}  // namespace torva

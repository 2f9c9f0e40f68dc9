#pragma once
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "console/screen.h"
#include "model/design.h"

namespace torva {

// The analysed band as a spreadsheet table: a header row, then one row per
// frequency in ascending order with MHz, R, X, SWR against Zin, SWR against
// 50 ohms, forward gain in dBi and front-to-back in dB, each number as the
// shortest text that reads back to exactly the value found. When the
// design's Zin is unknown the header says so and the SWR against Zin is left
// empty. Lines end in CR LF.
std::string bandResultsCsv(const Design& design, const std::vector<BandPoint>& points);

// The analysed band as a Touchstone 1.1 one-port file: comment lines naming
// the program and the design, the option line "# MHZ S RI R 50", then per
// frequency in ascending order the MHz and the real and imaginary parts of
// S11 referred to 50 ohms, in full precision. Lines end in CR LF.
std::string bandResultsTouchstone(const Design& design, const std::vector<BandPoint>& points);

// Key S of the band picture: asks on the bottom rows for a base name and
// writes <name>.CSV and <name>.S1P, each atomically; says on those rows
// which files were written or why not, waits for a key and returns (the
// caller redraws the band picture). An empty name saves nothing.
void saveBandResults(Screen& screen, const Design& design, const std::vector<BandPoint>& points);

}  // namespace torva

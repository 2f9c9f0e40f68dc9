#pragma once
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "console/screen.h"
#include "model/design.h"

namespace torva {

// The analysed band as a spreadsheet table: a header row, then one row per
// frequency in strictly ascending order (a frequency found twice is listed
// once) with MHz, R, X, SWR against Zin, SWR against 50 ohms, forward gain in
// dBi and front-to-back in dB. Frequencies, R, X and SWR are the shortest
// text that reads back to exactly the value found; gains and front-to-back
// are rounded to the hundredths the engine prints its gains in. When the
// design's Zin is unknown the header says so and the SWR against Zin is
// left empty; so is an SWR that is not finite. Lines end in CR LF.
std::string bandResultsCsv(const Design& design, const std::vector<BandPoint>& points);

// True when the point's S11 referred to 50 ohms is finite (not so at an
// impedance of exactly -50 ohms).
bool finiteS11(const BandPoint& point);

// The analysed band as a Touchstone 1.1 one-port file: comment lines naming
// the program and the design (values as plain shortest decimals, control
// characters of the title as blanks), the option line "# MHZ S RI R 50",
// then per frequency in strictly ascending order the MHz and the real and
// imaginary parts of S11 referred to 50 ohms, in full precision. A point
// whose S11 is not finite is left out. Lines end in CR LF.
std::string bandResultsTouchstone(const Design& design, const std::vector<BandPoint>& points);

// Key S of the band picture: asks on the bottom rows for a base name and
// writes <name>.CSV and <name>.S1P, each atomically; says on those rows
// which files were written or why not, and how many frequencies the
// Touchstone file leaves out, waits for a key and returns (the caller
// redraws the band picture). An empty name saves nothing.
void saveBandResults(Screen& screen, const Design& design, const std::vector<BandPoint>& points);

}  // namespace torva

#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/figures/band.h"
#include "engine/nec/ground.h"
#include "model/design.h"

// The text of the result files of a band analysis: a CSV table for
// spreadsheets and a Touchstone file for RF tools.

namespace torva {

// The analysed band as a spreadsheet table: a header row, then one row per
// frequency in strictly ascending order (a frequency found twice is listed
// once) with MHz, R, X, SWR against Zin, SWR against 50 ohms, forward gain in
// dBi and front-to-back in dB. Frequencies, R, X and SWR are the shortest
// text that reads back to exactly the value found; gains and front-to-back
// are rounded to the hundredths the engine prints its gains in. When the
// design's Zin is unknown the header says so and the SWR against Zin is
// left empty; so is an SWR that is not finite. A frequency the engine could
// not solve keeps its row with every value empty. Lines end in CR LF.
// Over ground, a first comment line says where the array was analysed, the
// gains are those at the take-off angle and a last column holds it.
std::string bandResultsCsv(const Design& design, const std::vector<BandPoint>& points,
                           const Ground& ground = Ground());

// How many frequencies the Touchstone file of the points leaves out: those
// the engine could not solve (BandPoint::solved; a solved point's S11 is
// always finite).
size_t leftOutOfTouchstone(const std::vector<BandPoint>& points);

// The analysed band as a Touchstone 1.1 one-port file: comment lines naming
// the program and the design (values as plain shortest decimals, control
// characters of the title as blanks), the option line "# MHZ S RI R 50",
// then per frequency in strictly ascending order the MHz and the real and
// imaginary parts of S11 referred to 50 ohms, in full precision. A
// frequency the engine could not solve is left out, and a comment line
// before the option line names those left out. Lines end in CR LF. The
// first comment line says where the array was analysed.
std::string bandResultsTouchstone(const Design& design, const std::vector<BandPoint>& points,
                                  const Ground& ground = Ground());

}  // namespace torva

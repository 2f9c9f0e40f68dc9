#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "engine/figures/band.h"
#include "engine/figures/bands.h"
#include "engine/figures/pattern.h"
#include "engine/nec/ground.h"
#include "engine/searches/height_scan.h"
#include "model/design.h"
#include "model/feeder.h"

// The text of the result files of a band analysis: a CSV table for
// spreadsheets and a Touchstone file for RF tools.

namespace torva {

// A CSV cell of a figure to a fixed number of decimals (an SWR to four, a
// gain or a ratio of gains in dB to the two the engine prints its gains
// in), never "-0.00"; empty for a value that is not finite (the SWR of a
// load with no positive resistance).
std::string fixedCell(double value, int decimals);

// A balun's ratio as a CSV cell: 1, 2 or 4; empty when no balun suits.
std::string balunRatio(Balun balun);

// The analysed band as a table that any CSV reader takes: a header row of
// names that never carry values, then one row per frequency in strictly
// ascending order (a frequency found twice is listed once), every cell a
// number or empty, the same 16 columns for every design and place:
//   MHz; R and X in ohms to the five significant digits the engine prints;
//   SWR against Zin, against 50 ohms and on 50-ohm coax through the
//   band's best balun, to 4 decimals; forward gain dBi and front-to-back
//   dB to the engine's 2 decimals (over ground both at the take-off
//   angle); the design's Zin in ohms; the best balun's ratio (1, 2 or 4);
//   the ground's relative permittivity and conductivity in S/m (empty in
//   free space and over perfect ground); perfect ground (1, else 0); the
//   boom's height in metres and the take-off angle in degrees (both empty
//   in free space); whether the row lies in a band that matters (1, else
//   0; the balun is the best over those rows).
// An unknown Zin leaves it and the SWR against it empty; so is an SWR that
// is not finite. A frequency the engine could not solve keeps its row with
// the engine's figures empty. Lines end in CR LF.
std::string bandResultsCsv(const Design& design, const std::vector<BandPoint>& points,
                           const Ground& ground = Ground(), const BandsThatMatter& bands = BandsThatMatter());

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
// first comment line says where the array was analysed; with bands that
// matter, a comment line names them.
std::string bandResultsTouchstone(const Design& design, const std::vector<BandPoint>& points,
                                  const Ground& ground = Ground(), const BandsThatMatter& bands = BandsThatMatter());

// The pattern computed at `frequency` MHz as a table any CSV reader takes,
// one row an angle at which some cut has a sample, rising, columns: MHz,
// angle in degrees, then the gain in dBi (2 decimals) of each cut at that
// angle, empty where the cut has no sample: the plane of the elements
// (counter-clockwise from straight ahead, free space), the plane through
// the boom (over the top from straight ahead: 90 straight up, 180 behind;
// free space), the elevation through the boom (over the top, 0 to 180;
// over ground) and the azimuth at the take-off angle (counter-clockwise
// from straight ahead; over ground); last the take-off angle (over ground).
// A direction with no radiation at all (the engine's placeholder gain, as
// at the horizon over ground) is empty too.
// Lines end in CR LF.
std::string patternCsv(double frequency, const PatternAnalysis& pattern, const Ground& ground);

// A scan of the boom's height (engine/searches/height_scan.h) as a table
// any CSV reader takes: one row a band at each height, heights rising and
// within one the bands rising; columns: the height in metres (to
// millimetres), the lowest gain at the take-off angle over all the bands
// at that height, the band's lowest and highest frequency and its centre
// (MHz), the lowest gain at the take-off angle in the band (dBi, both
// gains to 2 decimals), the take-off angle at the band's centre (degrees),
// and 1 on the rows of the height with the most lowest gain (else 0). The
// figures of a height with a frequency the engine could not solve are
// empty. Lines end in CR LF.
std::string heightScanCsv(const HeightScan& scan);

}  // namespace torva

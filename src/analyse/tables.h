#pragma once
#include <optional>
#include <string>

#include "engine/searches/optimise.h"
#include "engine/searches/optimise_search.h"
#include "engine/searches/tune.h"
#include "model/units.h"

// The tables torva-analyse prints of the feeders its tuning tried and the
// designs its optimisation compared: as text for a person, and as CSV for
// a script (--table).

namespace torva {

// The unit the optimisation's booms are said in: the one --boom was given
// in, or the design's display unit (metres, or feet).
LengthUnit boomUnit(const Design& display, const std::optional<LengthUnit>& given);

// A boom length in that unit, padded as the table's column.
std::string boomText(LengthUnit unit, float boom_in);

// The tuning's candidates as text, the chosen one marked.
std::string tuningTable(const FeederTuning& tuning);

// The same as a table any CSV reader takes, one row a feeder in rising
// impedance: feeder and Zin in ohms, the best balun's ratio (1, 2 or 4),
// the worst SWR on 50-ohm coax through it to 4 decimals (empty when the
// engine could not solve one of its frequencies), lowest and mean gain in
// dBi and lowest front-to-back in dB to 2 decimals, chosen (1, else 0).
// Lines end in CR LF, as the band's CSV.
std::string tuningTableCsv(const FeederTuning& tuning);

// The optimisation's best designs as text, the chosen first and marked,
// then the design as recalled (`now`), with the boom in `unit`.
std::string optimisationTable(const Optimisation& found, const OptimiseCandidate& now, LengthUnit unit);

// The same as CSV: one row a design, the chosen first; rank 1 up, 0 for
// the design as recalled (last); TAU, SIGMA, elements, boom in metres,
// feeder and Zin in ohms, balun ratio, worst SWR, lowest and mean gain,
// lowest front-to-back (as the tuning's table), within the limits (1, else
// 0), chosen (1, else 0). Lines end in CR LF.
std::string optimisationTableCsv(const Optimisation& found, const OptimiseCandidate& now);

}  // namespace torva

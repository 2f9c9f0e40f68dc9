#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "engine/figures/band.h"
#include "engine/figures/pattern_figures.h"

// Reading what the NEC-2 engine printed: the input impedance and the gains
// of the band analysis, the two planes of the radiation pattern.

namespace torva {

// One row of a radiation pattern table: theta and phi, degrees, and the
// total power gain, dBi (the two polarisation gains between them are not
// read); nothing for a line that does not begin with those five numbers.
struct PatternRow {
    double theta = 0;
    double phi = 0;
    double total = 0;
};
std::optional<PatternRow> patternRow(std::string_view line);

// The input impedance and the two gains from the engine's output (of one
// frequency) for a model whose source is on wire `sourceTag`; nothing when
// they are not all there as numbers. Over ground (analysisModel's vertical
// plane through the boom): the take-off angle, the forward gain there and
// the gain behind at that elevation; of equally strong elevations, the
// lowest.
std::optional<BandPoint> readEngineOutput(std::string_view output, int sourceTag, double frequency,
                                          bool overGround = false);

// The points of an output of several frequencies, in the model's order: one
// for each frequency's tables, up to the first frequency whose tables are
// missing or hold no impedance and gains (a short list says where the
// engine stopped).
std::vector<BandPoint> readEngineOutputs(std::string_view output, int sourceTag,
                                         const std::vector<double>& frequencies, bool overGround = false);

// The two planes from the engine's output of patternModel; nothing when
// either is not there in full, as numbers.
std::optional<RadiationPattern> readPatternOutput(std::string_view output);

// The radiation pattern over ground from the engine's output of
// groundPatternModel: the vertical plane through the boom and the plane at
// the take-off angle; nothing when either is not there in full, as numbers.
std::optional<GroundPattern> readGroundPatternOutput(std::string_view output, double takeOff_deg);

}  // namespace torva

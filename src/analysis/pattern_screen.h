#pragma once
#include "console/screen.h"
#include "engine/figures/band.h"
#include "engine/nec/ground.h"
#include "model/design.h"

namespace torva {

// The pattern of the calculated array at `frequency`, MHz, computed in the
// NEC-2 engine (analysePattern) and drawn as two polar plots with the
// figures below; Escape during the run returns at once. Any key returns to
// the caller, who draws its own screen again.
void patternScreen(Screen& screen, const Design& design, double frequency);

// The pattern over ground at the band point's frequency: the elevation
// pattern through the boom (forward and back above the ground) and the
// azimuth pattern at the point's take-off angle, with the take-off angle,
// the -3 dB span of elevation, the gain and the front-to-back there.
void groundPatternScreen(Screen& screen, const Design& design, const Ground& ground, const BandPoint& point);

}  // namespace torva

#pragma once
#include "console/screen.h"
#include "engine/deck.h"
#include "engine/output.h"
#include "engine/pattern_figures.h"
#include "model/design.h"

namespace torva {

// The pattern of the calculated array at `frequency`, MHz, computed in the
// NEC-2 engine and drawn as two polar plots with the figures below; Escape
// during the run returns at once. Any key returns to the caller, who draws
// its own screen again.
void patternScreen(Screen& screen, const Design& design, double frequency);

}  // namespace torva

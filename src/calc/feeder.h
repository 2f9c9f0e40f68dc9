#pragma once
#include "console/screen.h"
#include "model/design.h"

namespace torva {

// The second half of the calculation screen, for a design whose element
// tables are calculated: the calculation's dipole impedances and feeder
// (kept, or searched for the wanted input impedance), balun advice and the
// anomalous-resonance warning; the design is then calculated, and the
// feedline utility is offered.
void feederImpedance(Screen& screen, Design& design);

}  // namespace torva

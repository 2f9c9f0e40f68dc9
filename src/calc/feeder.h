#pragma once
#include "console/screen.h"
#include "model/design.h"

namespace torva {

// The second half of the calculation screen: dipole impedances, the feeder
// impedance search, balun advice and the anomalous-resonance warning; marks
// the design calculated and offers the feedline utility.
void feederImpedance(Screen& screen, Design& design);

}  // namespace torva

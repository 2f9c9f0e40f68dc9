#pragma once
#include "design/design.h"

namespace torva {

// The feeder relations the calculation and the report share.

// Fills ZAF and ZAR, the average characteristic impedances of the front and
// rear dipoles (120 ln(L/d) - 270 ohms), and MSF, the mean spacing factor
// SIGMA / sqrt(TAU), from the calculated element lengths.
void fillDipoleImpedances(Design& design);

// The array's input impedance when fed through a feeder of impedance zchar.
float inputImpedance(float zchar, const Design& design);

}  // namespace torva

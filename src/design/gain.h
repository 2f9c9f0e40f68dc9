#pragma once
#include "console/screen.h"
#include "design/design.h"

namespace torva {

// The gain and front-to-back estimate of the design, looked up from its TAU
// and SIGMA. Writes GAIN (dBi) and FB (dB, the centre of a +-3 dB range).
// SIGMA below 0.03 (or not a number): prints " SIGMA IS BELOW LIMIT, GAIN
// AND F/B SET TO ZERO " and sets both to 0. SIGMA above 0.20: sets FB,
// prints " SIGMA IS ABOVE LIMIT " and leaves GAIN at the last estimate.
// The messages go to the screen at the cursor, each as a line of its own.
void GAIN_FB(Screen& screen, Design& design);

}  // namespace torva

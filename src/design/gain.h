#pragma once
#include "console/screen.h"
#include "model/design.h"
#include "model/gain.h"

namespace torva {

// The gain and front-to-back estimate of the design (model/gain.h), kept in
// GAIN and FB. SIGMA below the table: prints " SIGMA IS BELOW LIMIT, GAIN
// AND F/B SET TO ZERO " and sets both to 0. SIGMA above it: prints
// " SIGMA IS ABOVE LIMIT " and leaves GAIN at the last estimate. The
// messages go to the screen at the cursor, each as a line of its own.
void GAIN_FB(Screen& screen, Design& design);

// The messages alone, for an estimate already made (model/entry.h).
void printSigmaRange(Screen& screen, SigmaRange range);

}  // namespace torva

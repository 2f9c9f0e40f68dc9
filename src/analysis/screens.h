#pragma once
#include "console/screen.h"
#include "model/design.h"

namespace torva {

// Print / view menu A: the calculated array analysed in the NEC-2 engine
// nec2c over its band, drawn as SWR, gain and front-to-back curves. The
// design record is only read.
void analysisScreen(Screen& screen, Design& design);

}  // namespace torva

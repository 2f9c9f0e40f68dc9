#pragma once
#include "console/screen.h"
#include "engine/nec/context.h"
#include "model/design.h"

namespace torva {

// Print / view menu A: the calculated array analysed in the NEC-2 engine
// nec2c over its band, refined where the curves change fast, drawn as SWR,
// gain and front-to-back curves with a marker that Left / Right and Home /
// End move from point to point. The array is analysed where the context
// places it (free space until key G of the band picture chooses a ground,
// which stays for the run). The design record changes only when the user
// keeps a feeder tuned in the engine (key T, then K): its ZCHAR and Zin.
void analysisScreen(Screen& screen, Design& design, AnalysisContext& context);

}  // namespace torva

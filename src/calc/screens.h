#pragma once
#include "console/screen.h"
#include "model/design.h"

namespace torva {

// Main menu C: element geometry, then the feeder search and the feedline utility.
void calculateDesign(Screen& screen, Design& design);

// The two-tube feedline sizing, offered at the end of the calculation: the
// centre-to-centre spacing that gives ZCHAR for round or square tubing.
void feedlineUtility(Screen& screen, Design& design);

}  // namespace torva

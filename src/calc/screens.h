#pragma once
#include "console/screen.h"
#include "design/design.h"

namespace torva {

// Main menu C: element geometry, then the feeder search and the feedline utility.
void calculateDesign(Screen& screen, Design& design);

}  // namespace torva

#pragma once
#include "console/screen.h"
#include "design/design.h"

namespace torva {

// Main menu S: the save / export menu and the writers it hands over to.
void saveMenu(Screen& screen, Design& design);
// Main menu R: the recall menu for parameter files.
void recallMenu(Screen& screen, Design& design);

}  // namespace torva

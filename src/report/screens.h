#pragma once
#include "console/screen.h"
#include "design/design.h"

namespace torva {

// Main menu P: the print / view menu (report and layout viewer).
void printViewMenu(Screen& screen, Design& design);

}  // namespace torva

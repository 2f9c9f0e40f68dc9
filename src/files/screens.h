#pragma once
#include <string>

#include "console/screen.h"
#include "model/design.h"

namespace torva {

// Main menu S: the save / export menu and the writers it hands over to.
void saveMenu(Screen& screen, Design& design);
// Main menu R: the recall menu for parameter files.
void recallMenu(Screen& screen, Design& design);

// The design file named on the command line (.LPD or .LPA in any letter
// case, with or without a folder), recalled before the main menu's first
// visit; one that cannot be read is reported in one line with the closing
// pause, and the start-up design stays.
void recallAtStartUp(Screen& screen, Design& design, const std::string& path);

// Writers the save menu hands over to.
void saveParameterFile(Screen& screen, Design& design);  // .LPA / .LPD
void exportNec(Screen& screen, Design& design);          // .NEC card deck
void exportAo(Screen& screen, Design& design);           // AO .ANT or NEC4WIN95 .N4W, by design.SAVEKEY
void exportNw(Screen& screen, Design& design);           // NW .ANT

}  // namespace torva

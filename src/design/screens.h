#pragma once
#include "console/screen.h"
#include "model/design.h"

namespace torva {

// Main menu D: a fresh parameter entry (clears the screen, new title).
void enterParameters(Screen& screen, Design& design);
// The review screen's edit key: the same dialogue below the review page,
// keeping the screen and the title.
void reenterParameters(Screen& screen, Design& design);
// Main menu E, and the end of a recall: the parameter review screen.
void reviewParameters(Screen& screen, Design& design);

}  // namespace torva

#pragma once
#include <string_view>

#include "console/screen.h"
#include "model/array.h"
#include "model/design.h"

namespace torva {

// Screens that need a complete parameter set: when none has been entered yet,
// says so with the continue prompt, reads the answer and returns true.
bool refuseUntilEntered(Screen& screen, const Design& design);

// Screens that view the calculated array (layout, analysis): when the design
// is not calculated, says so with the return prompt, reads the answer and
// returns true.
bool refuseUntilCalculated(Screen& screen, const Design& design);

// When the count does not fit, shows one line saying so with the count and
// the given continue prompt, reads the answer and returns true; the caller
// then goes back to the main menu without touching the arrays.
bool refuseUnfitElementCount(Screen& screen, const Design& design,
                             std::string_view prompt = "PRESS ENTER TO CONTINUE:");

}  // namespace torva

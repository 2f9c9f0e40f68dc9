#pragma once
#include <string_view>

#include "console/screen.h"
#include "design/design.h"

namespace torva {

// Screens that need a complete parameter set: when none has been entered yet,
// says so with the continue prompt, reads the answer and returns true.
bool refuseUntilEntered(Screen& screen, const Design& design);

// Screens that view the calculated array (layout, analysis): when the design
// is not calculated, says so with the return prompt, reads the answer and
// returns true.
bool refuseUntilCalculated(Screen& screen, const Design& design);

// The per-element arrays hold 65 elements: a design can be calculated,
// reported, exported or drawn only when its count is a whole number from 1
// to 65 (a recalled file can hold anything).
bool elementCountFits(float N);

// When the count does not fit, shows one line saying so with the count and
// the given continue prompt, reads the answer and returns true; the caller
// then goes back to the main menu without touching the arrays.
bool refuseUnfitElementCount(Screen& screen, const Design& design,
                             std::string_view prompt = "PRESS ENTER TO CONTINUE:");

}  // namespace torva

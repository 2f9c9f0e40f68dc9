#pragma once
#include <string_view>

#include "console/screen.h"
#include "model/array.h"
#include "model/design.h"

namespace torva {

// How a refusal ends: blank rows after its message, then the prompt whose
// answer takes the user back to the main menu.
struct RefusalEnd {
    int blankRows = 1;
    std::string_view prompt = "PRESS ENTER TO CONTINUE:";
    bool questionMark = false;
};

// Screens that need a complete parameter set: when none has been entered yet,
// says so, reads the answer to the ending's prompt and returns true.
bool refuseUntilEntered(Screen& screen, const Design& design, const RefusalEnd& end = {});

// Screens that need the calculated array (the save menu, the layout viewer,
// the analysis): when the design is not calculated, says that it must be
// calculated before the user can `purpose` ("view it", "save it"), reads the
// answer to the ending's prompt and returns true.
inline constexpr RefusalEnd kReturnToMainMenu{1, "Press 'ENTER' to return to the Main Menu.", true};
bool refuseUntilCalculated(Screen& screen, const Design& design, std::string_view purpose = "view it",
                           const RefusalEnd& end = kReturnToMainMenu);

// When the count does not fit the arrays (elementCountFits), shows one line
// saying so with the count and the continue prompt, reads the answer and
// returns true; the caller then goes back to the main menu without touching
// the arrays.
bool refuseUnfitElementCount(Screen& screen, const Design& design);

}  // namespace torva

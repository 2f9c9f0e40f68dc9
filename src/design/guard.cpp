#include "design/guard.h"

#include "console/text.h"

namespace torva {

bool refuseUntilEntered(Screen& screen, const Design& design) {
    if (design.ENTERED != 0) return false;
    screen.print(" You must enter design parameters first.");
    screen.print(" ");
    screen.askText("PRESS ENTER TO CONTINUE:");
    return true;
}

bool refuseUntilCalculated(Screen& screen, const Design& design) {
    if (design.CALCULATED != 0) return false;
    screen.print(" You must calculate the design before you view it.");
    screen.print(" ");
    screen.askText("Press 'ENTER' to return to the Main Menu.", true);
    return true;
}

bool refuseUnfitElementCount(Screen& screen, const Design& design, std::string_view prompt) {
    if (elementCountFits(design.N)) return false;
    // One row even for the widest count text (" 1.234568e+007").
    screen.print(cat(" Element count =", design.N, " is not a whole number from 1 to 65: refused."));
    screen.print(" ");
    screen.askText(prompt);
    return true;
}

}  // namespace torva

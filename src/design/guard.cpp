/*
 * Each guard returns false without printing when the design qualifies; otherwise one helper prints
 * the reason, waits for an answer and returns true. A caller must therefore leave its screen on
 * true.
 */
#include "design/guard.h"

#include <string>

#include "format/text.h"

namespace torva {

namespace {

bool refuse(Screen& screen, const std::string& message, const RefusalEnd& end) {
    screen.print(message);
    for (int i = 0; i < end.blankRows; ++i) screen.print(" ");
    // The answer is dropped: the read just holds the message on the screen until the user
    // responds.
    screen.askText(end.prompt, end.questionMark);
    return true;
}

}  // namespace

bool refuseUntilEntered(Screen& screen, const Design& design, const RefusalEnd& end) {
    if (design.ENTERED != 0) return false;
    return refuse(screen, " You must enter design parameters first.", end);
}

bool refuseUntilCalculated(Screen& screen, const Design& design, std::string_view purpose,
                           const RefusalEnd& end) {
    if (design.CALCULATED != 0) return false;
    return refuse(screen, cat(" You must calculate the design before you ", purpose, "."), end);
}

bool refuseUnfitElementCount(Screen& screen, const Design& design) {
    // Tested before the array is indexed by N, since N is a floating value that can be fractional.
    if (elementCountFits(design.N)) return false;
    // One row even for the widest count text (" 1.234568e+007").
    return refuse(screen, cat(" Element count =", design.N, " is not a whole number from 1 to 65: refused."),
                  RefusalEnd{});
}

}  // namespace torva

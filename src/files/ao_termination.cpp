#include "files/ao_termination.h"

#include <string>

#include "model/array.h"

namespace torva {

namespace {

// A termination pays off on a long boom with closely spaced elements.
void recommendTermination(Screen& screen, const Design& d) {
    if (terminationAdvised(d)) {
        screen.print("A feedline termination is recommended for this design!");
        screen.print(" ");
    }
}

}  // namespace

RearTermination askRearTermination(Screen& screen, const Design& d) {
    recommendTermination(screen, d);
    RearTermination t;
    const std::string answer = screen.askText("Add rear termination to antenna? (Y/N)");
    if (answer == "N" || answer == "n") return t;

    // The short must stand at least 1 inch and at most L(1)/4 behind the
    // rear element; below a 4-inch rear element no distance does both.
    const double farthest = double(d.L[1]) / 4;
    if (farthest < 1.0) {
        screen.print("Rear element too short for a termination (under 4 inches): none added.");
        return t;
    }
    for (;;) {
        const float shortd =
            screen.askNumber("Enter distance between short and rear element (inches):");
        if (!(shortd >= 1.0f)) {
            screen.print("Short distance must be positive and greater than 1 inch.");
        } else if (double(shortd) > farthest) {
            screen.print("Short should be less than one-eigth wavelength at F(1).");
        } else {
            t.wanted = true;
            t.SHORTD = shortd;
            return t;
        }
    }
}

void closeModelFile(Screen& screen, FileChannel& file) {
    std::string reason;
    if (file.commit(reason)) {
        screen.print("  ");
    } else {
        screen.print(fileFailureLine(file.name(), reason));
    }
    screen.continuePrompt();
}

}  // namespace torva

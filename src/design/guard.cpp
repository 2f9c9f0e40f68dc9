#include "design/guard.h"

#include <cmath>

#include "console/text.h"

namespace torva {

bool elementCountFits(float N) {
    return std::isfinite(N) && N >= 1.0f && N <= 65.0f && std::nearbyint(N) == N;
}

bool refuseUnfitElementCount(Screen& screen, const Design& design, std::string_view prompt) {
    if (elementCountFits(design.N)) return false;
    screen.print(cat(" Number of elements", design.N,
                     " is not a whole number from 1 to 65: this design cannot be used."));
    screen.print(" ");
    screen.askText(prompt);
    return true;
}

}  // namespace torva

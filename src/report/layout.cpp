#include <algorithm>
#include <cmath>
#include <optional>

#include "design/guard.h"
#include "format/text.h"
#include "report/screens.h"

namespace torva {

namespace {

// A drawing quotient in single precision. Nothing at the origin of the
// drawing moves, whatever the scale: the rear element and the foot of the
// boom stay put even once the divisor has halved down to zero.
float quotient(float numerator, float divisor) {
    if (numerator == 0) return 0;
    return float(double(numerator) / double(divisor));
}

// A coordinate as a whole pixel, halves away from zero. Far-off values are
// pulled in to a distance that is still well outside the window, which keeps
// every drawn line the same on the screen; an undefined one gives nothing.
std::optional<int> pixel(float coordinate) {
    if (std::isnan(coordinate)) return std::nullopt;
    constexpr float kFar = 1.0e6f;
    return int(std::round(std::clamp(coordinate, -kFar, kFar)));
}

void drawPlan(Screen& screen, const Design& d, float scale) {
    const float vertical = float(double(scale) / 1.5);
    screen.clear();
    screen.locate(20, 3);
    screen.print(" " + d.TITLE);
    screen.locate(21, 3);
    screen.print(cat(d.N, " elements"));
    screen.locate(22, 3);
    screen.print(cat(" TAU= ", pat("#.##", d.TAU)));
    screen.locate(23, 3);
    screen.print(cat(" SIGMA= ", pat("#.##", d.SIGMA)));
    screen.locate(24, 3);
    screen.print(cat(d.F1, " - ", d.FH, " MHz"));

    // Rear element at the top, each later one lower by its spacing, all
    // centred on the boom at x = 320.
    const int n = int(d.N);
    float front = 25;
    for (int i = 1; i <= n; ++i) {
        const float halfLength = quotient(d.L[i], scale);
        const float x1 = float(320.0 - double(halfLength));
        const float x2 = float(320.0 + double(halfLength));
        front = float(double(quotient(d.CS[i - 1], vertical)) + 25.0);
        const auto px1 = pixel(x1), px2 = pixel(x2), py = pixel(front);
        if (px1 && px2 && py) screen.line(*px1, *py, *px2, *py);
    }
    if (const auto py = pixel(front)) screen.line(320, 25, 320, *py);
}

}  // namespace

void layoutViewer(Screen& screen, Design& d) {
    screen.clear();
    if (refuseUntilCalculated(screen, d) || refuseUnfitElementCount(screen, d)) return;

    // Each magnification halves the divisor: twice the scale, drawn anew.
    float scale = 8;
    for (;;) {
        drawPlan(screen, d, scale);
        screen.locate(20, 60);
        screen.print("Magnify? (Y/N)");
        if (!screen.waitForYesOrNo()) break;
        scale = scale / 2;
    }
    screen.locate(22, 60);
    screen.print("Press 'ENTER' to");
    screen.locate(23, 60);
    screen.print("return to Main Menu");
    screen.locate(24, 60);
    screen.askText("");
}

}  // namespace torva

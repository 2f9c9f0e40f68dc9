#include <cmath>

#include "analysis/analysis.h"
#include "console/keys.h"
#include "console/text.h"
#include "model/units.h"

// Key G of the band picture: where the array is analysed, kept for the rest
// of the run.

namespace torva {

namespace {

// The height as the user types it, in the design's display unit.
float typedHeight_in(const Design& d, float shown) {
    return metricDisplay(d) ? metresToInches(shown) : feetToInches(shown);
}

// Asks one ground constant until it is a finite number that is not
// negative; each refusal is one line.
float askConstant(Screen& s, const std::string& question) {
    for (;;) {
        const float value = s.askNumber(question);
        const std::string refusal = groundConstantsRefusal(value, 0);
        if (refusal.empty()) return value;
        s.print(refusal);
    }
}

}  // namespace

Ground& analysisGround() {
    static Ground ground;
    return ground;
}

bool groundScreen(Screen& s, const Design& d) {
    s.clear();
    s.print(" Where the array is analysed, now " + groundPlace(d, analysisGround()) + ":");
    s.print(" ");
    s.print("   F  in free space");
    s.print("   P  over perfect ground");
    for (size_t i = 0; i < kGroundPresetCount; ++i) {
        Ground preset = presetGround(i, 0, false);
        const std::string place = groundPlace(d, preset);
        s.print("   " + std::string(1, char('1' + i)) + "  " + place.substr(0, place.rfind(" at ")));
    }
    s.print("   C  over ground of the constants you type (Sommerfeld-Norton, as the presets)");
    s.print("   Esc  keeps it as it is");
    s.print(" ");
    const char choice = s.waitForOneOf("FfPp1234567Cc\x1b");
    if (choice == kEscape) return false;
    if (choice == 'F' || choice == 'f') {
        const bool changed = analysisGround().overGround();
        analysisGround() = Ground();
        return changed;
    }
    Ground g;
    if (choice == 'P' || choice == 'p') {
        g = perfectGround(0, false);
    } else if (choice == 'C' || choice == 'c') {
        const float epsr = askConstant(s, " Relative dielectric constant of the ground (average 13): ");
        float sigma = 0;
        for (;;) {
            sigma = s.askNumber(" Conductivity of the ground, S/m (average 0.005): ");
            const std::string refusal = groundConstantsRefusal(epsr, sigma);
            if (refusal.empty()) break;
            s.print(refusal);
        }
        g = typedGround(epsr, sigma, 0, false);
    } else {
        g = presetGround(size_t(choice - '1'), 0, false);
    }
    s.print(" Elements horizontal or vertical? (H/V, Enter for horizontal)");
    const char orientation = s.waitForOneOf("HhVv\r");
    g.vertical = orientation == 'V' || orientation == 'v';
    const std::string unit = metricDisplay(d) ? "metres" : "feet";
    for (;;) {
        g.height_in = typedHeight_in(d, s.askNumber(" Height of the boom above the ground, " + unit + ": "));
        const std::string refusal = groundRefusal(d, g);
        if (refusal.empty()) break;
        s.print(refusal);
    }
    analysisGround() = g;
    return true;
}

}  // namespace torva

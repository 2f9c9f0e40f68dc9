#include <cmath>
#include <optional>

#include "analysis/analysis.h"
#include "console/keys.h"
#include "format/text.h"
#include "model/units.h"

// Key G of the band picture: where the context analyses the array, kept for
// the rest of the run.

namespace torva {

namespace {

// The height as the user types it, in the design's display unit.
float typedHeight_in(const Design& d, float shown) {
    return metricDisplay(d) ? metresToInches(shown) : feetToInches(shown);
}

}  // namespace

bool groundScreen(Screen& s, const Design& d, AnalysisContext& context) {
    s.clear();
    s.print(" Where the array is analysed, now " + groundPlace(d, context.ground()) + ":");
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
        const bool changed = context.ground().overGround();
        context.takeFreeSpace();
        return changed;
    }
    // Each question below: Escape leaves the dialogue with the choice as it was.
    Ground g;
    if (choice == 'P' || choice == 'p') {
        g = perfectGround(0, false);
    } else if (choice == 'C' || choice == 'c') {
        const GroundPreset& average = kGroundPresets[kDefaultGroundPreset];
        const std::optional<double> epsr =
            s.askValue(" Relative dielectric constant of the ground (average 13): ", double(average.epsr),
                       [](double value) { return engineRow(permittivityRefusal(float(value))); });
        if (!epsr) return false;
        const std::optional<double> sigma =
            s.askValue(" Conductivity of the ground, S/m (average 0.005): ", double(average.sigma), [&](double value) {
                // Free space has a key of its own on this screen.
                return engineRow(groundConstantsRefusal(float(*epsr), float(value), " (key F)"));
            });
        if (!sigma) return false;
        g = typedGround(float(*epsr), float(*sigma), 0, false);
    } else {
        g = presetGround(size_t(choice - '1'), 0, false);
    }
    s.print(" Elements horizontal or vertical? (H/V, Enter for horizontal)");
    const char orientation = s.waitForOneOf("HhVv\r\x1b");
    if (orientation == kEscape) return false;
    g.vertical = orientation == 'V' || orientation == 'v';
    const std::string unit = metricDisplay(d) ? "metres" : "feet";
    // The last question: a height the context takes ends the dialogue with
    // the ground chosen; one it refuses is said and asked again.
    const std::optional<double> height =
        s.askValue(" Height of the boom above the ground, " + unit + ": ", std::nullopt, [&](double shown) {
            g.height_in = typedHeight_in(d, float(shown));
            return engineRow(context.takeGround(d, g));
        });
    return height.has_value();
}

}  // namespace torva

#pragma once
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/design.h"
#include "model/units.h"

// Where the array is analysed: in free space, over perfect ground, or over
// real ground by the Sommerfeld-Norton method, at the height its boom hangs.

namespace torva {

enum class GroundKind { FreeSpace, Perfect, Real };

struct Ground {
    GroundKind kind = GroundKind::FreeSpace;
    std::string preset;      // real ground: the preset's name ("average"), empty for typed constants
    float epsr = 0;          // real ground: relative dielectric constant
    float sigma = 0;         // real ground: conductivity, S/m
    float height_in = 0;     // over ground: the boom's height above it, inches
    bool vertical = false;   // elements vertical (turned about the boom), horizontal otherwise
    // The unit the height was given in where a command line named one; the
    // height and its limits are said in it. None: the display's unit.
    std::optional<LengthUnit> heightUnit;
    // Real ground by the engine's reflection-coefficient approximation
    // instead of Sommerfeld-Norton: at nearly the cost of free space, and
    // good enough to rank designs by, never to show figures of.
    bool reflectionCoefficient = false;
    bool overGround() const { return kind != GroundKind::FreeSpace; }
    // Real ground by Sommerfeld-Norton, whose tables the engine computes
    // anew for each frequency: a frequency costs some five times one in
    // free space.
    bool sommerfeldNorton() const { return kind == GroundKind::Real && !reflectionCoefficient; }
};

// The same ground by the reflection-coefficient approximation, for a cheap
// screen of many designs; any other place as it is.
inline Ground screeningGround(Ground ground) {
    if (ground.kind == GroundKind::Real) ground.reflectionCoefficient = true;
    return ground;
}

// The grounds a user picks by name, the default (average) among them.
struct GroundPreset {
    const char* name;
    float epsr;
    float sigma;  // S/m
};
inline constexpr GroundPreset kGroundPresets[] = {
    {"very good", 20.0f, 0.0303f}, {"good", 14.0f, 0.01f},  {"average", 13.0f, 0.005f}, {"poor", 12.0f, 0.002f},
    {"very poor", 5.0f, 0.001f},   {"sea water", 81.0f, 5.0f}, {"fresh water", 80.0f, 0.001f},
};
inline constexpr size_t kGroundPresetCount = sizeof(kGroundPresets) / sizeof(kGroundPresets[0]);
inline constexpr size_t kDefaultGroundPreset = 2;  // average

// Real ground of preset `index` (into kGroundPresets), or of typed
// constants (no preset name).
Ground presetGround(size_t index, float height_in, bool vertical);
Ground typedGround(float epsr, float sigma, float height_in, bool vertical);
Ground perfectGround(float height_in, bool vertical);

// The preset of that name (any letter case; "sea" and "fresh" for the two
// waters), or nothing.
std::optional<size_t> groundPresetNamed(std::string_view name);

// The grounds there are: a relative dielectric constant from 1 to 100 and
// a conductivity from 0 to 10 S/m (sea water is 81 and 5 S/m).
inline constexpr float kLowestPermittivity = 1, kHighestPermittivity = 100;
inline constexpr float kLowestConductivity = 0, kHighestConductivity = 10;  // S/m

// Why a ground cannot have this relative dielectric constant, or this
// conductivity, as one line; empty when it can.
std::string permittivityRefusal(float epsr);
std::string conductivityRefusal(float sigma);

// Why the ground's constants cannot be analysed, as one line; empty when
// they can: either outside its range above, or 1 and 0 S/m together, which
// is no ground but free space (the line then ends with `freeSpaceWay`, how
// to choose free space where the line is shown).
std::string groundConstantsRefusal(float epsr, float sigma, std::string_view freeSpaceWay = "");

// The highest the boom may hang, inches: 1,000 wavelengths at F1. Far
// above that the ground's reflection arrives from beyond any distance the
// engine's far field stands for, and the figures would mean nothing.
inline constexpr double kHighestHeightWavelengths = 1000;
double highestBoomHeight(const Design& design);

// The lowest height of the boom, inches, at which no element touches or
// pierces the ground: horizontal elements, the thickest wire's radius;
// vertical ones, half the longest element. A height must be above it.
double lowestBoomHeight(const Design& design, bool vertical);

// Why the array cannot be analysed over this ground, in one line (a screen
// shows it after its blank, as every line of the engine); empty when it can (always so in free space): constants
// refused as above, a height that is no number or too large for one, an
// element at or below the ground (the line gives the lowest height that is
// not, in the display's unit rounded up to hundredths), the boom above
// highestBoomHeight (the line gives it, rounded down to hundredths).
std::string groundRefusal(const Design& design, const Ground& ground);

// A height as the design's display shows it: metres or feet, the shortest
// text of the single value, with its unit ("15 m", "50 ft").
std::string heightText(const Design& design, float height_in);

// The unit the ground's height is said in: the one it was given in, or
// the display's (metres or feet).
LengthUnit heightUnit(const Design& design, const Ground& ground);

// Where the array is analysed, as the screens and files say it: "in free
// space", "over perfect ground at 15 m", "over average ground (13, 0.005
// S/m) at 15 m", "over ground of 10, 0.002 S/m at 50 ft"; vertical
// elements add ", elements vertical".
std::string groundPlace(const Design& design, const Ground& ground);
// The ground alone, as groundPlace names it but for the height: "over
// perfect ground", "over average ground (13, 0.005 S/m)"; vertical
// elements add ", elements vertical".
std::string groundWithoutHeight(const Ground& ground);
// The same said shorter, for a title that the whole would not fit: the
// height to tenths after "h", and "vertical" for the elements ("over
// ground of 13, 0.005 S/m, h 123.5 ft, vertical").
std::string groundPlaceShort(const Design& design, const Ground& ground);

}  // namespace torva

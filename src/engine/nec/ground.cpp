/*
 * Builds the ground an array is analysed over, decides whether a design can hang there, and words
 * the place for screens and files. The three builders fill a Ground, with presets going through
 * the typed form and then adding their name. The refusal functions return the first reason that
 * applies, or an empty string, and groundRefusal joins the checks on the constants to the height
 * limits worked out from the design. Every text with a height takes its unit from one choice, so a
 * limit reads in the same unit as the height it is compared with.
 */
#include "engine/nec/ground.h"

#include <algorithm>
#include <cctype>

#include "format/numfmt.h"
#include "model/array.h"
#include "model/units.h"

namespace torva {

Ground presetGround(size_t index, float height_in, bool vertical) {
    // An index past the table is held to its last row, fresh water, so the array is not read out
    // of bounds.
    const GroundPreset& p = kGroundPresets[std::min(index, kGroundPresetCount - 1)];
    Ground g = typedGround(p.epsr, p.sigma, height_in, vertical);
    g.preset = p.name;
    return g;
}

Ground typedGround(float epsr, float sigma, float height_in, bool vertical) {
    Ground g;
    g.kind = GroundKind::Real;
    g.epsr = epsr;
    g.sigma = sigma;
    g.height_in = height_in;
    g.vertical = vertical;
    return g;
}

// The constants stay at 0, outside the permittivity range; groundRefusal checks them for real
// ground alone, and groundName leaves them out here.
Ground perfectGround(float height_in, bool vertical) {
    Ground g;
    g.kind = GroundKind::Perfect;
    g.height_in = height_in;
    g.vertical = vertical;
    return g;
}

std::optional<size_t> groundPresetNamed(std::string_view name) {
    std::string lower;
    // The cast matters: std::tolower is undefined for a negative char, which a non-ASCII letter
    // can be.
    for (const char c : name) lower += char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "sea") lower = "sea water";
    if (lower == "fresh") lower = "fresh water";
    for (size_t i = 0; i < kGroundPresetCount; ++i)
        if (lower == kGroundPresets[i].name) return i;
    return std::nullopt;
}

std::string permittivityRefusal(float epsr) {
    // Written as a test for acceptance so that NaN, which fails both comparisons, is refused.
    if (epsr >= kLowestPermittivity && epsr <= kHighestPermittivity) return "";
    return "The relative dielectric constant of a ground is from 1 to 100 (sea water 81).";
}

std::string conductivityRefusal(float sigma) {
    if (sigma >= kLowestConductivity && sigma <= kHighestConductivity) return "";
    return "The conductivity of a ground is from 0 to 10 S/m (sea water 5 S/m).";
}

std::string groundConstantsRefusal(float epsr, float sigma, std::string_view freeSpaceWay) {
    if (std::string line = permittivityRefusal(epsr); !line.empty()) return line;
    if (std::string line = conductivityRefusal(sigma); !line.empty()) return line;
    // Only the exact pair is caught: 1 with 0.001 S/m passes, and so does 2 with 0 S/m.
    if (epsr == kLowestPermittivity && sigma == kLowestConductivity)
        return "A ground of 1 and 0 S/m is no ground: that is free space" + std::string(freeSpaceWay) + ".";
    return "";
}

double highestBoomHeight(const Design& d) {
    // The speed of light over F1 in MHz gives metres: at 14 MHz about 21.4 m, or 843 inches, so
    // the limit is about 843,000 inches. An F1 of 0 gives infinity, which groundRefusal takes as
    // no bound.
    const double wavelength_in = 299.792458 / double(d.F1) * double(kInchesPerMetre);
    return kHighestHeightWavelengths * wavelength_in;
}

double lowestBoomHeight(const Design& d, bool vertical) {
    // A count the arrays cannot hold becomes 0, so neither loop reads past them and the result is
    // 0.
    const int elements = elementCountFits(d.N) ? int(d.N) : 0;
    double lowest = 0;
    if (vertical) {
        for (int n = 1; n <= elements; ++n) lowest = std::max(lowest, double(d.L[n]) / 2.0);
    } else {
        const ElementDiameters edia = elementDiameters(d);
        for (int n = 1; n <= elements; ++n) lowest = std::max(lowest, double(edia[size_t(n)]) / 2.0);
    }
    return lowest;
}

LengthUnit heightUnit(const Design& d, const Ground& g) {
    return g.heightUnit.value_or(metricDisplay(d) ? LengthUnit::Metres : LengthUnit::Feet);
}

namespace {

// A height in `unit`, the shortest text of the single value, with its unit.
std::string heightIn(LengthUnit unit, float height_in) {
    return formatShortest(inchesToLength(height_in, unit)) + " " + lengthUnitName(unit);
}

// A height limit in `unit` with its unit, to hundredths: rounded up for a
// lowest height, down for a highest.
std::string limitText(LengthUnit unit, double limit_in, bool up) {
    const double shown = double(inchesToLength(float(limit_in), unit));
    // Rounding leans to the allowed side: 12.341 shows as 12.35 for a lowest height and 12.34 for
    // a highest.
    const double hundredths = up ? std::ceil(shown * 100.0) : std::floor(shown * 100.0);
    return formatShortest(hundredths / 100.0) + " " + lengthUnitName(unit);
}

}  // namespace

std::string heightText(const Design& d, float height_in) {
    return heightIn(metricDisplay(d) ? LengthUnit::Metres : LengthUnit::Feet, height_in);
}

std::string groundRefusal(const Design& d, const Ground& g) {
    if (!g.overGround()) return "";
    if (g.kind == GroundKind::Real)
        if (std::string line = groundConstantsRefusal(g.epsr, g.sigma); !line.empty()) return line;
    // Must come before the limits: NaN would fail the last comparison and be reported as an
    // element touching the ground.
    if (std::isnan(g.height_in)) return "The height of the boom must be a number.";
    const double highest_in = highestBoomHeight(d);
    const bool bounded = std::isfinite(highest_in) && highest_in > 0;
    // A height too large for a number (inf) is too high whatever the bound.
    if ((std::isinf(g.height_in) && g.height_in > 0) || (bounded && double(g.height_in) >= highest_in))
        return bounded ? "The boom is too high: it must be below 1000 wavelengths at F1, " +
                             limitText(heightUnit(d, g), highest_in, false) + "."
                       : std::string("The boom is too high: try a lower height.");
    const double lowest_in = lowestBoomHeight(d, g.vertical);
    // Equality is refused too: with vertical elements up to 400 inches long, a boom at 200 inches
    // is too low. Negative heights also end here.
    if (!(double(g.height_in) > lowest_in))
        return "At " + heightIn(heightUnit(d, g), g.height_in) +
               " an element touches the ground: the boom must be above " + limitText(heightUnit(d, g), lowest_in, true) +
               ".";
    return "";
}

namespace {

// The ground's name and constants: "over average ground (13, 0.005 S/m)".
std::string groundName(const Ground& g) {
    const std::string constants = formatShortest(g.epsr) + ", " + formatShortest(g.sigma) + " S/m";
    if (g.kind == GroundKind::Perfect) return "over perfect ground";
    if (!g.preset.empty())  // "over average ground", "over sea water"
        return "over " + g.preset + (g.preset.find("water") == std::string::npos ? " ground (" : " (") + constants + ")";
    return "over ground of " + constants;
}

}  // namespace

std::string groundPlace(const Design& d, const Ground& g) {
    if (!g.overGround()) return "in free space";
    // groundPlaceShort cuts the text at its last " at ", so nothing added after the height may
    // contain that.
    std::string place = groundName(g) + " at " + heightIn(heightUnit(d, g), g.height_in);
    if (g.vertical) place += ", elements vertical";
    return place;
}

std::string groundWithoutHeight(const Ground& g) {
    if (!g.overGround()) return "in free space";
    return groundName(g) + (g.vertical ? ", elements vertical" : "");
}

std::string groundPlaceShort(const Design& d, const Ground& g) {
    if (!g.overGround()) return groundPlace(d, g);
    std::string place = groundPlace(d, g);
    // This drops the height and the ", elements vertical" behind it, which is why the short form
    // adds its own ending for vertical elements below.
    place.erase(place.rfind(" at "));
    const LengthUnit unit = heightUnit(d, g);
    const double shown = double(inchesToLength(g.height_in, unit));
    place += ", h " + formatShortest(std::nearbyint(shown * 10.0) / 10.0) + " " + lengthUnitName(unit);
    if (g.vertical) place += ", vertical";
    return place;
}

}  // namespace torva

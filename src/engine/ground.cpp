/*
 * Builds the grounds an array can be analysed over, checks that a design can stand over one, and
 * words both for the user. presetGround goes through typedGround and adds the name that
 * groundPlace later prints. groundRefusal checks a real ground's constants first, then the height
 * against lowestBoomHeight; an empty string means accepted. Heights are held in inches and turn to
 * metres or feet only for text.
 */
#include "engine/ground.h"

#include <algorithm>
#include <cctype>

#include "format/numfmt.h"
#include "model/array.h"
#include "model/units.h"

namespace torva {

Ground presetGround(size_t index, float height_in, bool vertical) {
    // An index past the table takes the last preset instead of reading beyond it.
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

Ground perfectGround(float height_in, bool vertical) {
    Ground g;
    g.kind = GroundKind::Perfect;
    g.height_in = height_in;
    g.vertical = vertical;
    return g;
}

std::optional<size_t> groundPresetNamed(std::string_view name) {
    std::string lower;
    // tolower needs a value that fits unsigned char, so a negative char is cast first.
    for (const char c : name) lower += char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "sea") lower = "sea water";
    if (lower == "fresh") lower = "fresh water";
    for (size_t i = 0; i < kGroundPresetCount; ++i)
        if (lower == kGroundPresets[i].name) return i;
    return std::nullopt;
}

std::string groundConstantsRefusal(float epsr, float sigma) {
    // Tested before the signs, because NaN is not below 0 and would pass that test.
    if (!std::isfinite(epsr) || !std::isfinite(sigma))
        return " The ground's constants must be finite numbers.";
    if (epsr < 0 || sigma < 0) return " The ground's constants must not be negative.";
    return "";
}

double lowestBoomHeight(const Design& d, bool vertical) {
    // A count that does not fit becomes 0, so neither loop indexes the arrays and the answer is 0.
    const int elements = elementCountFits(d.N) ? int(d.N) : 0;
    double lowest = 0;
    if (vertical) {
        // An upright element hangs half its length below the boom: 200 inches long needs more than
        // 100.
        for (int n = 1; n <= elements; ++n) lowest = std::max(lowest, double(d.L[n]) / 2.0);
    } else {
        const ElementDiameters edia = elementDiameters(d);
        for (int n = 1; n <= elements; ++n) lowest = std::max(lowest, double(edia[size_t(n)]) / 2.0);
    }
    return lowest;
}

std::string heightText(const Design& d, float height_in) {
    return metricDisplay(d) ? formatShortest(inchesToMetres(height_in)) + " m"
                            : formatShortest(inchesToFeet(height_in)) + " ft";
}

std::string groundRefusal(const Design& d, const Ground& g) {
    if (!g.overGround()) return "";
    if (g.kind == GroundKind::Real)
        if (std::string line = groundConstantsRefusal(g.epsr, g.sigma); !line.empty()) return line;
    const double lowest_in = lowestBoomHeight(d, g.vertical);
    // The height must exceed the limit: one equal to it is refused, as are NaN and infinity.
    if (!(std::isfinite(g.height_in) && double(g.height_in) > lowest_in)) {
        // The lowest height in the display's unit, rounded up to hundredths.
        const double shown = metricDisplay(d) ? double(inchesToMetres(float(lowest_in)))
                                              : double(inchesToFeet(float(lowest_in)));
        // Rounding to nearest could name a height that is itself refused: 1.234 becomes 1.24, not
        // 1.23.
        const std::string above = formatShortest(std::ceil(shown * 100.0) / 100.0) + (metricDisplay(d) ? " m" : " ft");
        return " At " + heightText(d, g.height_in) + " an element touches the ground: the boom must be above " +
               above + ".";
    }
    return "";
}

std::string groundPlace(const Design& d, const Ground& g) {
    if (!g.overGround()) return "in free space";
    std::string place;
    const std::string constants = formatShortest(g.epsr) + ", " + formatShortest(g.sigma) + " S/m";
    if (g.kind == GroundKind::Perfect) place = "over perfect ground";
    else if (!g.preset.empty())  // "over average ground", "over sea water"
        place = "over " + g.preset + (g.preset.find("water") == std::string::npos ? " ground (" : " (") + constants + ")";
    else place = "over ground of " + constants;
    place += " at " + heightText(d, g.height_in);
    if (g.vertical) place += ", elements vertical";
    return place;
}

}  // namespace torva

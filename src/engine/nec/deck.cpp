#include "engine/nec/deck.h"

#include <algorithm>
#include <cmath>

#include "engine/figures/band.h"
#include "format/text.h"
#include "model/array.h"
#include "model/units.h"
#include "version.h"

namespace torva {

namespace {

// Models of more segments than this take tens of seconds per frequency;
// a wider array gets longer segments instead.
constexpr int kMaxSegments = 1000;

// One card of the model: its name and numbers, each after one blank (the
// default format adds its own blank before a value that is not negative).
class Card {
public:
    explicit Card(std::string_view name) : text_(name) {}
    Card& operator<<(float v) { return add(formatDefault(v)); }
    Card& operator<<(double v) { return add(formatDefault(v)); }
    Card& operator<<(std::string_view word) { return add(std::string(word)); }
    std::string line() const { return text_ + "\n"; }

private:
    Card& add(const std::string& field) {
        text_ += ' ';
        text_ += field;
        return *this;
    }
    std::string text_;
};

}  // namespace

std::string modelRefusal(const Design& d) {
    if (!elementCountFits(d.N)) return "No NEC model: the element count must be a whole number from 1 to 65.";
    const int elements = int(d.N);
    const ElementDiameters edia = elementDiameters(d);
    bool finite = std::isfinite(d.F1) && std::isfinite(d.FH) && std::isfinite(d.TAU) && std::isfinite(d.ZCHAR);
    for (int n = 1; n <= elements; ++n)
        finite = finite && std::isfinite(d.L[n]) && std::isfinite(edia[size_t(n)]) && std::isfinite(d.CS[n - 1]);
    if (!finite) return "No NEC model: the design holds a value that is not a finite number.";
    if (!(lowestFrequency(d) > 0)) return "No NEC model: the lowest frequency must be above 0 MHz.";
    if (!(lowestFrequency(d) < highestFrequency(d)))
        return "No NEC model: the lowest frequency must be below the highest.";
    bool positive = d.ZCHAR > 0 && d.TAU > 0;
    for (int n = 1; n <= elements; ++n) positive = positive && d.L[n] > 0 && edia[size_t(n)] > 0;
    if (!positive) return "No NEC model: element lengths, diameters and feeder Z must be positive.";
    // The model places element n at CS(n-1) along the boom.
    for (int n = 1; n < elements; ++n) {
        const double spacing_in = double(d.CS[n]) - double(d.CS[n - 1]);
        if (!(spacing_in > double(edia[size_t(n)]) && spacing_in > double(edia[size_t(n + 1)])))
            return cat("No NEC model: elements", float(n), " and", float(n + 1),
                       " are not spaced wider than their diameters.");
    }
    return "";
}

std::vector<int> modelSegments(const Design& d) {
    const int elements = int(d.N);
    const double wavelength_in = 299.792458 / double(d.FH) * double(kInchesPerMetre);
    double segment_in = wavelength_in / 20.0;
    std::vector<int> segments(size_t(elements), 5);
    for (int pass = 0; pass < 20; ++pass) {
        int total = 0;
        for (int n = 1; n <= elements; ++n) {
            // The odd count nearest to the length in segments, at least 5.
            const double odd = 2.0 * std::nearbyint((double(d.L[n]) / segment_in - 1.0) / 2.0) + 1.0;
            segments[size_t(n - 1)] = odd > 5.0 ? int(odd) : 5;
            total += segments[size_t(n - 1)];
        }
        if (total <= kMaxSegments) break;
        segment_in = segment_in * double(total) / double(kMaxSegments);
    }
    return segments;
}

namespace {

// The centre segment of element n (the source and the feeder lines meet it).
float centreSegment(const std::vector<int>& segments, int n) { return float((segments[size_t(n - 1)] + 1) / 2); }

// The comment and the wires of the array in free space, in metres; over
// ground, turned and moved up to the boom's height, with the ground's cards.
std::string arrayWires(const Design& d, const std::vector<int>& segments, std::string_view comment,
                       const Ground& ground = Ground()) {
    const int elements = int(segments.size());
    std::string out;
    // One comment card for each line of the comment.
    for (size_t start = 0; start < comment.size();) {
        size_t end = comment.find('\n', start);
        if (end == std::string_view::npos) end = comment.size();
        out += (Card("CM") << comment.substr(start, end - start)).line();
        start = end + 1;
    }
    out += "CE\n";
    // The elements along Y at X = CS(n-1), the rear one at X = 0.
    const ElementDiameters edia = elementDiameters(d);
    for (int n = 1; n <= elements; ++n) {
        const double half = double(d.L[n]) / 2.0;
        out += (Card("GW") << float(n) << float(segments[size_t(n - 1)]) << d.CS[n - 1] << -half << 0.0f
                           << d.CS[n - 1] << half << 0.0f << double(edia[size_t(n)]) / 2.0).line();
    }
    if (!ground.overGround()) {
        out += "GS 0 0 0.0254\n";  // inches to metres
        out += "GE 0\n";           // free space
        return out;
    }
    // Vertical elements: the array turned a quarter about the boom (X), the
    // elements along Z; then the whole array moved up, the boom at the height.
    if (ground.vertical) out += "GM 0 0 90. 0. 0. 0. 0. 0.\n";
    out += (Card("GM 0 0 0. 0. 0. 0. 0.") << ground.height_in).line();
    out += "GS 0 0 0.0254\n";
    out += "GE 1\n";  // a ground below the array
    if (ground.kind == GroundKind::Perfect) out += "GN 1\n";
    else if (ground.reflectionCoefficient) out += (Card("GN 0 0 0 0") << ground.epsr << ground.sigma).line();
    else out += (Card("GN 2 0 0 0") << ground.epsr << ground.sigma).line();  // Sommerfeld-Norton
    return out;
}

// The frequency card and, for the engine's own runs, no current tables:
// only the impedances and the gains are read. (A deck for a user leaves
// the PT card out: NEC front ends such as xnec2c refuse it, and the
// current tables change no number.)
std::string frequencyCards(double frequency, bool currentTables = false) {
    const std::string card = (Card("FR 0 1 0 0") << frequency << "0.").line();
    return currentTables ? card : card + "PT -1 0 0 0\n";
}

// The gains straight ahead of the front element (phi 0) and straight
// behind the rear one (phi 180) in the horizontal plane.
constexpr const char* kAheadAndBehind = "RP 0 1 2 1000 90. 0. 0. 180.\n";

// Over ground: the vertical plane through the boom, theta 0 (straight up)
// to 90 (the horizon) in steps of one degree, ahead and behind.
constexpr const char* kVerticalPlane =
    "RP 0 91 1 1000 0. 0. 1. 0.\n"
    "RP 0 91 1 1000 0. 180. 1. 0.\n";

// Over the reflection-coefficient ground, which only screens designs, the
// same plane every 2 degrees: over ground the engine's time goes mostly
// into the pattern of every element driven in turn, and the take-off lobe
// is broad enough to rank designs by it at half the points.
constexpr const char* kScreeningVerticalPlane =
    "RP 0 46 1 1000 0. 0. 2. 0.\n"
    "RP 0 46 1 1000 0. 180. 2. 0.\n";

}  // namespace

namespace {

// The cards of arrayModel; with `currentTables` the engine prints the
// currents of every segment too.
std::string modelCards(const Design& d, const std::vector<int>& segments, const std::vector<double>& frequencies,
                       std::string_view comment, std::string_view patternCards, const Ground& ground,
                       bool currentTables) {
    const int elements = int(segments.size());
    std::string out = arrayWires(d, segments, comment, ground);
    // The feed at the centre of the front element.
    out += (Card("EX 0") << float(elements) << centreSegment(segments, elements) << "0 1. 0.").line();
    // The transposed feeder: a crossed line (negative impedance) from the
    // centre of each element to the centre of the next.
    for (int n = 1; n < elements; ++n)
        out += (Card("TL") << float(n) << centreSegment(segments, n) << float(n + 1) << centreSegment(segments, n + 1)
                           << -d.ZCHAR << "0. 0. 0. 0. 0.").line();
    // Each frequency in turn: the engine solves the array afresh at each
    // frequency card and prints that frequency's tables before it reads on.
    for (const double frequency : frequencies) {
        out += frequencyCards(frequency, currentTables);
        out += patternCards;
    }
    out += "EN\n";
    return out;
}

}  // namespace

std::string arrayModel(const Design& d, const std::vector<int>& segments, const std::vector<double>& frequencies,
                       std::string_view comment, std::string_view patternCards, const Ground& ground) {
    return modelCards(d, segments, frequencies, comment, patternCards, ground, false);
}

std::string responseModel(const Design& d, const std::vector<int>& segments, const std::vector<double>& frequencies,
                          const Ground& ground) {
    const int elements = int(segments.size());
    std::string out = arrayWires(d, segments, "TORVA array response", ground);
    const char* const pattern = !ground.overGround()          ? kAheadAndBehind
                                : ground.reflectionCoefficient ? kScreeningVerticalPlane
                                                               : kVerticalPlane;
    for (const double frequency : frequencies) {
        out += frequencyCards(frequency);
        // Each element driven in turn: a new group of sources replaces the
        // last, and the pattern card solves the array for it with the
        // matrix of this frequency, filled and factored once. The engine
        // takes a source of 0 V as 1 V; a nanovolt on every other centre is
        // a short to the digits the engine prints, and puts the current
        // there in the table of input parameters.
        for (int driven = 1; driven <= elements; ++driven) {
            for (int n = 1; n <= elements; ++n)
                out += (Card("EX 0") << float(n) << centreSegment(segments, n)
                                     << (n == driven ? "0 1. 0." : "0 1.E-9 0.")).line();
            out += pattern;
        }
    }
    out += "EN\n";
    return out;
}

namespace {

// The pattern cards of the band analysis. In free space, the horizontal
// plane: phi 0 looks along +X, past the front element; phi 180 behind the
// rear element. Over ground, the vertical plane through the boom.
const char* bandPatternCards(const Ground& ground) { return ground.overGround() ? kVerticalPlane : kAheadAndBehind; }

// A line of a comment cut at blanks to fit the cards' 80 columns after
// "CM ", each further part indented by two.
std::string fittedToCards(const std::string& line) {
    constexpr size_t kWidth = 77;
    std::string out, rest = line;
    while (rest.size() > kWidth) {
        const size_t cut = rest.rfind(' ', kWidth);
        if (cut == std::string::npos || cut <= 2) break;
        out += rest.substr(0, cut) + "\n";
        rest = "  " + rest.substr(cut + 1);
    }
    return out + rest;
}

// The comment of the band analysis's deck for a reader: what the model
// holds and how each column of the band's CSV table is read off the
// engine's output. Every line fits the 80 columns of a card.
// (The band and the place may be long: those are cut to fit.)
std::string bandDeckComment(const Design& d, const std::vector<int>& segments, size_t frequencies,
                            const Ground& ground) {
    const int elements = int(segments.size());
    const float front = float(elements);
    const auto [fewest, most] = std::minmax_element(segments.begin(), segments.end());
    std::string c;
    c += cat("TORVA ", kVersion, " band analysis of a log-periodic dipole array\n");
    c += "The deck the analysis ran, to rerun in nec2c or another NEC-2 engine\n";
    c += fittedToCards(cat("Band", lowestFrequency(d), " to", highestFrequency(d), " MHz,", d.N, " elements, TAU",
                           d.TAU, ", SIGMA", d.SIGMA)) + "\n";
    c += fittedToCards("Analysed " + groundPlace(d, ground)) + "\n";
    c += cat("Wires: GW 1 the rear element to GW", front, " the front, in inches (GS to metres),\n");
    c += cat("  along Y, each at X its distance from the rear element;", float(*fewest), " to", float(*most),
             " segments\n");
    c += "  each, an odd count so the feeder and the source meet the centre segment\n";
    if (ground.overGround()) {
        c += ground.vertical ? "Ground: GM turns the elements upright and lifts the boom to its height;\n"
                             : "Ground: GM lifts the array to the boom's height;\n";
        c += ground.kind == GroundKind::Perfect ? "  GN 1 perfect ground\n"
                                                : "  GN 2 real ground by the Sommerfeld-Norton method\n";
    }
    c += cat("Source: EX, 1 V on the centre segment of the front element (tag", front, ")\n");
    c += cat("Feeder: TL, a crossed line of", d.ZCHAR, " ohms (written negative) between\n");
    c += "  neighbouring centres, as long as the centres are apart\n";
    c += cat("Frequencies: one FR card for each row of the CSV table,", float(frequencies), " in all\n");
    c += "  (the analysis itself asked for no current tables, PT -1, after each)\n";
    c += "The CSV table's columns, read off the output at each frequency:\n";
    c += cat("  R ohms, X ohms: the impedance of the input parameters, tag", front, "\n");
    if (!ground.overGround()) {
        c += "  Gain dBi: the total gain at theta 90, phi 0 (straight ahead)\n";
        c += "  Front-to-back dB: that gain less the total gain at theta 90, phi 180\n";
    } else {
        c += "  Gain dBi: the largest total gain of the first pattern (phi 0, ahead),\n";
        c += "    of equals the one lowest over the ground; elevation = 90 - theta\n";
        c += "  Front-to-back dB: that gain less the total gain of the second pattern\n";
        c += "    (phi 180, behind) at the same theta\n";
        c += "  Take-off angle degrees: the elevation of that gain\n";
    }
    c += "  Gains to hundredths; the SWR columns are worked out from R and X;\n";
    c += "  a frequency the engine cannot solve leaves its row empty";
    return c;
}

}  // namespace

std::string analysisModel(const Design& d, const std::vector<int>& segments, const std::vector<double>& frequencies,
                          const Ground& ground) {
    return arrayModel(d, segments, frequencies, "TORVA band analysis", bandPatternCards(ground), ground);
}

std::string bandAnalysisDeck(const Design& d, std::vector<double> frequencies, const Ground& ground) {
    std::sort(frequencies.begin(), frequencies.end());
    frequencies.erase(std::unique(frequencies.begin(), frequencies.end()), frequencies.end());
    const std::vector<int> segments = modelSegments(d);
    return modelCards(d, segments, frequencies, bandDeckComment(d, segments, frequencies.size(), ground),
                      bandPatternCards(ground), ground, true);
}

std::string patternModel(const Design& d, const std::vector<int>& segments, double frequency) {
    // The plane of the elements: theta 90, phi 0 (straight ahead, past the
    // front element) to 358 in steps of 2. The plane through the boom:
    // phi 0, theta 0 (straight up) to 358 in steps of 2; beyond 180 the
    // engine looks behind the array, at phi 180.
    return arrayModel(d, segments, {frequency}, "TORVA radiation pattern",
                      "RP 0 1 180 1000 90. 0. 0. 2.\n"
                      "RP 0 180 1 1000 0. 0. 2. 0.\n");
}

std::string groundPatternModel(const Design& d, const std::vector<int>& segments, double frequency,
                               const Ground& ground, double takeOff_deg) {
    const std::string azimuth = (Card("RP 0 1 180 1000") << 90.0 - takeOff_deg << "0. 0. 2.").line();
    return arrayModel(d, segments, {frequency}, "TORVA radiation pattern", std::string(kVerticalPlane) + azimuth,
                      ground);
}

}  // namespace torva

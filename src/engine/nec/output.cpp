#include "engine/nec/output.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>

namespace torva {

namespace {

// The pattern's planes are sampled every 2 degrees all round.
constexpr int kStep_deg = 2;
constexpr size_t kSamples = 360 / kStep_deg;

// Angles as the engine prints them (two decimals) match the asked ones to
// well within this.
constexpr double kAngleTolerance_deg = 0.01;

// The sample a printed angle of a plane stands for, or nothing when it is
// not one of the plane's 2-degree steps.
std::optional<size_t> sampleAt(double angle_deg) {
    const double wrapped = std::fmod(std::fmod(angle_deg, 360.0) + 360.0, 360.0);
    const double steps = std::nearbyint(wrapped / kStep_deg);
    if (std::abs(wrapped - steps * kStep_deg) > kAngleTolerance_deg) return std::nullopt;
    return size_t(steps) % kSamples;
}

}  // namespace

std::optional<PatternRow> patternRow(std::string_view line) {
    // theta, phi, two polarisation gains, then the total gain
    std::istringstream fields{std::string(line)};
    PatternRow row;
    double first, second;
    if (!(fields >> row.theta >> row.phi >> first >> second >> row.total)) return std::nullopt;
    return row;
}

namespace {

// The gains of the vertical plane through the boom over ground, by whole
// degrees of elevation (0 at the horizon to 90 straight up), ahead and
// behind; true when every elevation of both halves was read.
struct VerticalPlane {
    double ahead[91];
    double behind[91];
    bool readAhead[91] = {};
    bool readBehind[91] = {};
    bool take(const PatternRow& row) {
        const double elevation = 90.0 - row.theta;
        const double whole = std::nearbyint(elevation);
        if (std::abs(elevation - whole) > kAngleTolerance_deg || whole < 0 || whole > 90) return false;
        const size_t k = size_t(whole);
        if (std::abs(row.phi) < kAngleTolerance_deg) {
            ahead[k] = row.total;
            readAhead[k] = true;
        } else if (std::abs(row.phi - 180.0) < kAngleTolerance_deg) {
            behind[k] = row.total;
            readBehind[k] = true;
        } else {
            return false;
        }
        return true;
    }
    bool complete() const {
        for (size_t k = 0; k <= 90; ++k)
            if (!readAhead[k] || !readBehind[k] || !std::isfinite(ahead[k]) || !std::isfinite(behind[k])) return false;
        return true;
    }
    // The lowest elevation of the strongest forward gain.
    size_t takeOff() const {
        size_t best = 0;
        for (size_t k = 1; k <= 90; ++k)
            if (ahead[k] > ahead[best]) best = k;
        return best;
    }
};

// A number of the engine's input table, where it prints one that is not
// finite as "-NAN" or "INF"; nothing for any other text.
std::optional<double> engineNumber(const std::string& field) {
    double value = 0;
    const char* end = field.data() + field.size();
    const auto [at, error] = std::from_chars(field.data(), end, value);
    if (error != std::errc() || at != end) return std::nullopt;
    return value;
}

}  // namespace

std::optional<BandPoint> readEngineOutput(std::string_view output, int sourceTag, double frequency,
                                          bool overGround) {
    BandPoint p;
    p.F = frequency;
    bool impedance = false, ahead = false, behind = false;
    VerticalPlane plane;
    enum { Elsewhere, InputTable, PatternTable } section = Elsewhere;
    std::istringstream in{std::string(output)};
    for (std::string line; std::getline(in, line);) {
        if (line.find("ANTENNA INPUT PARAMETERS") != std::string::npos) {
            section = InputTable;
            continue;
        }
        if (line.find("RADIATION PATTERNS") != std::string::npos) {
            section = PatternTable;
            continue;
        }
        if (section == InputTable && !impedance) {
            // tag, segment, voltage, current, then the impedance
            std::istringstream fields(line);
            int tag = 0, segment = 0;
            double vr, vi;
            std::string current[2], resistance, reactance;
            if (fields >> tag >> segment >> vr >> vi >> current[0] >> current[1] >> resistance >> reactance &&
                engineNumber(current[0]) && engineNumber(current[1]) && engineNumber(resistance) &&
                engineNumber(reactance)) {
                if (tag != sourceTag) return std::nullopt;
                p.R = *engineNumber(resistance);
                p.X = *engineNumber(reactance);
                impedance = true;
            }
        } else if (section == PatternTable && overGround) {
            if (const std::optional<PatternRow> row = patternRow(line)) plane.take(*row);
        } else if (section == PatternTable) {
            // The first rows in the horizontal plane at phi 0 and 180 count.
            const std::optional<PatternRow> row = patternRow(line);
            if (row && std::abs(row->theta - 90.0) < 0.5) {
                if (!ahead && std::abs(row->phi) < 0.5) {
                    p.gain = row->total;
                    ahead = true;
                } else if (!behind && std::abs(row->phi - 180.0) < 0.5) {
                    p.back = row->total;
                    behind = true;
                }
            }
        }
    }
    // An impedance that is not a number (the engine prints "-NAN" for the
    // current and the impedance when it could not solve the array): the
    // frequency is there, marked as not solved, whatever its gains.
    if (impedance && !(std::isfinite(p.R) && std::isfinite(p.X))) {
        p.gain = p.back = NAN;
        return p;
    }
    if (overGround && plane.complete()) {
        const size_t k = plane.takeOff();
        p.takeOff = double(k);
        p.gain = plane.ahead[k];
        p.back = plane.behind[k];
        ahead = behind = true;
    }
    if (!impedance || !ahead || !behind) return std::nullopt;
    if (!std::isfinite(p.R) || !std::isfinite(p.X) || !std::isfinite(p.gain) || !std::isfinite(p.back))
        return std::nullopt;
    return p;
}

std::vector<BandPoint> readEngineOutputs(std::string_view output, int sourceTag,
                                         const std::vector<double>& frequencies, bool overGround) {
    // The engine heads each frequency's tables with this line; what comes
    // before the first one is the geometry, printed once.
    constexpr std::string_view kHeading = "--------- FREQUENCY --------";
    std::vector<BandPoint> points;
    size_t at = output.find(kHeading);
    for (const double frequency : frequencies) {
        if (at == std::string_view::npos) break;
        const size_t from = at + kHeading.size();
        at = output.find(kHeading, from);
        const auto point = readEngineOutput(output.substr(from, at == std::string_view::npos ? at : at - from),
                                            sourceTag, frequency, overGround);
        if (!point) break;
        points.push_back(*point);
    }
    return points;
}

namespace {

// Every row of the engine's pattern tables, with the index of its table in
// the order of the pattern cards (0 for the first): false as soon as `take`
// refuses a row.
bool eachPatternRow(std::string_view output, const std::function<bool(int table, const PatternRow& row)>& take) {
    int table = -1;
    std::istringstream in{std::string(output)};
    for (std::string line; std::getline(in, line);) {
        if (line.find("RADIATION PATTERNS") != std::string::npos) {
            ++table;
            continue;
        }
        if (table < 0) continue;
        const std::optional<PatternRow> row = patternRow(line);
        if (row && !take(table, *row)) return false;
    }
    return true;
}

}  // namespace

std::optional<RadiationPattern> readPatternOutput(std::string_view output) {
    // The engine prints one table per pattern card, in the order of the
    // cards: the plane of the elements, then the plane through the boom.
    RadiationPattern pattern;
    pattern.elements.assign(kSamples, NAN);
    pattern.boom.assign(kSamples, NAN);
    const bool read = eachPatternRow(output, [&pattern](int table, const PatternRow& row) {
        if (table > 1) return true;
        std::optional<size_t> k;
        if (table == 0 && std::abs(row.theta - 90.0) < kAngleTolerance_deg) k = sampleAt(row.phi);
        if (table == 1 && std::abs(row.phi) < kAngleTolerance_deg) k = sampleAt(90.0 - row.theta);
        if (!k) return false;
        (table == 0 ? pattern.elements : pattern.boom)[*k] = row.total;
        return true;
    });
    if (!read) return std::nullopt;
    for (const std::vector<double>* cut : {&pattern.elements, &pattern.boom})
        if (!std::all_of(cut->begin(), cut->end(), [](double g) { return std::isfinite(g); })) return std::nullopt;
    return pattern;
}

std::optional<GroundPattern> readGroundPatternOutput(std::string_view output, double takeOff_deg) {
    // Three tables in the order of the cards: ahead, behind, then all round
    // at the take-off angle.
    VerticalPlane plane;
    GroundPattern pattern;
    pattern.takeOff = takeOff_deg;
    pattern.azimuth.assign(kSamples, NAN);
    const bool read = eachPatternRow(output, [&](int table, const PatternRow& row) {
        if (table > 2) return true;
        if (table < 2) return plane.take(row);
        const std::optional<size_t> k = sampleAt(row.phi);
        if (!k || std::abs(90.0 - row.theta - takeOff_deg) > 0.5) return false;
        pattern.azimuth[*k] = row.total;
        return true;
    });
    if (!read || !plane.complete()) return std::nullopt;
    if (!std::all_of(pattern.azimuth.begin(), pattern.azimuth.end(), [](double g) { return std::isfinite(g); }))
        return std::nullopt;
    // Over the top: 0 to 90 ahead, then 91 to 180 behind (elevation 180 - k).
    pattern.elevation.resize(181);
    for (size_t k = 0; k <= 90; ++k) pattern.elevation[k] = plane.ahead[k];
    for (size_t k = 91; k <= 180; ++k) pattern.elevation[k] = plane.behind[180 - k];
    return pattern;
}

}  // namespace torva

#include "engine/output.h"

#include <algorithm>
#include <cmath>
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

std::optional<BandPoint> readEngineOutput(std::string_view output, int sourceTag, double frequency) {
    BandPoint p;
    p.F = frequency;
    bool impedance = false, ahead = false, behind = false;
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
            double vr, vi, ir, ii;
            if (fields >> tag >> segment >> vr >> vi >> ir >> ii >> p.R >> p.X) {
                if (tag != sourceTag) return std::nullopt;
                impedance = true;
            }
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
    if (!impedance || !ahead || !behind) return std::nullopt;
    if (!std::isfinite(p.R) || !std::isfinite(p.X) || !std::isfinite(p.gain) || !std::isfinite(p.back))
        return std::nullopt;
    return p;
}

std::vector<BandPoint> readEngineOutputs(std::string_view output, int sourceTag,
                                         const std::vector<double>& frequencies) {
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
                                            sourceTag, frequency);
        if (!point) break;
        points.push_back(*point);
    }
    return points;
}

std::optional<RadiationPattern> readPatternOutput(std::string_view output) {
    // The engine prints one table per pattern card, in the order of the
    // cards: the plane of the elements, then the plane through the boom.
    RadiationPattern pattern;
    pattern.elements.assign(kSamples, NAN);
    pattern.boom.assign(kSamples, NAN);
    int table = -1;
    std::istringstream in{std::string(output)};
    for (std::string line; std::getline(in, line);) {
        if (line.find("RADIATION PATTERNS") != std::string::npos) {
            ++table;
            continue;
        }
        if (table != 0 && table != 1) continue;
        const std::optional<PatternRow> row = patternRow(line);
        if (!row) continue;
        std::optional<size_t> k;
        if (table == 0 && std::abs(row->theta - 90.0) < kAngleTolerance_deg) k = sampleAt(row->phi);
        if (table == 1 && std::abs(row->phi) < kAngleTolerance_deg) k = sampleAt(90.0 - row->theta);
        if (!k) return std::nullopt;
        (table == 0 ? pattern.elements : pattern.boom)[*k] = row->total;
    }
    for (const std::vector<double>* cut : {&pattern.elements, &pattern.boom})
        if (!std::all_of(cut->begin(), cut->end(), [](double g) { return std::isfinite(g); })) return std::nullopt;
    return pattern;
}

}  // namespace torva

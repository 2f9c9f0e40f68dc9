#include "analyse/options.h"

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <iostream>
#include <string_view>
#include <utility>
#include <algorithm>

#include "model/units.h"

#include "engine/searches/optimise.h"
#include "format/file_write.h"
#include "format/paramfile.h"
#include "model/units.h"
#include "version.h"

namespace torva {

namespace {

constexpr const char* kName = "torva-analyse";

void printUsage() {
    std::cout << "Usage: torva-analyse [--csv FILE] [--s1p FILE] [--nec FILE] [--tune] [--jobs N]\n"
                 "                     [--zin OHMS] [--ground G --height H [--vertical]]\n"
                 "                     DESIGN.LPD | DESIGN.LPA\n"
                 "       torva-analyse --optimise [--boom LENGTH] [--elements N] [--swr X]\n"
                 "                     [--fb DB] [--out FILE.LPD] [--csv FILE] [--s1p FILE]\n"
                 "                     [--nec FILE] [--jobs N] [--zin OHMS]\n"
                 "                     DESIGN.LPD | DESIGN.LPA\n"
                 "Recall a TORVA parameter file, calculate the log-periodic dipole array with\n"
                 "the file's feeder impedance, analyse it over its band in the NEC-2 engine\n"
                 "nec2c and write the band's results as a CSV table to standard output.\n"
                 "\n"
                 "  DESIGN.LPD    the parameter file (.LPD full, .LPA short; any letter case)\n"
                 "  --csv FILE    write the CSV table to FILE instead of standard output\n"
                 "  --s1p FILE    also write S11 referred to 50 ohms as a Touchstone file\n"
                 "  --nec FILE    also write the NEC-2 deck the analysis ran, every frequency\n"
                 "                of the CSV table in it, to rerun in nec2c or xnec2c\n"
                 "  --tune        tune the feeder in the engine first, analyse with the chosen\n"
                 "                feeder and print the feeders tried on standard error\n"
                 "  --jobs N      run N engines at once (default: one per online processor)\n"
                 "  --zin OHMS    find the feeder for this input impedance, as the\n"
                 "                calculation does when asked, instead of the file's feeder\n"
                 "  --optimise    optimise the array in the engine first (TAU, SIGMA, element\n"
                 "                count and feeder for the highest lowest gain within the\n"
                 "                limits below), analyse the chosen design and print the\n"
                 "                designs compared on standard error\n"
                 "  --boom LENGTH the longest boom, with its unit: 22.8m, 74.7ft or 896.5in\n"
                 "                (default: the design's boom)\n"
                 "  --elements N  the most elements, 4 to 65 (default 40)\n"
                 "  --swr X       the worst SWR allowed on 50-ohm coax through the best\n"
                 "                balun (default 1.5)\n"
                 "  --fb DB       the lowest front-to-back ratio allowed (default 15 dB)\n"
                 "  --out FILE    write the chosen design as a parameter file (.LPD full,\n"
                 "                .LPA short)\n"
                 "  --ground G    analyse over ground: perfect, a preset (very-good, good,\n"
                 "                average, poor, very-poor, sea, fresh) or EPSR,SIGMA (S/m)\n"
                 "  --height H    the boom's height over the ground with its unit: 15m, 50ft\n"
                 "  --vertical    the elements vertical over the ground (horizontal otherwise)\n"
                 "  --help        show this help and exit\n"
                 "  --version     show the version and exit\n"
                 "  --            end of the options: a design file named after it may\n"
                 "                begin with '-'\n"
                 "\n"
                 "Exit status: 0 done, 1 the file, the calculation or the engine failed (one\n"
                 "line on standard error), 2 a usage fault. See torva-analyse(1).\n";
}

// A number written whole, nothing before or after it.
template <class Number>
std::optional<Number> wholeText(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A whole number of engines from 1 up, written in digits only.
std::optional<unsigned> engineCount(std::string_view text) {
    const auto value = wholeText<unsigned>(text);
    if (!value || *value == 0) return std::nullopt;
    return value;
}

// A positive finite impedance in ohms.
std::optional<float> impedance(std::string_view text) {
    const auto value = wholeText<float>(text);
    if (!value || !std::isfinite(*value) || !(*value > 0)) return std::nullopt;
    return value;
}

// A boom length written with its unit (m, ft or in, any letter case),
// in inches; a bare number is told apart, as the fault most often made.
struct BoomLength {
    std::optional<float> inches;
    bool bare = false;
    bool tooLarge = false;  // a length past what a single holds in inches
};
BoomLength boomLength(std::string_view text) {
    BoomLength out;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) return out;
    std::string unit(end, text.data() + text.size());
    for (char& c : unit) c = char(std::tolower(static_cast<unsigned char>(c)));
    out.bare = unit.empty();
    if (!std::isfinite(value) || !(value > 0)) return out;
    float inches = NAN;
    if (unit == "m") inches = metresToInches(float(value));
    else if (unit == "ft") inches = feetToInches(float(value));
    else if (unit == "in") inches = float(value);
    else return out;
    out.tooLarge = std::isinf(inches);
    if (std::isfinite(inches) && inches > 0) out.inches = inches;
    return out;
}

// ---- Where the band is analysed ----

// A whole text read as one finite number.
std::optional<float> finiteNumber(std::string_view text) {
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// --ground: "perfect", a preset's name (blanks as '-'), or EPSR,SIGMA; the
// usage fault's line otherwise.
std::string takeGround(std::string_view text, Ground& ground) {
    const std::string value(text);
    if (value == "perfect") {
        ground.kind = GroundKind::Perfect;
        return "";
    }
    std::string name = value;
    std::replace(name.begin(), name.end(), '-', ' ');
    if (const auto preset = groundPresetNamed(name)) {
        const Ground chosen = presetGround(*preset, 0, false);
        ground.kind = chosen.kind;
        ground.preset = chosen.preset;
        ground.epsr = chosen.epsr;
        ground.sigma = chosen.sigma;
        return "";
    }
    const size_t comma = value.find(',');
    const auto epsr = comma == std::string::npos ? std::nullopt : finiteNumber(text.substr(0, comma));
    const auto sigma = comma == std::string::npos ? std::nullopt : finiteNumber(text.substr(comma + 1));
    if (!epsr || !sigma)
        return "--ground '" + value + "' is not perfect, a preset (very-good, good, average, poor, very-poor, sea, "
                                      "fresh) or EPSR,SIGMA";
    if (*epsr < 0 || *sigma < 0) return "--ground '" + value + "': the ground's constants must not be negative";
    ground.kind = GroundKind::Real;
    ground.preset.clear();
    ground.epsr = *epsr;
    ground.sigma = *sigma;
    return "";
}

// --height: a number and its unit, m or ft, in inches; infinite for a
// height past what a single holds in inches (1e39ft), which is no height.
std::optional<float> heightInches(std::string_view text) {
    for (const auto& [unit, toInches] : {std::pair<std::string_view, float (*)(float)>{"ft", feetToInches},
                                         std::pair<std::string_view, float (*)(float)>{"m", metresToInches}}) {
        if (text.size() <= unit.size() || text.substr(text.size() - unit.size()) != unit) continue;
        const std::string_view number = text.substr(0, text.size() - unit.size());
        double value = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value) || !(value > 0))
            return std::nullopt;
        return toInches(float(value));
    }
    return std::nullopt;
}

// An output that reaches the design file, another output, or the standard
// output the CSV table goes to, under a name of its own (a symbolic link,
// the folder written another way, /dev/stdout): it would replace the design
// or the other file, or mix with it. The usage fault's line, or "".
std::string outputClash(const AnalyseOptions& o) {
    const std::string name = kName;
    struct Output {
        const char* option;
        const std::string& file;
    };
    const Output outputs[] = {{"--csv", o.csvFile}, {"--s1p", o.s1pFile}, {"--nec", o.necFile}, {"--out", o.outFile}};
    const auto design = outputPlace(o.designFile);
    const auto standardOutput = o.csvFile.empty() ? outputPlace(STDOUT_FILENO) : std::nullopt;
    for (size_t i = 0; i < std::size(outputs); ++i) {
        const Output& a = outputs[i];
        if (a.file.empty()) continue;
        if (a.file == o.designFile) return name + ": " + a.option + " names the design file '" + a.file + "'";
        const auto place = outputPlace(a.file);
        if (!place) continue;
        if (place == design)
            return name + ": " + a.option + " '" + a.file + "' names the design file '" + o.designFile + "'";
        if (place == standardOutput)
            return name + ": " + a.option + " '" + a.file +
                   "' is the standard output the CSV table goes to: name the table's file with --csv";
        for (size_t j = i + 1; j < std::size(outputs); ++j) {
            const Output& b = outputs[j];
            if (!b.file.empty() && place == outputPlace(b.file))
                return name + ": " + a.option + " '" + a.file + "' and " + b.option + " '" + b.file +
                       "' name the same file";
        }
    }
    return "";
}

}  // namespace

AnalyseOptions parseAnalyseOptions(int argc, char** argv) {
    AnalyseOptions o;
    const std::string name = kName;
    bool options = true;
    std::string optimiseOnly;  // the first option given that only the optimisation takes
    for (int i = 1; i < argc && o.error.empty(); ++i) {
        const std::string_view arg = argv[i];
        const bool limit = arg == "--boom" || arg == "--elements" || arg == "--swr" || arg == "--fb";
        const bool takesValue =
            arg == "--csv" || arg == "--s1p" || arg == "--nec" || arg == "--jobs" || arg == "--zin" || arg == "--out" || limit;
        const bool placeValue = arg == "--ground" || arg == "--height";
        if (options && placeValue && i + 1 >= argc) {
            o.error = name + ": " + std::string(arg) + (arg == "--ground" ? " needs a ground" : " needs a height");
        } else if (options && arg == "--ground") {
            if (std::string fault = takeGround(argv[++i], o.ground); !fault.empty()) o.error = name + ": " + fault;
        } else if (options && arg == "--height") {
            const std::string_view value = argv[++i];
            const auto inches = heightInches(value);
            if (inches && std::isinf(*inches)) {
                o.error = name + ": --height '" + std::string(value) + "' is too large a number";
            } else if (inches) {
                o.ground.height_in = *inches;
                o.heightGiven = true;
            } else {
                o.error = name + ": --height '" + std::string(value) + "' is not a height above 0 with its unit (15m, 50ft)";
            }
        } else if (options && arg == "--vertical") {
            o.ground.vertical = true;
        } else if (options && takesValue && i + 1 >= argc) {
            o.error = name + ": " + std::string(arg) + (arg == "--jobs"       ? " needs a number of engines"
                                                        : arg == "--zin"      ? " needs an impedance in ohms"
                                                        : arg == "--boom"     ? " needs a length with its unit"
                                                        : arg == "--elements" ? " needs a number of elements"
                                                        : arg == "--swr"      ? " needs an SWR"
                                                        : arg == "--fb"       ? " needs a front-to-back ratio in dB"
                                                                              : " needs a file name");
        } else if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--help") {
            o.help = true;
        } else if (options && arg == "--version") {
            o.version = true;
        } else if (options && arg == "--tune") {
            o.tune = true;
        } else if (options && (arg == "--csv" || arg == "--s1p" || arg == "--nec")) {
            (arg == "--csv" ? o.csvFile : arg == "--s1p" ? o.s1pFile : o.necFile) = argv[++i];
        } else if (options && arg == "--jobs") {
            const std::string_view value = argv[++i];
            if (const auto jobs = engineCount(value))
                o.jobs = *jobs;
            else
                o.error = name + ": --jobs '" + std::string(value) + "' is not a whole number of engines from 1 up";
        } else if (options && arg == "--zin") {
            const std::string_view value = argv[++i];
            if (const auto ohms = impedance(value))
                o.zin = *ohms;
            else
                o.error = name + ": --zin '" + std::string(value) + "' is not an impedance above 0 ohms";
        } else if (options && arg == "--optimise") {
            o.optimise = true;
        } else if (options && (limit || arg == "--out")) {
            if (optimiseOnly.empty()) optimiseOnly = arg;
            const std::string value = argv[++i];
            const std::string quoted = std::string(arg) + " '" + value + "'";
            if (arg == "--boom") {
                const BoomLength boom = boomLength(value);
                if (boom.inches)
                    o.boom_in = boom.inches;
                else if (boom.bare)
                    o.error = name + ": " + quoted + " needs its unit: " + value + "m, " + value + "ft or " + value + "in";
                else if (boom.tooLarge)
                    o.error = name + ": " + quoted + " is too large a number";
                else
                    o.error = name + ": " + quoted + " is not a length above 0 with its unit (m, ft or in)";
            } else if (arg == "--elements") {
                const auto n = wholeText<int>(value);
                if (n && *n >= kFewestElementsAccepted && *n <= kMostElementsAccepted)
                    o.mostElements = n;
                else
                    o.error = name + ": " + quoted + " is not a whole number of elements from 4 to 65";
            } else if (arg == "--swr") {
                const auto swr = wholeText<double>(value);
                if (swr && std::isfinite(*swr) && *swr >= 1)
                    o.worstSwr = swr;
                else
                    o.error = name + ": " + quoted + " is not an SWR of 1 or more";
            } else if (arg == "--fb") {
                const auto fb = wholeText<double>(value);
                if (fb && std::isfinite(*fb))
                    o.lowestFrontToBack = fb;
                else
                    o.error = name + ": " + quoted + " is not a front-to-back ratio in dB";
            } else if (parameterFileKind(value) != ParameterFileKind::None) {
                o.outFile = value;
            } else {
                o.error = name + ": " + quoted + " is not a parameter file (NAME.LPD or NAME.LPA)";
            }
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            o.error = name + ": unknown option '" + std::string(arg) + "' (see " + name + " --help)";
        } else if (!o.designFile.empty()) {
            o.error = name + ": a second design file '" + std::string(arg) + "': only one can be analysed";
        } else if (parameterFileKind(arg) == ParameterFileKind::None) {
            o.error = name + ": '" + std::string(arg) + "' is not a design file (NAME.LPD or NAME.LPA)";
        } else {
            o.designFile = arg;
        }
    }
    if (o.error.empty() && !o.help && !o.version && o.designFile.empty())
        o.error = name + ": no design file named (see " + name + " --help)";
    // Over ground the height is needed; without a ground neither it nor
    // the elements' direction means anything.
    if (o.error.empty() && o.ground.overGround() && !o.heightGiven)
        o.error = name + ": --ground needs the boom's height (--height 15m or 50ft)";
    if (o.error.empty() && !o.ground.overGround() && (o.heightGiven || o.ground.vertical))
        o.error = name + ": --height and --vertical need --ground";
    // One file would replace the other.
    if (o.error.empty() && !o.csvFile.empty() && o.csvFile == o.s1pFile)
        o.error = name + ": --csv and --s1p both name '" + o.csvFile + "'";
    for (const std::string* other : {&o.csvFile, &o.s1pFile})
        if (o.error.empty() && !o.necFile.empty() && o.necFile == *other)
            o.error = name + ": --nec and " + (other == &o.csvFile ? "--csv" : "--s1p") + " both name '" + o.necFile + "'";
    for (const std::string* other : {&o.csvFile, &o.s1pFile, &o.necFile})
        if (o.error.empty() && !o.outFile.empty() && o.outFile == *other)
            o.error = name + ": --out and " +
                      (other == &o.csvFile ? "--csv" : other == &o.s1pFile ? "--s1p" : "--nec") + " both name '" +
                      o.outFile + "'";
    if (o.error.empty() && !o.designFile.empty()) o.error = outputClash(o);
    if (o.error.empty() && !o.optimise && !optimiseOnly.empty() && !o.help && !o.version)
        o.error = name + ": " + optimiseOnly + " goes only with --optimise";
    if (o.error.empty() && o.optimise && o.tune)
        o.error = name + ": --optimise and --tune do not go together: the optimisation chooses the feeder itself";
    if (o.error.empty() && o.optimise && o.ground.kind != GroundKind::FreeSpace)
        o.error = name + ": --optimise analyses the array in free space: leave out --ground";
    return o;
}

std::optional<int> answerAnalyseOptions(const AnalyseOptions& o) {
    if (!o.error.empty()) {
        std::cerr << o.error << '\n';
        return 2;
    }
    if (o.help) {
        printUsage();
        return 0;
    }
    if (o.version) {
        std::cout << "torva " << kVersion << '\n';
        return 0;
    }
    return std::nullopt;
}

}  // namespace torva

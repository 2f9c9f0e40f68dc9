#include "analyse/options.h"

#include <charconv>
#include <cmath>
#include <iostream>
#include <string_view>

#include "format/paramfile.h"
#include "version.h"

namespace torva {

namespace {

constexpr const char* kName = "torva-analyse";

void printUsage() {
    std::cout << "Usage: torva-analyse [--csv FILE] [--s1p FILE] [--tune] [--jobs N] [--zin OHMS]\n"
                 "                     DESIGN.LPD | DESIGN.LPA\n"
                 "Recall a TORVA parameter file, calculate the log-periodic dipole array with\n"
                 "the file's feeder impedance, analyse it over its band in the NEC-2 engine\n"
                 "nec2c and write the band's results as a CSV table to standard output.\n"
                 "\n"
                 "  DESIGN.LPD    the parameter file (.LPD full, .LPA short; any letter case)\n"
                 "  --csv FILE    write the CSV table to FILE instead of standard output\n"
                 "  --s1p FILE    also write S11 referred to 50 ohms as a Touchstone file\n"
                 "  --tune        tune the feeder in the engine first, analyse with the chosen\n"
                 "                feeder and print the feeders tried on standard error\n"
                 "  --jobs N      run N engines at once (default: one per online processor)\n"
                 "  --zin OHMS    find the feeder for this input impedance, as the\n"
                 "                calculation does when asked, instead of the file's feeder\n"
                 "  --help        show this help and exit\n"
                 "  --version     show the version and exit\n"
                 "  --            end of the options: a design file named after it may\n"
                 "                begin with '-'\n"
                 "\n"
                 "Exit status: 0 done, 1 the file, the calculation or the engine failed (one\n"
                 "line on standard error), 2 a usage fault. See torva-analyse(1).\n";
}

// A whole number of engines from 1 up, written in digits only.
std::optional<unsigned> engineCount(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
    return value;
}

// A positive finite impedance in ohms.
std::optional<float> impedance(std::string_view text) {
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || !(value > 0))
        return std::nullopt;
    return value;
}

}  // namespace

AnalyseOptions parseAnalyseOptions(int argc, char** argv) {
    AnalyseOptions o;
    const std::string name = kName;
    bool options = true;
    for (int i = 1; i < argc && o.error.empty(); ++i) {
        const std::string_view arg = argv[i];
        const bool takesValue = arg == "--csv" || arg == "--s1p" || arg == "--jobs" || arg == "--zin";
        if (options && takesValue && i + 1 >= argc) {
            o.error = name + ": " + std::string(arg) + (arg == "--jobs"  ? " needs a number of engines"
                                                        : arg == "--zin" ? " needs an impedance in ohms"
                                                                         : " needs a file name");
        } else if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--help") {
            o.help = true;
        } else if (options && arg == "--version") {
            o.version = true;
        } else if (options && arg == "--tune") {
            o.tune = true;
        } else if (options && (arg == "--csv" || arg == "--s1p")) {
            (arg == "--csv" ? o.csvFile : o.s1pFile) = argv[++i];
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
    // One file would replace the other.
    if (o.error.empty() && !o.csvFile.empty() && o.csvFile == o.s1pFile)
        o.error = name + ": --csv and --s1p both name '" + o.csvFile + "'";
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

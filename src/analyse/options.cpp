/*
 * Turns the words of the command line into an AnalyseOptions and answers the runs that end without
 * an analysis. parseAnalyseOptions walks the words once: bare words become the design file,
 * options go through takeOption, which stores a good value or hands the reader a fault. Rules that
 * join several options are checked after that walk, because options may come in any order. These
 * later checks run while o.error is still empty, so the first fault found is the one reported, and
 * their order matters. answerAnalyseOptions then turns the result into an exit status, or into
 * std::nullopt when the analysis should go ahead.
 */
#include "analyse/options.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iostream>
#include <string_view>
#include <utility>
#include <vector>

#include "analyse/command_line.h"
#include "engine/figures/bands.h"
#include "engine/searches/optimise.h"
#include "format/file_write.h"
#include "format/paramfile.h"
#include "model/units.h"

namespace torva {

namespace {

// Prefix of the fault lines built here and the name handed to the option reader. It is a plain
// char pointer, so functions that build messages first copy it into a std::string; a pointer and a
// literal cannot be joined with +. The usage text spells the name out by itself and does not
// follow a change here.
constexpr const char* kName = "torva-analyse";

// One long literal made of adjacent strings, so nothing in it is worked out from the code: limits
// such as 4 to 65 elements are typed by hand. A new option or a changed limit has to be written
// here as well as in analyseKnownOptions and takeOption.
void printUsage() {
    std::cout << "Usage: torva-analyse [--csv FILE] [--s1p FILE] [--nec FILE] [--png FILE] [--tune\n"
                 "                     [--table FILE]] [--jobs N] [--zin OHMS] [--ground G --height H\n"
                 "                     [--vertical]] [--bands B] [--pattern MHZ] DESIGN.LPD | DESIGN.LPA\n"
                 "       torva-analyse --ground G --height-scan FROM-TO [--vertical] [--bands B]\n"
                 "                     [--csv FILE] [--png FILE] [--jobs N] [--zin OHMS]\n"
                 "                     DESIGN.LPD | DESIGN.LPA\n"
                 "       torva-analyse --optimise [--boom LENGTH] [--elements N] [--swr X]\n"
                 "                     [--fb DB] [--out FILE.LPD] [--table FILE] [--csv FILE]\n"
                 "                     [--s1p FILE] [--nec FILE] [--png FILE] [--jobs N] [--zin OHMS]\n"
                 "                     [--bands B] DESIGN.LPD | DESIGN.LPA\n"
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
                 "                feeder and print the feeders tried (on standard output\n"
                 "                when the CSV goes to a file, standard error otherwise)\n"
                 "  --jobs N      run N engines at once (default: one per online processor)\n"
                 "  --zin OHMS    find the feeder for this input impedance, as the\n"
                 "                calculation does when asked, instead of the file's feeder\n"
                 "  --optimise    optimise the array in the engine first (TAU, SIGMA, element\n"
                 "                count and feeder for the highest lowest gain within the\n"
                 "                limits below), analyse the chosen design and print the\n"
                 "                designs compared (where --tune prints its feeders)\n"
                 "  --boom LENGTH the longest boom, with its unit: 22.8m, 74.7ft or 896.5in\n"
                 "                (default: the design's boom)\n"
                 "  --elements N  the most elements, 4 to 65 (default 40)\n"
                 "  --swr X       the worst SWR allowed on 50-ohm coax through the best\n"
                 "                balun (default 1.5)\n"
                 "  --fb DB       the lowest front-to-back ratio allowed (default 15 dB)\n"
                 "  --out FILE    write the chosen design as a parameter file (.LPD full,\n"
                 "                .LPA short; - writes the full one to standard output)\n"
                 "  --table FILE  with --tune or --optimise: write the feeders tried or the\n"
                 "                designs compared as a CSV table to FILE\n"
                 "  --pattern MHZ write the radiation pattern's cuts at MHZ as a CSV table\n"
                 "                instead of the band's (no band sweep unless --tune,\n"
                 "                --optimise or --png needs one)\n"
                 "  --png FILE    also write the band picture as the window draws it (PNG)\n"
                 "  --ground G    analyse over ground: perfect, a preset (very-good, good,\n"
                 "                average, poor, very-poor, sea, fresh) or EPSR,SIGMA (S/m)\n"
                 "  --height H    the boom's height over the ground with its unit: 15m, 50ft\n"
                 "                or 600in\n"
                 "  --vertical    the elements vertical over the ground (horizontal otherwise)\n"
                 "  --height-scan FROM-TO\n"
                 "                scan the boom's height over the ground from FROM to TO, with\n"
                 "                their unit (5m-40m, 16-130ft): a CSV table of the lowest gain\n"
                 "                at the take-off angle over the bands and each band's take-off\n"
                 "                angle against the height, the best height marked, in place\n"
                 "                of the band's table (--png draws the scan; --height only\n"
                 "                with --tune or --optimise, which measure there first)\n"
                 "  --bands B     the bands that matter: amateur (the amateur bands within the\n"
                 "                design's band) or ranges in MHz, 14-14.35,21-21.45; the\n"
                 "                figures and --tune measure over them only, --optimise\n"
                 "                over them with each band's top raised by 1 %\n"
                 "  -h, --help    show this help and exit\n"
                 "  -V, --version show the version and exit\n"
                 "  --            end of the options: a design file named after it may\n"
                 "                begin with '-'\n"
                 "\n"
                 "An option's value may follow it (--csv R.CSV) or be joined to it with '='\n"
                 "(--csv=R.CSV); a file named - is standard output. Lengths take m, ft or in\n"
                 "in any letter case and are shown again in the unit given.\n"
                 "\n"
                 "Exit status: 0 done, 1 the file, the calculation or the engine failed (one\n"
                 "line on standard error), 2 a usage fault. See torva-analyse(1).\n";
}

// A number written whole, nothing before or after it.
template <class Number>
std::optional<Number> wholeText(std::string_view text) {
    Number value{};
    // std::from_chars ignores the locale, so the decimal mark is a point everywhere, and it skips
    // no leading blanks and takes no leading '+'. It does read "inf" and "nan" for floating types,
    // which is why the callers that want a real quantity test std::isfinite themselves.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Two ways to fail: no number at the start or one out of the type's range sets error, while
    // left-over text leaves end short of the last character. "14.2x" reads as 14.2 with end on the
    // 'x' and is refused; an empty text is refused through error.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A whole number of engines from 1 up, written in digits only.
std::optional<unsigned> engineCount(std::string_view text) {
    const auto value = wholeText<unsigned>(text);
    // Zero is the one readable value to turn away: for an unsigned type std::from_chars takes no
    // minus sign, so "-1" has already failed in wholeText, as has "2.5" with its left-over ".5".
    if (!value || *value == 0) return std::nullopt;
    return value;
}

// A positive finite impedance in ohms.
std::optional<float> impedance(std::string_view text) {
    const auto value = wholeText<float>(text);
    // Infinity passes a plain test for being above zero, so finiteness is asked separately. "0"
    // and "-50" are refused by the last test.
    if (!value || !std::isfinite(*value) || !(*value > 0)) return std::nullopt;
    return value;
}

// ---- Where the band is analysed ----

// A whole text read as one finite number.
std::optional<float> finiteNumber(std::string_view text) {
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Zero and negative numbers pass here; takeGround tests the sign itself so that it can give a
    // negative constant a message of its own.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// --ground: "perfect", a preset's name (blanks as '-'), or EPSR,SIGMA; the
// usage fault's line otherwise.
std::string takeGround(std::string_view text, Ground& ground) {
    // Fills in the kind of ground and its constants field by field and leaves height_in,
    // heightUnit and vertical alone. Those belong to --height and --vertical, which may have come
    // earlier on the command line; assigning a whole Ground would wipe them out.
    const std::string value(text);
    if (value == "perfect") {
        ground.kind = GroundKind::Perfect;
        return "";
    }
    std::string name = value;
    // Turns "very-good" into "very good" for the lookup. The swap is made in a copy, because the
    // minus sign still counts further down: "-5,0.01" must reach the sign test as -5 and not as "
    // 5".
    std::replace(name.begin(), name.end(), '-', ' ');
    if (const auto preset = groundPresetNamed(name)) {
        // The 0 and the false are fillers: the four fields copied below are all that is used of
        // this temporary.
        const Ground chosen = presetGround(*preset, 0, false);
        ground.kind = chosen.kind;
        ground.preset = chosen.preset;
        ground.epsr = chosen.epsr;
        ground.sigma = chosen.sigma;
        return "";
    }
    const size_t comma = value.find(',');
    // Without a comma both numbers stay empty and the text is refused as a whole. "13,0.005" gives
    // 13 and 0.005; a second comma, as in "13,0.005,1", leaves "0.005,1" for the second number,
    // which does not read as a whole number text and fails.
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

// An output that reaches the design file, another output, or the standard
// output the CSV table goes to, under a name of its own (a symbolic link,
// the folder written another way, /dev/stdout): it would replace the design
// or the other file, or mix with it. The usage fault's line, or "".
std::string outputClash(const AnalyseOptions& o) {
    // Compares places as well as names, since two different names can lead to one file. The first
    // clash found is returned, in the order of the table below.
    const std::string name = kName;
    // Holds a reference to the name inside the options, not a copy, so an entry is valid while
    // those options live; here that is the length of the call.
    struct Output {
        const char* option;
        const std::string& file;
    };
    // The CSV output must stay first: the loop below recognises it by index 0 when it lets it go
    // to standard output.
    const Output outputs[] = {{"--csv", o.csvFile}, {"--s1p", o.s1pFile},     {"--nec", o.necFile},
                              {"--out", o.outFile}, {"--table", o.tableFile}, {"--png", o.pngFile}};
    // A name that stands for standard output is looked up through the open descriptor, so that it
    // can be matched with a file to which the shell has redirected the output.
    const auto placeOf = [](const std::string& file) {
        return isStandardOutput(file) ? outputPlace(STDOUT_FILENO) : outputPlace(file);
    };
    const auto design = outputPlace(o.designFile);
    const bool csvToStandardOutput = o.csvFile.empty() || isStandardOutput(o.csvFile);
    // Left empty when the table goes to a file. Another output may then use standard output, and
    // no place can equal this one, as the test below asks for a place that is present.
    const auto standardOutput = csvToStandardOutput ? outputPlace(STDOUT_FILENO) : std::nullopt;
    for (size_t i = 0; i < std::size(outputs); ++i) {
        const Output& a = outputs[i];
        // An unset output cannot clash. The CSV table on standard output is the normal case and is
        // passed over too; other outputs sent there are still caught in their own turn by the
        // csvToStandardOutput test.
        if (a.file.empty() || (i == 0 && isStandardOutput(a.file))) continue;
        if (a.file == o.designFile) return name + ": " + a.option + " names the design file '" + a.file + "'";
        const auto place = placeOf(a.file);
        // The place has to be present before it is compared, here and below: two empty optionals
        // compare equal, so without that test two places that could not be found would be reported
        // as one file.
        if ((csvToStandardOutput && isStandardOutput(a.file)) || (place && place == standardOutput))
            return name + ": " + a.option + " '" + a.file +
                   "' is the standard output the CSV table goes to: name the table's file with --csv";
        if (place && place == design)
            return name + ": " + a.option + " '" + a.file + "' names the design file '" + o.designFile + "'";
        // Starting at i + 1 looks at a pair once and never at an output against itself.
        for (size_t j = i + 1; j < std::size(outputs); ++j) {
            const Output& b = outputs[j];
            // Tested by name so that two outputs to standard output clash even if no place can be
            // found for it.
            const bool bothStandardOutput = isStandardOutput(a.file) && isStandardOutput(b.file);
            if (!b.file.empty() && (bothStandardOutput || (place && place == placeOf(b.file))))
                return name + ": " + a.option + " '" + a.file + "' and " + b.option + " '" + b.file +
                       "' name the same file";
        }
    }
    return "";
}

// --height-scan FROM-TO: two heights with their units ("5m-40m"), or with
// one unit after the second that both take ("5-40m").
void takeHeightScan(const std::string& value, AnalyseOptions& o, OptionReader& reader) {
    const std::string quoted = "--height-scan '" + value + "'";
    // The dash between the heights: not a sign in front, nor one of an
    // exponent.
    size_t dash = std::string::npos;
    // Starts at 1 to pass over a sign in front, and stops at the first dash that fits. "5m-40m"
    // splits at index 2; in "1e-3m-40m" the dash after the 'e' is skipped and the split falls at
    // index 5.
    for (size_t i = 1; i < value.size() && dash == std::string::npos; ++i)
        if (value[i] == '-' && value[i - 1] != 'e' && value[i - 1] != 'E') dash = i;
    if (dash == std::string::npos) {
        reader.refuse(quoted + " is not two heights FROM-TO with their unit (5m-40m)");
        return;
    }
    std::string from = value.substr(0, dash);
    const std::string to = value.substr(dash + 1);
    // A bare first number takes the second's unit; without one, neither
    // has a unit.
    const size_t unitAt = to.find_last_of("0123456789.") + 1;
    // True for "5-40", where the second height ends in a digit. An empty second height, as in
    // "5m-", is not caught here: the blank put in its place is no digit, and the text goes on to
    // readLength. The cast is needed because std::isdigit is undefined for negative char values.
    if (unitAt >= to.size() && std::isdigit(static_cast<unsigned char>(to.empty() ? ' ' : to.back()))) {
        reader.refuse(quoted + " needs the heights' unit: " + value + "m, " + value + "ft or " + value + "in");
        return;
    }
    // For "5-40m" the first height "5" becomes "5m". A first height that ends in a letter keeps
    // its own unit, so "16ft-10m" may mix the two.
    if (!from.empty() && (std::isdigit(static_cast<unsigned char>(from.back())) || from.back() == '.') &&
        unitAt < to.size())
        from += to.substr(unitAt);
    const LengthReading low = readLength("--height-scan", from, "height", false);
    const LengthReading high = readLength("--height-scan", to, "height", false);
    if (!low.length || !high.length) {
        reader.refuse(!low.length ? low.fault : high.fault);
        return;
    }
    // Compared in inches, so mixed units are ordered rightly: "16ft-10m" is 192 against about
    // 393.7 and passes. Equal heights are refused, as they span no range.
    if (!(low.length->inches < high.length->inches)) {
        reader.refuse(quoted + ": the lowest height must be below the highest");
        return;
    }
    o.heightScan = HeightRange{low.length->inches, high.length->inches};
    // With mixed units the second height's unit is the one kept: metres for "16ft-10m".
    o.heightScanUnit = high.length->unit;
}

// The options torva-analyse takes, with what the fault of a missing value
// says of it.
std::vector<KnownOption> analyseKnownOptions() {
    return {
        {"--csv", "a file name"},
        {"--s1p", "a file name"},
        {"--nec", "a file name"},
        {"--out", "a file name"},
        {"--table", "a file name"},
        {"--png", "a file name"},
        {"--pattern", "a frequency in MHz"},
        {"--jobs", "a number of engines"},
        {"--zin", "an impedance in ohms"},
        {"--boom", "a length with its unit"},
        {"--elements", "a number of elements"},
        {"--swr", "an SWR"},
        {"--fb", "a front-to-back ratio in dB"},
        {"--ground", "a ground"},
        {"--height", "a height"},
        {"--bands", "the bands that matter"},
        {"--height-scan", "heights FROM-TO"},
        {"--tune", ""},
        {"--optimise", ""},
        {"--vertical", ""},
    };
}

// One option's value taken into the options, or the reader told why not.
void takeOption(const CommandWord& w, AnalyseOptions& o, OptionReader& reader) {
    const std::string& arg = w.option;
    const std::string& value = w.value;
    const std::string quoted = arg + " '" + value + "'";
    if (arg == "--ground") {
        if (std::string fault = takeGround(value, o.ground); !fault.empty()) reader.refuse(fault);
    } else if (arg == "--height") {
        const LengthReading height = readLength(arg, value, "height", false);
        if (!height.length) {
            reader.refuse(height.fault);
            return;
        }
        o.ground.height_in = height.length->inches;
        o.ground.heightUnit = height.length->unit;
        // Recorded apart from the height itself, so that the later checks can tell a height that
        // was typed from the field's initial value.
        o.heightGiven = true;
    } else if (arg == "--height-scan") {
        takeHeightScan(value, o, reader);
    } else if (arg == "--bands") {
        // Checked here as a text; within the design's band once it is read.
        Design anyBand;
        anyBand.F1 = 1e-3f;
        anyBand.FH = 1e6f;
        BandsThatMatter checked;
        // The bands parsed into checked are thrown away; what is kept is the text. "amateur" skips
        // the parsing, as which of those bands count depends on the design's own band, not known
        // at this point.
        const std::string fault = value == "amateur" ? "" : typedBands(anyBand, value, checked);
        if (fault.empty())
            o.bands = value;
        else
            reader.refuse(quoted + ": " + fault.substr(0, fault.size() - 1));
    } else if (arg == "--vertical") {
        o.ground.vertical = true;
    } else if (arg == "--tune") {
        o.tune = true;
    } else if (arg == "--optimise") {
        // The nested choice yields a reference to one of the strings, and the value is assigned
        // through it. The table file is what remains when no other name matches, so an option
        // added to this condition without an arm of its own would overwrite tableFile.
        o.optimise = true;
    } else if (arg == "--csv" || arg == "--s1p" || arg == "--nec" || arg == "--table" || arg == "--png") {
        (arg == "--csv"   ? o.csvFile
         : arg == "--s1p" ? o.s1pFile
         : arg == "--nec" ? o.necFile
         : arg == "--png" ? o.pngFile
                          : o.tableFile) = value;
    } else if (arg == "--pattern") {
        const auto mhz = wholeText<double>(value);
        if (mhz && std::isfinite(*mhz) && *mhz > 0)
            o.patternMHz = mhz;
        else
            reader.refuse(quoted + " is not a frequency above 0 MHz");
    } else if (arg == "--jobs") {
        if (const auto jobs = engineCount(value))
            o.jobs = *jobs;
        else
            reader.refuse(quoted + " is not a whole number of engines from 1 up");
    } else if (arg == "--zin") {
        if (const auto ohms = impedance(value))
            o.zin = *ohms;
        else
            reader.refuse(quoted + " is not an impedance above 0 ohms");
    } else if (arg == "--boom") {
        const LengthReading boom = readLength(arg, value, "length", false);
        if (!boom.length) {
            reader.refuse(boom.fault);
            return;
        }
        o.boom_in = boom.length->inches;
        o.boomUnit = boom.length->unit;
    } else if (arg == "--elements") {
        const auto n = wholeText<int>(value);
        // The limits come from the constants but the message below spells them as 4 and 65, so
        // both have to change together. The two ends are themselves allowed.
        if (n && *n >= kFewestElementsAccepted && *n <= kMostElementsAccepted)
            o.mostElements = n;
        else
            reader.refuse(quoted + " is not a whole number of elements from 4 to 65");
    } else if (arg == "--swr") {
        const auto swr = wholeText<double>(value);
        // 1 is a perfect match and the lowest value a standing wave ratio can have, so it is
        // accepted as a limit.
        if (swr && std::isfinite(*swr) && *swr >= 1)
            o.worstSwr = swr;
        else
            reader.refuse(quoted + " is not an SWR of 1 or more");
    } else if (arg == "--fb") {
        const auto fb = wholeText<double>(value);
        // Zero and negative decibels are allowed: a negative ratio means more gain to the back
        // than to the front. Infinity and NaN are not.
        if (fb && std::isfinite(*fb))
            o.lowestFrontToBack = fb;
        else
            reader.refuse(quoted + " is not a front-to-back ratio in dB");
    } else if (arg == "--out") {
        // Standard output takes the full file.
        if (isStandardOutput(value) || parameterFileKind(value) != ParameterFileKind::None)
            o.outFile = value;
        else
            reader.refuse(quoted + " is not a parameter file (NAME.LPD or NAME.LPA)");
    }
}

}  // namespace

// Does not print or exit: a fault comes back as a finished line in error, which
// answerAnalyseOptions writes out. The checks after the loop lean on one another, some on values
// that an earlier one has ruled out or filled in, so a new check has to be placed with care.
AnalyseOptions parseAnalyseOptions(int argc, char** argv) {
    AnalyseOptions o;
    const std::string name = kName;
    OptionReader reader(kName, analyseKnownOptions(), argc, argv);
    std::string optimiseOnly;  // the first option given that only the optimisation takes
    for (CommandWord w; reader.next(w);) {
        // The reader hands over a bare word with an empty option name. A word that is refused for
        // its ending is not stored, so it does not count as the first design file.
        if (w.option.empty()) {
            if (!o.designFile.empty())
                reader.refuse("a second design file '" + w.value + "': only one can be analysed");
            else if (parameterFileKind(w.value) == ParameterFileKind::None)
                reader.refuse("'" + w.value + "' is not a design file (NAME.LPD or NAME.LPA)");
            else
                o.designFile = w.value;
            continue;
        }
        const bool onlyOptimised =
            w.option == "--boom" || w.option == "--elements" || w.option == "--swr" || w.option == "--fb" || w.option == "--out";
        // Remembered and judged after the loop, because --optimise may still follow: "--swr 2
        // --optimise" is as good as the other way round. Keeping the first name lets the fault say
        // which option was out of place.
        if (onlyOptimised && optimiseOnly.empty()) optimiseOnly = w.option;
        takeOption(w, o, reader);
    }
    o.help = reader.help();
    o.version = reader.version();
    o.error = reader.fault();
    // Asking for help or the version needs no design file, so those runs are let through without
    // one.
    if (o.error.empty() && !o.help && !o.version && o.designFile.empty())
        o.error = name + ": no design file named (see " + name + " --help)";
    // A scan of the height needs a ground to hang over, and no height of
    // its own but where the tuning or the optimisation measure first.
    if (o.error.empty() && o.heightScan && !o.ground.overGround())
        o.error = name + ": --height-scan needs --ground";
    // Together with the next check this settles when --height may go with a scan: not for a scan
    // alone, and always when --tune or --optimise has to measure at one height first.
    if (o.error.empty() && o.heightScan && o.heightGiven && !o.tune && !o.optimise)
        o.error = name + ": --height-scan scans the height: leave out --height (it goes with --tune or --optimise, "
                         "which measure there first)";
    if (o.error.empty() && o.heightScan && !o.heightGiven && (o.tune || o.optimise))
        o.error = name + ": " + (o.tune ? "--tune" : "--optimise") +
                  " with --height-scan needs --height, the height it measures at";
    // Fills in the scan's lowest height, so "5m-40m" sets about 196.85 inches, shown in metres.
    // This has to come before the check that --ground has a height, which would otherwise refuse a
    // scan given without --height.
    if (o.error.empty() && o.heightScan && !o.heightGiven) {
        o.ground.height_in = float(o.heightScan->from_in);
        o.ground.heightUnit = o.heightScanUnit;
        // True whenever this line is reached, because a scan with --tune or --optimise and no
        // height has just been given a fault.
        o.heightGiven = !o.tune && !o.optimise;
    }
    // The message names one option even if several are in the way: --pattern first, then --s1p,
    // then --nec.
    if (o.error.empty() && o.heightScan && (o.patternMHz || !o.s1pFile.empty() || !o.necFile.empty()))
        o.error = name + ": --height-scan writes the scan in place of the band's table: leave out " +
                  (o.patternMHz ? "--pattern" : o.s1pFile.empty() ? "--nec" : "--s1p");
    // Over ground the height is needed; without a ground neither it nor
    // the elements' direction means anything.
    if (o.error.empty() && o.ground.overGround() && !o.heightGiven)
        o.error = name + ": --ground needs the boom's height (--height 15m or 50ft)";
    if (o.error.empty() && !o.ground.overGround() && (o.heightGiven || o.ground.vertical))
        o.error = name + ": --height and --vertical need --ground";
    // One file would replace the other.
    if (o.error.empty() && !o.csvFile.empty() && o.csvFile == o.s1pFile)
        o.error = name + ": --csv and --s1p both name '" + o.csvFile + "'";
    // The address, not the text, tells which option the other name came from. An unset name cannot
    // match, since necFile is known not to be empty.
    for (const std::string* other : {&o.csvFile, &o.s1pFile})
        if (o.error.empty() && !o.necFile.empty() && o.necFile == *other)
            o.error = name + ": --nec and " + (other == &o.csvFile ? "--csv" : "--s1p") + " both name '" + o.necFile + "'";
    // These comparisons of the names as typed need no look at the file system, and they come
    // before outputClash so that a plain repetition gets the simpler message.
    for (const std::string* other : {&o.csvFile, &o.s1pFile, &o.necFile})
        if (o.error.empty() && !o.outFile.empty() && o.outFile == *other)
            o.error = name + ": --out and " +
                      (other == &o.csvFile ? "--csv" : other == &o.s1pFile ? "--s1p" : "--nec") + " both name '" +
                      o.outFile + "'";
    // Skipped without a design file, as in a run for help, because the outputs are compared with
    // that file too.
    if (o.error.empty() && !o.designFile.empty()) o.error = outputClash(o);
    if (o.error.empty() && o.patternMHz && (!o.s1pFile.empty() || !o.necFile.empty()))
        o.error = name + ": --pattern writes the pattern in place of the band's table: leave out " +
                  (o.s1pFile.empty() ? "--nec" : "--s1p");
    // Help and version runs are excused from this check and the next, as they write no table and
    // optimise nothing.
    if (o.error.empty() && !o.tableFile.empty() && !o.optimise && !o.tune && !o.help && !o.version)
        o.error = name + ": --table goes only with --tune or --optimise";
    if (o.error.empty() && !o.optimise && !optimiseOnly.empty() && !o.help && !o.version)
        o.error = name + ": " + optimiseOnly + " goes only with --optimise";
    if (o.error.empty() && o.optimise && o.tune)
        o.error = name + ": --optimise and --tune do not go together: the optimisation chooses the feeder itself";
    return o;
}

// Returns the exit status for a run that ends here, or std::nullopt when the caller should carry
// on; the options then have no error and, by the parser's check, name a design file.
std::optional<int> answerAnalyseOptions(const AnalyseOptions& o) {
    // Faults come first, so a command line with both a fault and --help ends with status 2. The
    // line goes to standard error, which keeps it out of a CSV table piped from standard output.
    if (!o.error.empty()) {
        std::cerr << o.error << '\n';
        return 2;
    }
    if (o.help) {
        printUsage();
        return 0;
    }
    if (o.version) {
        std::cout << versionLine(kName);
        return 0;
    }
    return std::nullopt;
}

}  // namespace torva

// torva-design: a design from parameters, without screens. The values are
// taken as parameter entry takes the same typed answers (the band, the rear
// diameter, TAU and SIGMA or an element count with its boom and perhaps a
// known first spacing), the array is calculated with the feeder found for a
// wanted input impedance or the one given, and the result is the parameter
// file the save menu writes for it and the cut list of the elements.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "analyse/command_line.h"
#include "format/file_write.h"
#include "format/paramfile.h"
#include "format/text.h"
#include "model/array.h"
#include "model/calculation.h"
#include "model/design.h"
#include "model/entry.h"
#include "model/feeder.h"
#include "model/units.h"

namespace torva {
namespace {

constexpr const char* kName = "torva-design";

// The limits named in this text are only words; the tests are in takeOption() and the enter
// functions, so a limit that changes has to change in both places.
constexpr const char* kUsage =
    "Usage: torva-design --band F1-FH --rear D --tau T --sigma S\n"
    "                    (--zin OHMS | --feeder OHMS) [--tube D [--square]]\n"
    "                    [--metric] [--out FILE.LPD | FILE.LPA] [--csv FILE]\n"
    "       torva-design --band F1-FH --rear D --elements N --boom LENGTH\n"
    "                    [--first-spacing LENGTH] (--zin OHMS | --feeder OHMS)\n"
    "                    [--tube D [--square]] [--metric] [--out FILE] [--csv FILE]\n"
    "Design a log-periodic dipole array from its parameters as parameter entry and\n"
    "the calculation do, write its parameter file and print the cut list of its\n"
    "elements as CSV on standard output.\n"
    "\n"
    "  --band F1-FH        the lowest and highest frequency, MHz (14-30)\n"
    "  --rear D            the rear element's diameter with its unit: 25mm, 1in\n"
    "  --tau T             the design ratio TAU, .76 to .98\n"
    "  --sigma S           the relative spacing SIGMA, .01 to .20\n"
    "  --elements N        the number of elements, 4 to 65, instead of TAU and SIGMA\n"
    "  --boom LENGTH       the boom's length with its unit: 9.5m, 31ft, 374in\n"
    "  --first-spacing LENGTH\n"
    "                      a known design's first spacing D(1): the band is moved\n"
    "                      until the series gives it\n"
    "  --zin OHMS          find the feeder for this input impedance\n"
    "  --feeder OHMS       use this feeder impedance, 73 to 600 ohms\n"
    "  --tube D            size the two-tube feedline for this tube's diameter\n"
    "  --square            the feedline tubes are square, D their side\n"
    "  --metric            the cut list in metres and millimetres (inches otherwise)\n"
    "  --out FILE          write the parameter file (.LPD full, .LPA short; - writes\n"
    "                      the full one to standard output)\n"
    "  --csv FILE          write the cut list to FILE instead of standard output\n"
    "  -h, --help          show this help and exit\n"
    "  -V, --version       show the version and exit\n"
    "\n"
    "An option's value may follow it (--tau 0.9) or be joined to it with '='\n"
    "(--tau=0.9). Lengths take m, mm, ft or in in any letter case.\n"
    "\n"
    "Exit status: 0 done, 1 the calculation refused the design or a file could\n"
    "not be written, 2 a usage fault or a value parameter entry refuses (one line\n"
    "on standard error). See torva-design(1).\n";

// What the command line asks for.
struct DesignOptions {
    // An optional stays empty until its option has been read, which lets parseDesignOptions() tell
    // a missing option from any value. The strings beside them keep the words as typed, for
    // refusals that come only after parsing.
    std::optional<float> F1, FH;  // MHz
    std::string band;             // --band as written
    std::optional<Length> rear;
    std::string rearText;
    // N is read as a float like the other two, so a fraction such as 12.5 gets through parsing and
    // is refused only in enterByCount().
    std::optional<float> TAU, SIGMA, N;
    std::string tauText, sigmaText, elementsText;
    std::optional<Length> boom, firstSpacing, tube;
    std::string boomText, firstSpacingText;
    std::optional<float> zin, feeder;
    bool square = false;
    bool metric = false;
    std::string outFile;  // empty: none; "-": standard output
    std::string csvFile;  // the cut list; empty or "-": standard output
    bool help = false;
    bool version = false;
};

// Each name here needs its branch in takeOption(): a name added only to this table would be
// accepted by the reader and then silently have no effect.
std::vector<KnownOption> designKnownOptions() {
    return {
        {"--band", "a band F1-FH in MHz"},
        {"--rear", "a diameter with its unit"},
        {"--tau", "a TAU"},
        {"--sigma", "a SIGMA"},
        {"--elements", "a number of elements"},
        {"--boom", "a length with its unit"},
        {"--first-spacing", "a length with its unit"},
        {"--zin", "an impedance in ohms"},
        {"--feeder", "an impedance in ohms"},
        {"--tube", "a diameter with its unit"},
        {"--out", "a file name"},
        {"--csv", "a file name"},
        {"--square", ""},
        {"--metric", ""},
    };
}

// F1-FH: two numbers joined by a minus sign (an exponent's minus stays
// with its number).
bool readBand(const std::string& text, DesignOptions& o) {
    // The search starts at 1, so a leading minus stays with the first number. In "1e-3-30" the
    // minus at index 2 follows the 'e' and is passed over, and the one at index 4 splits the text
    // into 1e-3 and 30. Only the first joining minus counts: "14-30-50" leaves "30-50" as the
    // second half, which wholeNumber() refuses.
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] != '-' || text[i - 1] == 'e' || text[i - 1] == 'E') continue;
        const auto F1 = wholeNumber(std::string_view(text).substr(0, i));
        const auto FH = wholeNumber(std::string_view(text).substr(i + 1));
        if (!F1 || !FH) return false;
        // Both frequencies are stored together or not at all, so a test of F1 alone later speaks
        // for FH too.
        o.F1 = F1;
        o.FH = FH;
        return true;
    }
    return false;
}

// One option's value taken, or the reader told why not.
void takeOption(const CommandWord& w, DesignOptions& o, OptionReader& reader) {
    // An option given twice overwrites its earlier value, and the last one counts. A value that
    // cannot be read is reported through the reader, which makes its next() give false and so ends
    // the loop in parseDesignOptions().
    const std::string& arg = w.option;
    const std::string quoted = arg + " '" + w.value + "'";
    const auto length = [&](std::optional<Length>& into, std::string_view noun) {
        // The last argument allows millimetres, here for each length option, the boom included.
        const LengthReading r = readLength(arg, w.value, noun, true);
        if (r.length) into = r.length;
        else reader.refuse(r.fault);
    };
    const auto number = [&](std::optional<float>& into, std::string& text, const std::string& fault) {
        // The text is kept before the number is read, because the enter functions quote it when a
        // readable number is out of its range.
        text = w.value;
        if (const auto v = wholeNumber(w.value)) into = v;
        else reader.refuse(quoted + fault);
    };
    // The limits of --zin and --feeder are tested completely in this function, so nothing later
    // needs to quote their texts.
    std::string ignored;
    if (arg == "--band") {
        o.band = w.value;
        if (!readBand(w.value, o)) reader.refuse(quoted + " is not a band F1-FH in MHz (14-30)");
    } else if (arg == "--rear") {
        o.rearText = w.value;
        length(o.rear, "diameter");
    } else if (arg == "--tau") {
        number(o.TAU, o.tauText, " is not a number");
    } else if (arg == "--sigma") {
        number(o.SIGMA, o.sigmaText, " is not a number");
    } else if (arg == "--elements") {
        number(o.N, o.elementsText, " is not a number of elements");
    } else if (arg == "--boom") {
        o.boomText = w.value;
        length(o.boom, "length");
    } else if (arg == "--first-spacing") {
        o.firstSpacingText = w.value;
        length(o.firstSpacing, "length");
    } else if (arg == "--tube") {
        length(o.tube, "diameter");
    } else if (arg == "--zin") {
        number(o.zin, ignored, " is not an impedance above 0 ohms");
        if (o.zin && !(*o.zin > 0)) reader.refuse(quoted + " is not an impedance above 0 ohms");
    } else if (arg == "--feeder") {
        number(o.feeder, ignored, " is not a feeder impedance from 73 to 600 ohms");
        if (o.feeder && !(*o.feeder >= kLowestKeptFeeder && *o.feeder <= kHighestFeeder))
            reader.refuse(quoted + " is not a feeder impedance from 73 to 600 ohms");
    } else if (arg == "--square") {
        o.square = true;
    } else if (arg == "--metric") {
        o.metric = true;
    } else if (arg == "--out") {
        // The name is judged here because run() later picks the full or the short form from it.
        // "-" is let through by a test of its own.
        if (isStandardOutput(w.value) || parameterFileKind(w.value) != ParameterFileKind::None)
            o.outFile = w.value;
        else
            reader.refuse(quoted + " is not a parameter file (NAME.LPD or NAME.LPA)");
    } else if (arg == "--csv") {
        o.csvFile = w.value;
    }
}

// The options read; the usage fault's line (with the command's name) or "".
std::string parseDesignOptions(int argc, char** argv, DesignOptions& o) {
    OptionReader reader(kName, designKnownOptions(), argc, argv);
    // A refusal inside the body also ends the loop, since next() gives false once a fault is kept.
    // The words after the first fault are therefore not looked at.
    for (CommandWord w; reader.next(w);) {
        if (w.option.empty()) reader.refuse("unexpected argument '" + w.value + "' (see torva-design --help)");
        else takeOption(w, o, reader);
    }
    o.help = reader.help();
    o.version = reader.version();
    // This has to come before the tests for missing options, or --help alone would be refused for
    // having no band. When a fault was found as well, its line is returned and main() prints that
    // instead of the help.
    if (reader.failed() || o.help || o.version) return reader.fault();
    const std::string name = std::string(kName) + ": ";
    // One option of a way is enough to mark it as chosen. That lets a lone --tau reach the line
    // saying that it needs --sigma, and lets --tau with --boom be refused as a mix of the two
    // ways.
    const bool bySigma = o.TAU || o.SIGMA;
    const bool byCount = o.N || o.boom || o.firstSpacing;
    if (!o.F1) return name + "no band given: --band F1-FH in MHz is needed";
    if (!o.rear) return name + "no rear element diameter given: --rear D with its unit is needed";
    if (bySigma && byCount)
        return name + "--tau and --sigma, or --elements and --boom: the two ways to a design do not go together";
    if (!bySigma && !byCount)
        return name + "no way to the design given: --tau and --sigma, or --elements and --boom";
    if (bySigma && !(o.TAU && o.SIGMA)) return name + (o.TAU ? "--tau needs --sigma" : "--sigma needs --tau");
    // With --elements present only the boom can be missing. Without it, --boom, --first-spacing or
    // both were given, and one line serves all three cases.
    if (byCount && !(o.N && o.boom)) return name + (o.N ? "--elements needs --boom" : "--boom and --first-spacing need --elements");
    if (o.zin && o.feeder) return name + "--zin and --feeder do not go together: give one";
    if (!o.zin && !o.feeder) return name + "no feeder: --zin OHMS (the wanted input impedance) or --feeder OHMS";
    if (o.square && !o.tube) return name + "--square needs --tube";
    // Where the outputs go.
    const bool cutListToStandardOutput = o.csvFile.empty() || isStandardOutput(o.csvFile);
    // The names are compared as written, which also catches "-" given to both. The next test is
    // then left with the case of --out "-" and no --csv.
    if (!o.outFile.empty() && o.outFile == o.csvFile) return name + "--out and --csv both name '" + o.outFile + "'";
    if (isStandardOutput(o.outFile) && cutListToStandardOutput)
        return name + "--out '-' is the standard output the cut list goes to: name the cut list's file with --csv";
    if (!o.outFile.empty() && !isStandardOutput(o.outFile) && !cutListToStandardOutput) {
        // Two different spellings can lead to one file, and the second write would replace the
        // first, so the places are compared as well as the names. The place is tested before the
        // comparison, because two empty results would compare equal without proving anything.
        const auto a = outputPlace(o.outFile);
        if (a && a == outputPlace(o.csvFile))
            return name + "--out '" + o.outFile + "' and --csv '" + o.csvFile + "' name the same file";
    }
    if (!o.outFile.empty() && !isStandardOutput(o.outFile) && cutListToStandardOutput) {
        // The shell may have sent standard output into the very file that --out names, as in
        // "--out a.LPD > a.LPD". The name cannot show this, so the place is compared with that of
        // the open descriptor.
        const auto a = outputPlace(o.outFile);
        if (a && a == outputPlace(STDOUT_FILENO))
            return name + "--out '" + o.outFile +
                   "' is the standard output the cut list goes to: name the cut list's file with --csv";
    }
    return "";
}

// ---- Parameter entry, as the entry screen takes the same typed values ----

// The band as entry takes it: the lowest frequency from 1 MHz, the
// highest above it within 15:1 and below 10,000 MHz (a band narrower than
// 1.2:1 passes with a warning and skips the last two), and FA finite.
std::string enterBand(Design& d, const DesignOptions& o, std::vector<std::string>& warnings) {
    // The limits are tested in a fixed order, and the first one broken gives the line. d already
    // holds the band by then, but a refusal ends the run, so the values are not used further.
    const std::string band = "--band '" + o.band + "': ";
    d.F1 = *o.F1;
    d.FH = *o.FH;
    if (!(d.F1 >= 1.0f)) return band + "Enter Frequency greater than 1 MHz.";
    // wholeNumber() tests for a finite value before it rounds to single, so 1e39 gets through it
    // and is infinite here.
    if (!(d.F1 < std::numeric_limits<float>::max())) return band + "Frequency is too large.";
    if (d.FH <= d.F1) return band + "Highest Frequency must be greater than lowest!!";
    const double ratio = double(d.FH) / double(d.F1);
    // The limit is the single nearest to 1.2, widened to double, which is about 1.20000005. A band
    // of 10-12 gives a ratio of 1.2 in double, just below it, and so counts as narrow; 14-30 gives
    // about 2.14 and does not.
    if (ratio < double(1.2f)) {
        warnings.push_back("Narrowband designs will have less gain and higher VSWR than shown!");
    } else {
        if (ratio > double(15.0f)) return band + "Frequency Ratio exceeds 15:1";
        if (d.FH > 10000.0f) return band + "Enter Frequency < 10,000 MHz.";
    }
    // Only a narrow band can bring a huge frequency this far, since the 10,000 MHz limit stops the
    // others. Its FA could overflow a single, and the element counts are worked out from FA.
    if (!std::isfinite(designUpperFrequency(d.FH))) return band + "This band is too high for any TAU.";
    return "";
}

// The rear element as entry takes it: not thinner than 0.25 mm typed in
// millimetres, 0.01 inch otherwise, and not above 8 inches.
std::string enterRearDiameter(Design& d, const DesignOptions& o) {
    const Length& rear = *o.rear;
    const std::string quoted = "--rear '" + o.rearText + "'";
    // A value in millimetres is compared as typed, because 0.25 mm is only about 0.0098 in and
    // would fail the inch limit. Metres are turned into millimetres and held to the same 0.25;
    // feet and inches are held to 0.01 in.
    const bool tooThin = rear.unit == LengthUnit::Millimetres ? rear.value < 0.25f
                         : rear.unit == LengthUnit::Metres    ? inchesToMillimetres(rear.inches) < 0.25f
                                                              : rear.inches < 0.01f;
    if (tooThin) return quoted + " is too thin for an element: 0.25 mm (0.01 in) at least";
    d.DIAR = rear.inches;
    d.DIA = d.DIAR;
    if (d.DIAR > 8.0f) return quoted + ": Element diameters are too large!";
    return "";
}

// Needs F1 and FA in d already, because the element count is worked out from them. The ranges of
// TAU and SIGMA are tested before that count, so it is never computed for a TAU that entry
// refuses.
std::string enterByTauAndSigma(Design& d, const DesignOptions& o, std::vector<std::string>& warnings) {
    if (!tauAccepted(*o.TAU)) return "--tau '" + o.tauText + "' is outside .76 - .98";
    if (!sigmaAccepted(*o.SIGMA)) return "--sigma '" + o.sigmaText + "' is outside .01 - .20";
    if (elementCountForTau(d.F1, d.FA, *o.TAU) > kMostElementsByTau)
        return "--tau '" + o.tauText + "': Number of elements exceeds 60.  Please choose a lower TAU.";
    enterByTauSigma(d, *o.TAU, *o.SIGMA);
    // BL is in inches, so the warning starts above 1800 in, which is 150 ft. It is read only after
    // enterByTauSigma() has filled in the design.
    if (d.BL / 12.0 > 150.0) warnings.push_back("Boom length is impractical for aluminum tubing construction.");
    return "";
}

// Needs F1 and FA in d, as the other way does. Without a first spacing one call makes the design
// from the count and the boom; with one, the fields are filled step by step so that the spacing
// can be matched.
std::string enterByCount(Design& d, const DesignOptions& o, std::vector<std::string>& warnings) {
    const float N = *o.N;
    if (N < kFewestElements || N > kMostElementsByCount)
        return "--elements '" + o.elementsText + "': The number of elements must be greater than 3 and less than 65.";
    // The range test alone lets a fraction through: 12.5 lies between the limits but is no count
    // of elements.
    if (!elementCountFits(N)) return "--elements '" + o.elementsText + "': The number of elements must be a whole number.";
    const float BL = o.boom->inches;
    const std::string boom = "--boom '" + o.boomText + "': ";
    // readLength() has already refused a length of zero. A quarter of the boom is tested because
    // that is the ceiling for the first spacing below, and for an extremely small boom it can
    // underflow to 0 although BL itself does not.
    if (!(BL / 4.0f > 0.0f)) return boom + "Boom length must be greater than zero.";
    if (std::isinf(BL)) return boom + "Boom length is too large.";
    if (!o.firstSpacing) {
        enterByElementCount(d, N, BL);
    } else {
        // A known design: the band is moved until the series of spacings
        // on this boom begins with the one given.
        const std::string spacing = "--first-spacing '" + o.firstSpacingText + "': ";
        // The order matters: TAU is worked out from N, and the starting D(1) from BL, TAU and N.
        // matchInitialSpacing() gets nothing but d, so S and D(1) are set before it is called.
        d.N = N;
        d.TAU = tauForElementCount(d.F1, d.FA, d.N);
        d.BL = BL;
        d.KNOWN = "Y";
        d.S = o.firstSpacing->inches;
        if (!(d.S > 0.0f)) return spacing + "Initial spacing must be greater than zero.";
        // On a boom of 400 in the first spacing may be 100 in at most; exactly a quarter still
        // passes.
        if (d.S > d.BL / 4.0f) return spacing + "Initial spacing is too large.";
        d.D[1] = firstSpacingForBoom(d.BL, d.TAU, d.N);
        // The match has failed in either case here; the boom's length only chooses which line
        // explains it.
        if (!matchInitialSpacing(d))
            return spacing + (d.BL >= kLongestMatchableBoom_in ? "No spacing may match on a boom this long."
                                                               : "This initial spacing cannot be matched.");
        finishElementCountEntry(d);
    }
    // On this way TAU is a result and not a typed value, so it can be judged only now. A low one
    // brings a warning here, whereas a typed --tau outside its range is refused.
    if (d.TAU < 0.78f) warnings.push_back("TAU is outside of useable range  -  please select more elements.");
    return "";
}

// The design as parameter entry makes it, or the refusal's line.
std::string enterDesign(Design& d, const DesignOptions& o, std::vector<std::string>& warnings) {
    // Each step returns its refusal as a line, and the first line that is not empty ends the
    // entry. Warnings gather in the vector meanwhile and are printed by run(), so they do not
    // appear when the entry is refused.
    d.CALCULATED = 0;
    d.TITLE = "UNTITLED DESIGN ";
    if (o.metric) d.METRIC = "Y";
    if (std::string line = enterBand(d, o, warnings); !line.empty()) return line;
    if (std::string line = enterRearDiameter(d, o); !line.empty()) return line;
    // Both ways to a design take FA, so it is set before either starts. enterBand() has already
    // refused a band for which it would not be finite.
    d.FA = designUpperFrequency(d.FH);
    d.TAUSIGMA = o.TAU ? "Y" : "N";
    // parseDesignOptions() lets TAU through only with SIGMA, and otherwise makes sure of N and the
    // boom. The functions called here rely on that when they dereference these options without a
    // test.
    return o.TAU ? enterByTauAndSigma(d, o, warnings) : enterByCount(d, o, warnings);
}

// The calculation's refusal in one line, or "".
std::string calculationRefusal(const Calculation& c) {
    // The figures in these lines come from the calculation's own copy of the design. The caller
    // takes that copy over only after success, so its own design may lack them at this point.
    const Design& d = c.design;
    // There is no default case, so a compiler that checks switches over enums can warn when a new
    // refusal is added without a line here.
    switch (c.refusal) {
    case CalculationRefusal::None: return "";
    case CalculationRefusal::ElementCount: return cat("element count =", d.N, " is not a whole number from 1 to 65");
    case CalculationRefusal::FrontElementTooThick:
        return cat("Front Element Diameter too large (length/diameter", d.LDF, ", below 10): give a thinner --rear");
    case CalculationRefusal::NoSpacingFactor:
        return cat("Spacing factor MSF =", d.MSF, " is not above 0: no feeder can be found.");
    case CalculationRefusal::FrontDipoleImpedance:
        return cat("Front dipole impedance ZAF =", d.ZAF, " ohms: no feeder can be found.");
    case CalculationRefusal::NoFeeder:
        return "Feeder impedance is too high, please select a lower desired input impedance.";
    }
    return "";
}

// ---- The cut list ----

// A value through its pattern, without the pattern's leading blanks; a
// value too wide for the pattern in its shortest text, so that every cell
// stays a number.
std::string cell(std::string_view pattern, float value) {
    const std::string text = formatPattern(pattern, value);
    if (text.find('%') != std::string::npos) return formatShortest(value);
    // For a text of nothing but blanks find_first_not_of() gives npos, and substr() would throw on
    // it. The smaller of the two positions turns that case into an empty cell.
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

// One row an element: its number from the rear, its length, its distance
// from the rear element and its diameter, then the feedline's tube, its
// spacing and whether the tube is square (empty without a feedline). In
// metres and millimetres with --metric, in inches otherwise; lines end in
// CR LF as the program's files do.
std::string cutList(const Design& d, bool feedline) {
    // The design holds its lengths in inches whichever units are shown. This flag chooses the
    // headings and the conversions together, so that a column's unit and its values agree.
    const bool metric = metricDisplay(d);
    const std::string u = metric ? "m" : "in";
    const std::string small = metric ? "mm" : "in";
    std::string csv = "Element,Length " + u + ",Distance from rear element " + u + ",Diameter " + small +
                      ",Feedline tube " + small + ",Feedline spacing " + small + ",Square feedline tube\r\n";
    const auto length = [&](float inches) {
        return metric ? cell("######.###", inchesToMetres(inches)) : cell("######.###", inches);
    };
    // Diameters and spacings get two decimals in millimetres or four in inches, finer than the
    // three decimals of the lengths in metres or inches.
    const auto thickness = [&](float inches) {
        return metric ? cell("####.##", inchesToMillimetres(inches)) : cell("##.####", inches);
    };
    // These three cells are the same in every row, so they are built once. Without a feedline the
    // three commas still close the four cells before them and leave three empty ones, which keeps
    // each row at the heading's seven columns.
    std::string tube;
    if (feedline)
        tube = "," + thickness(d.FLDIA) + "," + thickness(d.FLSPC) + "," + (d.FLSQR == "Y" ? "1" : "0");
    else
        tube = ",,,";
    const ElementDiameters diameter = elementDiameters(d);
    // The distance sits one index below the other values of its element: element 1, the rear one,
    // takes L[1] but CS[0], and element 2 takes L[2] and CS[1].
    for (int i = 1; i <= int(d.N); ++i)
        csv += cell("##", float(i)) + "," + length(d.L[i]) + "," + length(d.CS[i - 1]) + "," +
               thickness(diameter[size_t(i)]) + tube + "\r\n";
    return csv;
}

// Hands the status back so that a caller can report and return in one statement. The lines passed
// in do not carry the command's name, which is added here.
int failure(int status, const std::string& line) {
    std::cerr << kName << ": " << line << '\n';
    return status;
}

// Works in stages: entry, calculation, feedline size, check of the output files, writing. Values
// refused by entry give status 2, everything that fails later gives 1, and no output is written
// before the first four stages have passed.
int run(const DesignOptions& o) {
    Design d;
    std::vector<std::string> warnings;
    if (const std::string line = enterDesign(d, o, warnings); !line.empty()) return failure(2, line);
    // Exactly one of zin and feeder is set, as parseDesignOptions() makes sure, so the feeder can
    // be dereferenced whenever zin is empty.
    const Calculation c = calculateArray(d, o.zin ? FeederRule::search(*o.zin) : FeederRule::given(*o.feeder));
    if (!c.done()) return failure(1, calculationRefusal(c));
    // From here on d is the calculated design. The resonance test, the feedline and both outputs
    // below read it, so none of them may move above this line.
    d = c.design;
    if (anomalousResonanceLikely(d.ZCHAR, d.TAU))
        warnings.push_back("An anomalous resonance may occur within the frequency range: a higher TAU, a higher "
                           "feeder impedance or a rear termination avoids it.");
    // The sizes are stored in d before the outputs are made, because the cut list takes its
    // feedline cells from there.
    if (o.tube) {
        d.FLSQR = o.square ? "Y" : "N";
        const FeedlineSize size = feedlineSize(d.ZCHAR, o.tube->inches, o.square);
        d.FLDIA = size.FLDIA;
        d.FLSPC = size.FLSPC;
    }

    // Every file asked for could be written, before any is.
    const bool parametersToFile = !o.outFile.empty() && !isStandardOutput(o.outFile);
    const bool cutsToFile = !o.csvFile.empty() && !isStandardOutput(o.csvFile);
    for (const std::string* file : {&o.outFile, &o.csvFile})
        if (!file->empty() && !isStandardOutput(*file))
            if (const std::string refusal = outputRefusal(*file); !refusal.empty())
                return failure(1, "cannot write " + *file + ": " + refusal);
    // The warnings wait until the files have been checked, so a refusal up to that point stands
    // alone on standard error.
    for (const std::string& w : warnings) std::cerr << kName << ": warning: " << w << '\n';

    std::string reason;
    // Only a name of the short kind gives the short form; "-" gets the full one. Without --out the
    // text is built too, but no branch below writes it.
    const std::string parameters = parameterLine(d, parameterFileKind(o.outFile) != ParameterFileKind::Short) + "\r\n";
    const std::string cuts = cutList(d, bool(o.tube));
    // The earlier check cannot promise the write itself, since a disk may fill up in between, so
    // the result is tested again here.
    if (parametersToFile && !writeFileAtomically(o.outFile, parameters, reason))
        return failure(1, "cannot write " + o.outFile + ": " + reason);
    // The parameter file is already in place by now and is not taken back when this write fails,
    // so the message says that it was written.
    if (cutsToFile && !writeFileAtomically(o.csvFile, cuts, reason))
        return failure(1, "cannot write " + o.csvFile + ": " + reason +
                              (parametersToFile ? " (" + o.outFile + " was written)" : ""));
    // Standard output takes the cut list, or the parameter file when the
    // cut list went to a file and --out is "-".
    if (!cutsToFile && !writeStandardOutput(cuts, reason))
        return failure(1, "cannot write the cut list to standard output: " + reason);
    // The parameter file goes to standard output only when the cut list has its own file. The
    // other combination was refused while parsing, so the two texts do not mix in one stream.
    if (cutsToFile && isStandardOutput(o.outFile) && !writeStandardOutput(parameters, reason))
        return failure(1, "cannot write the parameter file to standard output: " + reason);
    return 0;
}

}  // namespace
}  // namespace torva

int main(int argc, char** argv) {
    torva::DesignOptions options;
    const std::string fault = torva::parseDesignOptions(argc, argv, options);
    // The fault already begins with the command's name, so it is printed as it stands, unlike the
    // lines that go through failure().
    if (!fault.empty()) {
        std::cerr << fault << '\n';
        return 2;
    }
    if (options.help) {
        std::cout << torva::kUsage;
        return 0;
    }
    if (options.version) {
        std::cout << torva::versionLine(torva::kName);
        return 0;
    }
    return torva::run(options);
}

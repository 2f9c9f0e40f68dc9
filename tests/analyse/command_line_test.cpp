// The command-line reader torva-analyse and torva-design share: the words
// it hands on, the faults it finds, and lengths with their units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyse/command_line.h"
#include "model/units.h"

namespace torva {
namespace {

// The second text is what a fault says the option needs, as in "--csv needs a file name". An empty
// one marks an option that takes no value, so "--tune=yes" is a fault and "--tune" leaves the next
// word alone.
const std::vector<KnownOption> kOptions = {
    {"--csv", "a file name"},
    {"--boom", "a length with its unit"},
    {"--tune", ""},
};

// What one complete reading gave, flattened so that a test can compare it with plain strings.
// Words read before a fault stay in the list beside it.
struct Read {
    // An option without a value keeps its '=', as in "--tune=", which tells it from an operand.
    std::vector<std::string> words;  // "option=value" or the operand
    std::string fault;
    bool help = false;
    bool version = false;
};

// Runs the reader over args until next() returns false, which happens both at the end of the words
// and at a fault; only r.fault tells the two apart. The arguments come by value because the
// command's name has to be put in front of them.
Read readAll(std::vector<std::string> args) {
    args.insert(args.begin(), "cmd");
    // These pointers lead into the strings of args, so the insertion above must come first: it
    // moves the strings and would leave earlier pointers dangling. The list has no closing null,
    // so the count passed below is what bounds it.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    OptionReader reader("cmd", kOptions, int(argv.size()), argv.data());
    Read r;
    for (CommandWord w; reader.next(w);) r.words.push_back(w.option.empty() ? w.value : w.option + "=" + w.value);
    r.fault = reader.fault();
    r.help = reader.help();
    r.version = reader.version();
    return r;
}

TEST(OptionReader, WordsAndFaults) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> words;
        std::string fault;
    };
    const Case cases[] = {
        // A value as the next word or after '=', the same to the command.
        {{"--csv", "R.CSV", "D.LPD"}, {"--csv=R.CSV", "D.LPD"}, ""},
        {{"--csv=R.CSV", "D.LPD"}, {"--csv=R.CSV", "D.LPD"}, ""},
        // Only the first '=' splits; the value may hold more.
        {{"--csv=a=b"}, {"--csv=a=b"}, ""},
        // The next word is the value whatever it looks like.
        {{"--csv", "-"}, {"--csv=-"}, ""},
        {{"--csv", "--tune"}, {"--csv=--tune"}, ""},
        {{"--csv=-"}, {"--csv=-"}, ""},
        {{"--tune", "D.LPD"}, {"--tune=", "D.LPD"}, ""},
        // A lone '-' is an operand; after "--" everything is.
        {{"-"}, {"-"}, ""},
        {{"--", "-W.LPD", "--tune"}, {"-W.LPD", "--tune"}, ""},
        // Faults: the reading stops at the first.
        {{"--csv"}, {}, "cmd: --csv needs a file name"},
        {{"--csv="}, {}, "cmd: --csv needs a file name"},
        {{"--tune=yes"}, {}, "cmd: --tune takes no value"},
        {{"--bogus", "--csv"}, {}, "cmd: unknown option '--bogus' (see cmd --help)"},
        {{"--bogus=3"}, {}, "cmd: unknown option '--bogus' (see cmd --help)"},
        {{"-x"}, {}, "cmd: unknown option '-x' (see cmd --help)"},
        {{"D.LPD", "-csv", "R"}, {"D.LPD"}, "cmd: unknown option '-csv' (see cmd --help)"},
    };
    for (const Case& c : cases) {
        // The arguments joined by spaces, to show which row failed.
        std::string what;
        for (const std::string& a : c.args) what += a + " ";
        const Read r = readAll(c.args);
        EXPECT_EQ(r.words, c.words) << what;
        EXPECT_EQ(r.fault, c.fault) << what;
    }
}

// Neither option is in kOptions, yet the reader takes both. They set a flag, are not handed on as
// words, and do not end the reading: "D.LPD" after "-h" still arrives.
TEST(OptionReader, HelpAndVersionInBothForms) {
    for (const char* help : {"-h", "--help"}) {
        const Read r = readAll({help, "D.LPD"});
        EXPECT_TRUE(r.help) << help;
        EXPECT_FALSE(r.version) << help;
        EXPECT_EQ(r.words, std::vector<std::string>{"D.LPD"}) << help;
    }
    for (const char* version : {"-V", "--version"}) {
        const Read r = readAll({version});
        EXPECT_TRUE(r.version) << version;
        EXPECT_FALSE(r.help) << version;
    }
    // After "--" they are operands.
    const Read r = readAll({"--", "-h"});
    EXPECT_FALSE(r.help);
    EXPECT_EQ(r.words, std::vector<std::string>{"-h"});
    // The line is compared whole, with its newline, so this text has to change along with the
    // version number.
    EXPECT_EQ(versionLine("torva-design"), "torva-design 3.40\n");
}

// Drives the reader by hand, since refuse() has to be called between two words. The first next()
// takes both "--csv" and "R". "--tune" and the unknown "--bogus" are left unread, so a reader that
// went on would hand out a word here.
TEST(OptionReader, AFaultTheCommandFindsStopsTheReading) {
    std::vector<std::string> args = {"cmd", "--csv", "R", "--tune", "--bogus"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    OptionReader reader("cmd", kOptions, int(argv.size()), argv.data());
    CommandWord w;
    ASSERT_TRUE(reader.next(w));
    // The command's name is not part of the text passed in; the reader puts "cmd: " before it, as
    // it does for its own faults.
    reader.refuse("--csv 'R' is not wanted");
    reader.refuse("a second fault is not kept");
    EXPECT_FALSE(reader.next(w));
    EXPECT_EQ(reader.fault(), "cmd: --csv 'R' is not wanted");
}

// Only the exact text "-" counts; a longer word that begins with a dash, or an empty one, does
// not.
TEST(OptionReader, StandardOutputIsADash) {
    EXPECT_TRUE(isStandardOutput("-"));
    EXPECT_FALSE(isStandardOutput("--"));
    EXPECT_FALSE(isStandardOutput("-R.CSV"));
    EXPECT_FALSE(isStandardOutput(""));
}

TEST(OptionReader, WholeNumbers) {
    EXPECT_EQ(wholeNumber("0.9"), 0.9f);
    EXPECT_EQ(wholeNumber("14"), 14.0f);
    EXPECT_EQ(wholeNumber("1e1"), 10.0f);
    // The single nearest the double nearest the text, as entry reads it.
    EXPECT_EQ(wholeNumber("0.16"), float(0.16));
    // The whole text must be one finite number: trailing letters, a leading space, a decimal comma
    // and a plus sign are all refused, and 1e999 is beyond even a double.
    for (const char* bad : {"", "0.9x", " 0.9", "nan", "inf", "1,5", "+3", "1e999"})
        EXPECT_FALSE(wholeNumber(bad)) << bad;
}

// value keeps the number as typed in its own unit, while inches holds the converted length. Unit
// letters match in either case.
TEST(OptionReader, LengthsWithTheirUnits) {
    struct Case {
        const char* text;
        // Whether this option accepts mm. It is passed on to readLength and also decides which
        // units its faults offer.
        bool millimetres;
        LengthUnit unit;
        float value;
        float inches;
    };
    // The expected inches come from the conversions in model/units.h applied to the single value,
    // so the comparisons below can be exact.
    const Case cases[] = {
        {"22.8m", false, LengthUnit::Metres, 22.8f, metresToInches(22.8f)},
        {"22.8M", false, LengthUnit::Metres, 22.8f, metresToInches(22.8f)},
        {"74.7ft", false, LengthUnit::Feet, 74.7f, feetToInches(74.7f)},
        {"74.7FT", false, LengthUnit::Feet, 74.7f, feetToInches(74.7f)},
        {"896.5in", false, LengthUnit::Inches, 896.5f, 896.5f},
        {"896.5In", false, LengthUnit::Inches, 896.5f, 896.5f},
        {"25mm", true, LengthUnit::Millimetres, 25.0f, millimetresToInches(25.0f)},
        {"25MM", true, LengthUnit::Millimetres, 25.0f, millimetresToInches(25.0f)},
        {"1e1m", false, LengthUnit::Metres, 10.0f, metresToInches(10.0f)},
    };
    for (const Case& c : cases) {
        const LengthReading r = readLength("--boom", c.text, "length", c.millimetres);
        // This has to be an ASSERT, because the lines after it dereference r.length.
        ASSERT_TRUE(r.length) << c.text << ": " << r.fault;
        EXPECT_EQ(r.length->unit, c.unit) << c.text;
        EXPECT_EQ(r.length->value, c.value) << c.text;
        EXPECT_EQ(r.length->inches, c.inches) << c.text;
        EXPECT_EQ(r.fault, "") << c.text;
    }
    // A bare number gets its own fault, with the typed number repeated before each unit on offer.
    // Two limits come from single precision: 1e38 fits a float, but 1e38 ft is 1.2e39 in and
    // passes the largest float, about 3.4e38, while 1e-50 rounds to 0 and so is not above 0.
    const struct {
        const char* text;
        bool millimetres;
        // What the fault calls the measure, as in "is not a height above 0".
        const char* noun;
        const char* fault;
    } faults[] = {
        {"22.8", false, "length", "--boom '22.8' needs its unit: 22.8m, 22.8ft or 22.8in"},
        {"25", true, "diameter", "--boom '25' needs its unit: 25m, 25mm, 25ft or 25in"},
        {"25mm", false, "length", "--boom '25mm' is not a length above 0 with its unit (m, ft or in)"},
        {"22.8yd", false, "length", "--boom '22.8yd' is not a length above 0 with its unit (m, ft or in)"},
        {"22.8 m", false, "length", "--boom '22.8 m' is not a length above 0 with its unit (m, ft or in)"},
        {"-3m", true, "height", "--boom '-3m' is not a height above 0 with its unit (m, mm, ft or in)"},
        {"0in", false, "length", "--boom '0in' is not a length above 0 with its unit (m, ft or in)"},
        {"nanm", false, "length", "--boom 'nanm' is not a length above 0 with its unit (m, ft or in)"},
        {"m", false, "length", "--boom 'm' is not a length above 0 with its unit (m, ft or in)"},
        {"1e39ft", false, "length", "--boom '1e39ft' is too large a number"},
        {"1e38ft", false, "length", "--boom '1e38ft' is too large a number"},
        {"1e-50in", false, "length", "--boom '1e-50in' is not a length above 0 with its unit (m, ft or in)"},
    };
    for (const auto& f : faults) {
        const LengthReading r = readLength("--boom", f.text, f.noun, f.millimetres);
        EXPECT_FALSE(r.length) << f.text;
        EXPECT_EQ(r.fault, f.fault) << f.text;
    }
}

}  // namespace
}  // namespace torva

#pragma once
// The command lines of torva-analyse and torva-design, read alike: an
// option's value as "--name value" or "--name=value", -h and -V for --help
// and --version, "--" ending the options, "-" naming standard output where
// an option names an output file, and lengths written with their unit.
// Each command says what its options are and what their values mean; the
// reader only splits the words and says a usage fault in one line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/units.h"

namespace torva {

// One option a command takes.
struct KnownOption {
    std::string_view name;   // "--csv"
    std::string_view needs;  // its value, as the fault of a missing one says it
                             // ("a file name"); empty for a switch without a value
};

// One word of the command line as the command sees it: an option with its
// value, or an operand (no option).
struct CommandWord {
    std::string option;  // "--csv"; empty for an operand
    std::string value;   // the option's value, or the operand itself
};

class OptionReader {
public:
    // `command` names the program in every fault ("torva-analyse").
    OptionReader(std::string_view command, std::vector<KnownOption> options, int argc, char** argv);

    // The next option (with its value) or operand, in the order given;
    // false at the end or once a fault was found. --help, -h, --version
    // and -V are taken here and not handed on.
    bool next(CommandWord& word);

    // A fault the command finds in a value: "command: " and the line,
    // kept when it is the first; the reading stops there.
    void refuse(const std::string& line);

    bool failed() const { return !fault_.empty(); }
    const std::string& fault() const { return fault_; }  // the whole line, "command: ..."
    bool help() const { return help_; }
    bool version() const { return version_; }
    const std::string& command() const { return command_; }

private:
    std::string command_;
    std::vector<KnownOption> options_;
    std::vector<std::string> words_;
    size_t at_ = 0;
    bool optionsEnded_ = false;
    bool help_ = false;
    bool version_ = false;
    std::string fault_;
};

// What --version prints: the command's name and the version, one line.
std::string versionLine(std::string_view command);

// "-" as an output file: standard output.
inline bool isStandardOutput(std::string_view name) { return name == "-"; }

// A whole text read as one finite number, as parameter entry takes a typed
// one: the nearest double, rounded once to single. Nothing for anything
// else (trailing text, an empty text, nan, inf).
std::optional<float> wholeNumber(std::string_view text);

// A length with its unit (m, ft, in in any letter case; mm too where the
// command allows it): the value as given and in inches.
struct Length {
    float value = 0;  // the number as written, in `unit`
    LengthUnit unit = LengthUnit::Inches;
    float inches = 0;
};

// A length option's value, or the fault line (without the command's name)
// that says why not: a bare number is told apart, as the fault most often
// made, and a length too large for a single in inches too. `noun` is what
// the option measures ("length", "height").
struct LengthReading {
    std::optional<Length> length;
    std::string fault;
};
LengthReading readLength(std::string_view option, std::string_view text, std::string_view noun,
                         bool millimetres);

}  // namespace torva

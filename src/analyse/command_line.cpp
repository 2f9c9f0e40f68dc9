/*
 * Splits a command line into options with their values and operands, and turns the texts of
 * numbers and lengths into floats. The constructor copies the words; the command then calls next()
 * until it gives false, and only after that are failed(), help() and version() settled, because
 * next() sets them on its way. The first fault, found by next() or handed in through refuse(),
 * ends that loop. wholeNumber() and readLength() keep no state and report a failure in their
 * result.
 */
#include "analyse/command_line.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>

#include "version.h"

namespace torva {

OptionReader::OptionReader(std::string_view command, std::vector<KnownOption> options, int argc, char** argv)
    : command_(command), options_(std::move(options)) {
    for (int i = 1; i < argc; ++i) words_.emplace_back(argv[i]);
}

void OptionReader::refuse(const std::string& line) {
    if (fault_.empty()) fault_ = command_ + ": " + line;
}

bool OptionReader::next(CommandWord& word) {
    while (fault_.empty() && at_ < words_.size()) {
        const std::string arg = words_[at_++];
        // A lone "-" is too short to be an option and passes as an operand; after "--" every word
        // does.
        const bool looksLikeOption = !optionsEnded_ && arg.size() > 1 && arg[0] == '-';
        if (!looksLikeOption) {
            word = {"", arg};
            return true;
        }
        if (arg == "--") {
            optionsEnded_ = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            help_ = true;
            continue;
        }
        if (arg == "--version" || arg == "-V") {
            version_ = true;
            continue;
        }
        // "--name=value" gives the value in the same word.
        const size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
        // Without an '=' the position is npos, and substr() then gives the whole word.
        const std::string name = arg.substr(0, equals);
        const KnownOption* known = nullptr;
        for (const KnownOption& o : options_)
            if (o.name == name) known = &o;
        if (!known) {
            refuse("unknown option '" + name + "' (see " + command_ + " --help)");
            break;
        }
        if (known->needs.empty()) {
            if (equals != std::string::npos) {
                refuse(name + " takes no value");
                break;
            }
            word = {name, ""};
            return true;
        }
        if (equals != std::string::npos) {
            word = {name, arg.substr(equals + 1)};
            if (word.value.empty()) {
                refuse(name + " needs " + std::string(known->needs));
                break;
            }
            return true;
        }
        if (at_ >= words_.size()) {
            refuse(name + " needs " + std::string(known->needs));
            break;
        }
        // The next word is taken whatever it looks like, so "--out -" works and a value may begin
        // with a minus sign.
        word = {name, words_[at_++]};
        return true;
    }
    return false;
}

std::string versionLine(std::string_view command) { return std::string(command) + " " + kVersion + "\n"; }

std::optional<float> wholeNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars() reads "inf" and "nan" as numbers, hence the test for a finite value.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return float(value);
}

LengthReading readLength(std::string_view option, std::string_view text, std::string_view noun, bool millimetres) {
    LengthReading out;
    const std::string quoted = std::string(option) + " '" + std::string(text) + "'";
    const std::string units = millimetres ? "m, mm, ft or in" : "m, ft or in";
    const std::string general = quoted + " is not a " + std::string(noun) + " above 0 with its unit (" + units + ")";
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) {
        out.fault = general;
        return out;
    }
    // Whatever follows the number is the unit: "25MM" gives 25 and "mm", but "25 mm" leaves " mm"
    // with its blank, which matches no unit below.
    std::string unit(end, text.data() + text.size());
    for (char& c : unit) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (unit.empty()) {
        const std::string n(text);
        out.fault = quoted + " needs its unit: " + n + "m, " + (millimetres ? n + "mm, " : "") + n + "ft or " + n + "in";
        return out;
    }
    Length length;
    if (unit == "m") length.unit = LengthUnit::Metres;
    else if (unit == "ft") length.unit = LengthUnit::Feet;
    else if (unit == "in") length.unit = LengthUnit::Inches;
    else if (unit == "mm" && millimetres) length.unit = LengthUnit::Millimetres;
    else unit.clear();
    // An unknown unit was cleared above, so this one test refuses it together with zero and
    // negative values.
    if (unit.empty() || !std::isfinite(value) || !(value > 0)) {
        out.fault = general;
        return out;
    }
    length.value = float(value);
    length.inches = lengthToInches(length.value, length.unit);
    // Feet and metres grow when turned into inches: 3e38 fits a single, twelve times that does
    // not.
    if (std::isinf(length.inches)) {
        out.fault = quoted + " is too large a number";
        return out;
    }
    // The other end: 1e-60 is above 0 as a double but becomes 0 as a single.
    if (!(length.inches > 0)) {
        out.fault = general;
        return out;
    }
    out.length = length;
    return out;
}

}  // namespace torva

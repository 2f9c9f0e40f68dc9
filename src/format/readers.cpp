/*
 * Turns typed answers into numbers and texts. readNumberFrom and readTextFrom take the cursor pos
 * by reference and move it past what they consume, so repeated calls on one line read its fields
 * from left to right. readNumberFrom gathers a token first, noting whether a point or exponent
 * letter turns up, and that note picks readDecimal or readWhole for the conversion. typedValue
 * keeps no cursor: it judges the whole text and refuses it where the number reader would settle
 * for the leading part or 0.
 */
#include "format/readers.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace torva {

namespace {

constexpr std::size_t kNumberTokenMax = 67;
constexpr std::size_t kTextMax = 4096;

void skipBlanks(std::string_view line, std::size_t& pos) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
}

// Sign, digits, point, digits, exponent: as far as the token makes sense.
double readDecimal(const std::string& token) {
    std::size_t i = 0;
    std::string text;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) text += token[i++];
    bool digits = false;
    while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i]))) { text += token[i++]; digits = true; }
    if (i < token.size() && token[i] == '.') {
        text += token[i++];
        while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i]))) { text += token[i++]; digits = true; }
    }
    // A token such as "." or "-e5" ends here as 0, before its exponent is looked at.
    if (!digits) return 0;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        std::size_t j = i + 1;
        // The exponent is built apart and joined only once it has a digit, so "2e+" reads as 2 and
        // "2e+1x" as 20.
        std::string exponent = "e";
        if (j < token.size() && (token[j] == '+' || token[j] == '-')) exponent += token[j++];
        bool expDigits = false;
        while (j < token.size() && std::isdigit(static_cast<unsigned char>(token[j]))) { exponent += token[j++]; expDigits = true; }
        if (expDigits) text += exponent;
    }
    return std::strtod(text.c_str(), nullptr);
}

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Larger than every base in use, so the digit loop in readWhole stops at such a character.
    return 99;
}

// A whole number: sign and decimal digits, or &H, &O, &B and their digits.
double readWhole(const std::string& token) {
    std::size_t i = 0;
    if (i + 1 < token.size() && token[i] == '&') {
        const char prefix = char(std::toupper(static_cast<unsigned char>(token[i + 1])));
        const int base = prefix == 'H' ? 16 : prefix == 'O' ? 8 : prefix == 'B' ? 2 : 0;
        if (base == 0) return 0;
        double value = 0;
        // "&HFF" goes 15, then 15 * 16 + 15 = 255; "&O18" stops at the 8 and gives 1.
        for (i += 2; i < token.size() && digitValue(token[i]) < base; ++i)
            value = value * base + digitValue(token[i]);
        return value;
    }
    std::string text;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) text += token[i++];
    bool digits = false;
    while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i]))) { text += token[i++]; digits = true; }
    return digits ? std::strtod(text.c_str(), nullptr) : 0;
}

}  // namespace

float readNumberFrom(std::string_view line, std::size_t& pos) {
    skipBlanks(line, pos);
    std::string token;
    bool ampersand = false;
    bool decimal = false;
    auto take = [&](char c) {
        // Characters beyond the limit are dropped here, but the caller's loop still moves pos over
        // them, so the tail of a long token is not read as the next field.
        if (token.size() >= kNumberTokenMax) return;
        // This must come before the letter tests: after an ampersand D and E are hexadecimal
        // digits, so "&H1E" has to reach readWhole unchanged.
        if (c == '&') ampersand = true;
        if (!ampersand && c == 'd') c = 'e';
        if (!ampersand && c == 'D') c = 'E';
        if (!ampersand && (c == '.' || c == 'e' || c == 'E')) decimal = true;
        token += c;
    };
    if (pos < line.size() && line[pos] == '"') {
        ++pos;
        while (pos < line.size() && line[pos] != '"') take(line[pos++]);
        if (pos < line.size()) ++pos;  // the closing quote
    } else {
        while (pos < line.size() && line[pos] != ',' && line[pos] != ' ' && line[pos] != '\t')
            take(line[pos++]);
    }
    // The comma goes with the field it ends, so "1,,2" reads as 1, 0 and 2 in three calls.
    if (pos < line.size() && line[pos] == ',') ++pos;
    const double value = decimal ? readDecimal(token) : readWhole(token);
    return static_cast<float>(value);
}

std::string readTextFrom(std::string_view line, std::size_t& pos) {
    skipBlanks(line, pos);
    std::string text;
    if (pos < line.size() && line[pos] == '"') {
        ++pos;
        while (pos < line.size() && line[pos] != '"') text += line[pos++];
        pos = line.size();  // whatever follows the closing quote is dropped
    } else {
        while (pos < line.size() && line[pos] != ',') text += line[pos++];
        if (pos < line.size()) ++pos;
    }
    // Cutting comes last, when pos has already passed the whole text.
    if (text.size() > kTextMax) text.resize(kTextMax);
    return text;
}

std::optional<std::optional<double>> typedValue(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    // The outer optional says the answer is acceptable, the inner one whether it holds a number.
    if (first == std::string_view::npos) return std::optional<double>();
    const size_t last = text.find_last_not_of(" \t");
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    double value = 0;
    const auto [at, error] = std::from_chars(begin, end, value);
    // from_chars accepts "inf" and "nan", hence the isfinite test, but no leading plus sign, so
    // "+5" is refused.
    if (error != std::errc() || at != end || !std::isfinite(value)) return std::nullopt;
    return std::optional<double>(value);
}

}  // namespace torva

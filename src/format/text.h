#pragma once
#include <string>
#include <string_view>

#include "format/numfmt.h"

namespace torva {

// A value printed through a pattern, as a piece of an output line.
struct Patterned {
    std::string_view pattern;
    double value;
    bool single;
};
inline Patterned pat(std::string_view pattern, float value) { return {pattern, value, true}; }
inline Patterned pat(std::string_view pattern, double value) { return {pattern, value, false}; }

namespace detail {
inline std::string piece(std::string_view text) { return std::string(text); }
inline std::string piece(const char* text) { return std::string(text); }
inline std::string piece(const std::string& text) { return text; }
inline std::string piece(float value) { return formatDefault(value); }
inline std::string piece(double value) { return formatDefault(value); }
inline std::string piece(const Patterned& p) {
    return p.single ? formatPattern(p.pattern, static_cast<float>(p.value))
                    : formatPattern(p.pattern, p.value);
}
// Whole numbers must say whether they print as a single or a double.
std::string piece(int) = delete;
std::string piece(long) = delete;
std::string piece(unsigned) = delete;
}  // namespace detail

// Joins texts and formatted values with nothing between them, as one print
// statement does: cat("Number of Elements = ", N) gives
// "Number of Elements =  12".
template <class... Pieces>
std::string cat(const Pieces&... pieces) {
    std::string out;
    (out += ... += detail::piece(pieces));
    return out;
}

// The one line a writer shows in place of its confirmation when its file
// could not be written.
inline std::string fileFailureLine(const std::string& name, const std::string& reason) {
    return " Could not write " + name + ": " + reason;
}

}  // namespace torva

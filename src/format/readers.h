#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace torva {

// The two readers of a typed answer. Each takes its value from `line`
// starting at `pos` and leaves `pos` after what it consumed.
//
// Number: a token up to a comma, blank or tab (a leading double quote makes
// blanks and commas part of it up to the next quote), at most 67 characters;
// d/D as exponent letters; decimal, whole or &H/&O/&B form; no digits give 0;
// the result is rounded to single precision.
float readNumberFrom(std::string_view line, std::size_t& pos);
// Text: up to the first comma or line end, or everything between double
// quotes; leading blanks and tabs skipped; at most 4096 characters.
std::string readTextFrom(std::string_view line, std::size_t& pos);

// The reader of the program's own dialogues (the ground, the optimiser's
// limits), stricter than the two above: the whole answer is one finite
// decimal number, blanks and tabs around it allowed. Empty for Enter alone
// (blanks only), the number, or nothing when the answer is anything else:
// trailing text ("12abc", "1,5"), "nan", "inf", or a number too large for
// a double.
std::optional<std::optional<double>> typedValue(std::string_view text);

}  // namespace torva

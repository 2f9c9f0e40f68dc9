#pragma once
#include <cstddef>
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

}  // namespace torva

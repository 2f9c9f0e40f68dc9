#pragma once
#include <string>
#include <string_view>

namespace torva {

// The default format: a blank (or minus) then at most 7 significant digits
// for a single, 16 for a double, in fixed or exponent form ("1.e+007").
std::string formatDefault(float value);
std::string formatDefault(double value);

// The pattern format: "##.###"-style patterns; the text has the pattern's
// width, or is wider with the "%e+N" overflow marker when the value does not
// fit.
std::string formatPattern(std::string_view pattern, float value);
std::string formatPattern(std::string_view pattern, double value);

}  // namespace torva

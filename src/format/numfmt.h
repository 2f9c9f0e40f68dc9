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

// ---- Full-precision text for files other programs read ----
// The shortest decimal text that reads back to exactly this value ("20.55"
// for the single 20.55f, "0.1" for the double 0.1, "-1.5e-07"), for result
// files whose numbers a spreadsheet or an RF tool takes to the last bit.
// Not a format of the screens: those keep the two formats above.
std::string formatShortest(float value);
std::string formatShortest(double value);

}  // namespace torva

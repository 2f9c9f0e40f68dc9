#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "model/design.h"

namespace torva {

// The parameter files keep a design between runs as one line of numbers:
// F1 FH TAU SIGMA BL N D(1) L(1) DIA, and for the full file DIAF DIAR ZCHAR.
inline constexpr int kShortFileValues = 9;
inline constexpr int kFullFileValues = 12;

// Pointers to the record's values in the order the files hold them, for a
// Design or a const Design; the short file has the first kShortFileValues.
template <class Record>
auto parameterFields(Record& d) {
    return std::array{&d.F1, &d.FH, &d.TAU, &d.SIGMA, &d.BL, &d.N, &d.D[1], &d.L[1], &d.DIA,
                      &d.DIAF, &d.DIAR, &d.ZCHAR};
}

// Which of the two formats a file name stands for, by its extension in any
// letter case (.LPA short, .LPD full); None for any other name.
enum class ParameterFileKind { None, Short, Full };
ParameterFileKind parameterFileKind(std::string_view name);

// The one line of a parameter file, without its CR LF: every value in the
// default format, each preceded by one blank (a negative value too, so that
// the reader never sees two values joined by a minus sign).
std::string parameterLine(const Design& design, bool full);

// Takes `count` values from the text of a parameter file. Values are split at
// blanks, tabs, commas and line ends; an empty field reads as 0, and so does
// every value missing because the text ends early; what follows the last
// value wanted is ignored.
std::vector<float> readParameterValues(std::string_view text, int count);

}  // namespace torva

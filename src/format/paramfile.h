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

// Reads parameter file `name` into the design as a recall does: the values
// of its format (full: twelve, short: nine, with DIAF and DIAR from DIA),
// TITLE, the full-format flag for a full file, entered and not calculated.
// False with the system's reason when the file cannot be read; the design is
// then untouched.
bool recallParameterFile(Design& design, const std::string& name, const std::string& title, bool full,
                         std::string& reason);
// A design file named on a command line (.LPD or .LPA in any letter case,
// with or without a folder) read as recallParameterFile does, its format by
// its extension and its title the file's name without folder and extension.
bool recallDesignFile(Design& design, const std::string& path, std::string& reason);

// Whether a parameter file's text holds its format's values as numbers
// (full: twelve, short: nine), split as the recall splits them: each field
// written as a number (a sign, digits with or without a point, an exponent
// with E or D; nan and inf are numbers too). An empty file, a text file of
// words, a picture or a short file named .LPD does not: the recall would
// read it as zeros.
bool holdsParameterValues(std::string_view text, bool full);

// A design file named to a script: read as recallDesignFile does, but
// refused, the design untouched, when its text does not hold the format's
// numbers (reason then says so, naming the format).
enum class DesignFileRead { Read, Unreadable, NotParameterFile };
DesignFileRead readDesignFile(Design& design, const std::string& path, std::string& reason);

}  // namespace torva

/*
 * Turns a design's parameters into one line of text, saves that line to a file, and splits such
 * text back into numbers. The line carries no labels: parameterLine writes the values in the order
 * parameterFields gives them, and readParameterValues returns them by position, so a value's place
 * alone tells what it is. parameterFileKind tells the short form from the full one by the file
 * name's ending.
 */
#include "files/paramfile.h"

#include <cctype>

#include "console/channel.h"
#include "console/readers.h"
#include "console/text.h"
#include "files/screens.h"

namespace torva {

ParameterFileKind parameterFileKind(std::string_view name) {
    // The length is tested first, as the index would wrap round on a shorter name.
    if (name.size() < 4 || name[name.size() - 4] != '.') return ParameterFileKind::None;
    std::string ending(name.substr(name.size() - 3));
    // toupper is undefined for a negative char, hence the cast.
    for (char& c : ending) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (ending == "LPA") return ParameterFileKind::Short;
    if (ending == "LPD") return ParameterFileKind::Full;
    return ParameterFileKind::None;
}

std::string parameterLine(const Design& d, bool full) {
    const auto fields = parameterFields(d);
    std::string line;
    for (int i = 0; i < (full ? kFullFileValues : kShortFileValues); ++i) {
        std::string text = cat(*fields[size_t(i)]);
        // A non-negative value brings its own blank; a negative one gets one
        // here, or it would read back joined to the value before it.
        if (text.empty() || text.front() != ' ') line += ' ';
        line += text;
    }
    return line;
}

// Each pass adds one value, a missing one as 0: "1,,3" with a count of 4 gives 1, 0, 3, 0.
std::vector<float> readParameterValues(std::string_view text, int count) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    std::vector<float> values;
    std::size_t pos = 0;
    while (int(values.size()) < count) {
        if (pos >= text.size()) {
            values.push_back(0);  // the file ended early
            continue;
        }
        while (pos < text.size() && isBlank(text[pos])) ++pos;
        const std::size_t start = pos;
        while (pos < text.size() && !isBlank(text[pos]) && text[pos] != ',' && text[pos] != '\r' &&
               text[pos] != '\n')
            ++pos;
        const std::string_view field = text.substr(start, pos - start);
        std::size_t fieldPos = 0;
        values.push_back(field.empty() ? 0.0f : readNumberFrom(field, fieldPos));
        // One separator: blanks and tabs, then at most one comma or one line end.
        while (pos < text.size() && isBlank(text[pos])) ++pos;
        if (pos < text.size()) {
            if (text[pos] == ',' || text[pos] == '\n') {
                ++pos;
            } else if (text[pos] == '\r') {
                // CR LF counts as one line end; a LF left behind would read as an empty field and
                // shift the later values by one.
                ++pos;
                if (pos < text.size() && text[pos] == '\n') ++pos;
            }
        }
    }
    return values;
}

void saveParameterFile(Screen& s, Design& d) {
    s.clear();
    s.print("Saving Design Parameters as TOR-VA file.");
    s.print("  ");
    const std::string base = s.askText("ENTER TOR-VA FILE NAME (with no extension):   ");
    const bool full = d.FULLFORMAT;
    // The ending and the number of values must follow the same flag, since the ending is what
    // marks the form.
    FileChannel file(base + (full ? ".LPD" : ".LPA"));
    file.line(parameterLine(d, full));
    std::string reason;
    const bool saved = file.commit(reason);
    s.print("  ");
    if (!saved)
        s.print(fileFailureLine(file.name(), reason));
    else if (full)
        s.print("F1,FH,TAU,SIGMA,BL,N,D(1),L(1),DIA,DIAF,DIAR, and ZCHAR saved to:   " + file.name());
    else
        s.print("F1,FH,TAU,SIGMA,BL,N,D(1),L(1), and DIA saved to:   " + file.name());
    s.print("  ");
    s.continuePrompt();
}

}  // namespace torva

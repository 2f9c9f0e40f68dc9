#pragma once
// Reading the program's files back: CR LF lines, the numbers of a line and
// the wires of a model.
#include <regex>
#include <string>
#include <vector>

namespace torva::testing {

// Lines joined with CR LF, each ended by one, as the program writes them.
inline std::string crlf(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) out += line + "\r\n";
    return out;
}

// The lines of a file with CR LF line ends (a file that does not end in
// CR LF gives a last line holding the rest).
inline std::vector<std::string> crlfLines(const std::string& bytes) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        out.push_back(bytes.substr(start, end - start));
    if (start < bytes.size()) out.push_back(bytes.substr(start));
    return out;
}

// The numbers of a line, however they touch: " 1 0-200" gives 1, 0, -200.
inline std::vector<double> numbersIn(const std::string& line) {
    static const std::regex number(R"(-?[0-9]+(\.[0-9]*)?(e[-+][0-9]+)?)");
    std::vector<double> out;
    for (std::sregex_iterator it(line.begin(), line.end(), number), end; it != end; ++it)
        out.push_back(std::stod(it->str()));
    return out;
}

// One straight wire of a model.
struct Wire {
    double x1, y1, z1, x2, y2, z2, diameter;
    int segments;  // 1 for models that do not give segments
};

}  // namespace torva::testing

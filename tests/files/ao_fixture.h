#pragma once
// Calculated designs and small readers shared by the wire-model export tests.
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "model/design.h"

namespace torva::testing {
// Each test folder's fixtures live in a namespace of their own, so that
// same-named helpers of two folders never meet in the one test binary.
inline namespace ao_fixture {

// A calculated array of N elements: the rear element L1 long, lengths and
// spacings scaled by TAU element by element, D(1) = 2 SIGMA L(1), every
// value rounded to single as the calculation stores it.
inline Design calculatedDesign(int N, float L1, float TAU, float SIGMA, float DIA) {
    Design d;
    d.N = float(N);
    d.TAU = TAU;
    d.SIGMA = SIGMA;
    d.DIA = d.DIAR = DIA;
    d.L[1] = L1;
    d.D[1] = float(double(L1) * double(SIGMA) * 2);
    for (int i = 2; i <= N; ++i) d.L[i] = float(double(TAU) * d.L[i - 1]);
    for (int i = 2; i <= N - 1; ++i) d.D[i] = float(double(TAU) * d.D[i - 1]);
    for (int i = 1; i <= N - 1; ++i) d.CS[i] = float(double(d.CS[i - 1]) + d.D[i]);
    d.BL = d.CS[N - 1];
    d.ZCHAR = 112.5f;
    d.ENTERED = d.CALCULATED = 1;
    return d;
}

// The small test array of the golden files: 4 elements, rear element 400
// inches, TAU 0.9, SIGMA 0.16, 1.5-inch elements.
inline Design fourElements() { return calculatedDesign(4, 400.0f, 0.9f, 0.16f, 1.5f); }

// The worked design: 14 to 30 MHz, 1-inch elements, TAU 0.9, SIGMA 0.16,
// 11 elements.
inline Design workedDesign() {
    Design d = calculatedDesign(11, 6022.08f / 14.0f, 0.9f, 0.16f, 1.0f);
    d.F1 = 14;
    d.FH = 30;
    d.FA = 1.3f * 30.0f;
    d.DIAF = 0.34867835f;
    d.ZCHAR = 97.5f;
    d.Zin = 60.2f;
    d.FLDIA = 0.75f;
    d.FLSPC = 1.125f;
    d.FLSQR = "N";
    return d;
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

inline std::string joinCrlf(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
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

// The first `count` rows of a screen run.
template <class Run>
std::vector<std::string> firstRows(const Run& run, int count) {
    return std::vector<std::string>(run.rows.begin(), run.rows.begin() + count);
}

// One straight wire of a model.
struct Wire {
    double x1, y1, z1, x2, y2, z2, diameter;
    int segments;  // 1 for models that do not give segments
};

}  // namespace ao_fixture
}  // namespace torva::testing

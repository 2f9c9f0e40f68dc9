#pragma once
// Calculated designs set up directly, for the tests of the file screens
// (parameter entry and the calculation are not needed to reach them).
#include <cmath>

#include "model/design.h"
#include "support/scenario.h"

namespace torva::testing {
// Each test folder's fixtures live in a namespace of their own, so that
// same-named helpers of two folders never meet in the one test binary.
inline namespace files_fixture {

// What the calculation fills in from N, TAU, D(1), L(1), the diameters and
// ZCHAR: spacings and lengths scaled by TAU, positions summed in order, the
// boom, the length-to-diameter ratios and the feeder figures.
inline void fillCalculation(Design& d) {
    const int N = int(d.N);
    for (int i = 2; i <= N - 1; ++i) d.D[i] = float(double(d.TAU) * double(d.D[i - 1]));
    d.CS[0] = 0;
    for (int i = 1; i <= N - 1; ++i) d.CS[i] = float(double(d.D[i]) + double(d.CS[i - 1]));
    d.BL = d.CS[N - 1];
    for (int i = 2; i <= N; ++i) d.L[i] = float(double(d.TAU) * double(d.L[i - 1]));
    d.LDR = float(double(d.L[1]) / double(d.DIAR));
    d.LDF = float(double(d.L[N]) / double(d.DIAF));
    d.ZAF = float(120.0 * std::log(double(d.L[N]) / double(d.DIAF)) - 270.0);
    d.ZAR = float(120.0 * std::log(double(d.L[1]) / double(d.DIAR)) - 270.0);
    d.MSF = float(double(d.SIGMA) / std::sqrt(double(d.TAU)));
    d.Zin = float(double(d.ZCHAR) / std::sqrt(double(d.ZCHAR) / (double(d.ZAF) * double(d.MSF) * 4.0) + 1.0));
    d.ENTERED = 1;
    d.CALCULATED = 1;
}

// A calculated design for these parameters, L(1) and D(1) as parameter
// entry derives them from F1 and SIGMA.
inline Design calculatedDesign(float F1, float FH, float TAU, float SIGMA, float DIAR, int N, float ZCHAR) {
    Design d;
    d.F1 = F1;
    d.FH = FH;
    d.FA = float(double(1.3f) * double(FH));
    d.TAU = TAU;
    d.SIGMA = SIGMA;
    d.N = float(N);
    d.DIA = d.DIAR = DIAR;
    d.DIAF = float(std::pow(double(TAU), N - 1) * double(DIAR));
    d.L[1] = float(double(6022.08f) / double(F1));
    d.D[1] = float(double(d.L[1]) * double(SIGMA) * 2.0);
    d.ZCHAR = ZCHAR;
    fillCalculation(d);
    return d;
}

// The worked design: 14 to 30 MHz, rear diameter 1 inch, TAU 0.9,
// SIGMA 0.16, eleven elements, feeder 274 ohms (input about 199 ohms).
inline Design workedDesign() { return calculatedDesign(14, 30, 0.9f, 0.16f, 1, 11, 274); }

}  // namespace files_fixture
}  // namespace torva::testing

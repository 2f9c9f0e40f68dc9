#pragma once
// Designs for the calculation tests, set up directly in the record as
// parameter entry or a recall would leave them.
#include <cmath>
#include <string>
#include <vector>

#include "design/design.h"
#include "support/scenario.h"

namespace torva::testing {

// An entered design: the spacing D(1) follows from L(1) and SIGMA, the front
// diameter from the rear one scaled by TAU per element.
inline Design enteredDesign(float N, float TAU, float SIGMA, float L1, float DIAR,
                            const char* metric = "n") {
    Design d;
    d.N = N;
    d.TAU = TAU;
    d.SIGMA = SIGMA;
    d.L[1] = L1;
    d.D[1] = float(double(L1) * SIGMA * 2);
    d.DIAR = DIAR;
    d.DIA = DIAR;
    d.DIAF = float(std::pow(double(TAU), double(N) - 1) * DIAR);
    d.ENTERED = 1;
    d.METRIC = metric;
    return d;
}

// 14-30 MHz, 1 inch rear element, TAU 0.9, SIGMA 0.16: eleven elements.
inline Design workedDesign(const char* metric = "n") {
    Design d = enteredDesign(11, 0.9f, 0.16f, 6022.08f / 14, 1, metric);
    d.F1 = 14;
    d.FH = 30;
    d.FA = 1.3f * 30;
    return d;
}

// The rows first..last (1-based, inclusive) of a screen run.
inline std::vector<std::string> rows(const ScreenRun& r, int first, int last) {
    return std::vector<std::string>(r.rows.begin() + (first - 1), r.rows.begin() + last);
}

}  // namespace torva::testing

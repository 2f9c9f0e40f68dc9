#pragma once
// Designs for the calculation tests, set up directly in the record as
// parameter entry or a recall would leave them.
#include <cmath>
#include <string>
#include <vector>

#include "model/design.h"
#include "support/scenario.h"

namespace torva::testing {
// Each test folder's fixtures live in a namespace of their own, so that
// same-named helpers of two folders never meet in the one test binary.
inline namespace calc_fixture {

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

// The worked design's spacing table in metric display.
inline const std::vector<std::string> kWorkedMetricSpacing = {
    " D( 1) =  3.496 m          3.496 m",
    " D( 2) =  3.147 m          6.643 m",
    " D( 3) =  2.832 m          9.475 m",
    " D( 4) =  2.549 m         12.024 m",
    " D( 5) =  2.294 m         14.318 m",
    " D( 6) =  2.065 m         16.382 m",
    " D( 7) =  1.858 m         18.240 m",
    " D( 8) =  1.672 m         19.912 m",
    " D( 9) =  1.505 m         21.417 m",
    " D(10) =  1.355 m         22.772 m",
};

}  // namespace calc_fixture
}  // namespace torva::testing

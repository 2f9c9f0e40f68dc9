#pragma once
// A handful of band points for the result files' tests.
#include <vector>

#include "engine/figures/band.h"

namespace torva::testing {

// Points handed over out of frequency order, as an analysis may hold them:
// impedances that need all 17 digits of a double to come back exactly,
// gains to the engine's two decimals whose differences carry binary residue
// (5.01 - -17.94 is 22.950000000000003 in double, 5.1 - 2.1 is
// 2.9999999999999996), a frequency found twice,
// and at 30 MHz an impedance of exactly -50 ohms (no finite S11, no finite
// SWR): a frequency the engine could not solve.
inline std::vector<BandPoint> sweepPoints() {
    return {
        {20.55, 12.345678901234567, -0.1 / 3, 5.01, -17.94},
        {14, 66.069250106811523, 1e-7, 6.25, 0.41},
        {30, -50, 0, 5.1, 2.1},
        {16.15, 200.0 / 3, -45.678901234, 5.5, 2.5},
        {16.15, 50, 0, 1, 1},
    };
}

}  // namespace torva::testing

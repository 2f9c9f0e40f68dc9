/*
 * Works out how a load mismatches its line.
 */
#include "engine/figures/reflection.h"

#include <cmath>

namespace torva {

std::complex<double> reflectionCoefficient(std::complex<double> z, double z0) { return (z - z0) / (z + z0); }

double standingWaveRatio(double R, double X, double z0) {
    const double reflection = std::abs(reflectionCoefficient({R, X}, z0));
    // NaN fails this test too; 100 ohms on 50 gives 1/3, so 2.
    return reflection < 1.0 ? (1.0 + reflection) / (1.0 - reflection) : INFINITY;
}

}  // namespace torva

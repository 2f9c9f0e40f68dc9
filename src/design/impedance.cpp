/*
 * Derives the feeder figures from a calculated array; fillDipoleImpedances must run before
 * inputImpedance, which reads the ZAF and MSF it stores.
 */
#include "design/impedance.h"

#include <cmath>

namespace torva {

namespace {

float dipoleImpedance(float length, float diameter) {
    return float(120.0 * std::log(double(length) / double(diameter)) - 270.0);
}

}  // namespace

void fillDipoleImpedances(Design& d) {
    const int n = int(d.N);
    d.ZAF = dipoleImpedance(d.L[n], d.DIAF);
    d.ZAR = dipoleImpedance(d.L[1], d.DIAR);
    d.MSF = float(double(d.SIGMA) / std::sqrt(double(d.TAU)));
}

float inputImpedance(float zchar, const Design& d) {
    // With zchar 100, ZAF 250 and MSF 0.1 the root is of 100 / 100 + 1, giving about 70.7 ohms.
    return float(double(zchar) / std::sqrt(double(zchar) / (double(d.ZAF) * double(d.MSF) * 4.0) + 1.0));
}

}  // namespace torva

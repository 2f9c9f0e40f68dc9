#pragma once
#include <complex>

// The reflection coefficient of a load on a line, and the standing wave
// ratio it makes: every SWR, Smith chart point and S11 of the program comes
// from here.

namespace torva {

// The reflection coefficient (z - z0) / (z + z0) of the load z on a line of
// impedance z0 (both in ohms, or both normalised to the same reference).
std::complex<double> reflectionCoefficient(std::complex<double> z, double z0);

// Standing wave ratio of the load R + jX on a line of impedance z0:
// infinite for a load that reflects all or more than it receives (no
// positive resistance) and for one the coefficient has no number for.
double standingWaveRatio(double R, double X, double z0);

}  // namespace torva

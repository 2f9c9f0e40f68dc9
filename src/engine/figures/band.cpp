#include "engine/figures/band.h"

#include <cmath>

namespace torva {

double analysisFrequency(double mhz) {
    if (!(std::isfinite(mhz) && mhz > 0)) return mhz;
    // The power of ten of the seventh significant digit, as an exact whole
    // power (scaling by 10^k for k >= 0 and dividing by it are then each
    // one correctly rounded step).
    const int seventh = int(std::floor(std::log10(mhz))) - 6;
    if (seventh < 0) {
        const double scale = std::pow(10.0, -seventh);
        return std::round(mhz * scale) / scale;
    }
    const double unit = std::pow(10.0, seventh);
    return std::round(mhz / unit) * unit;
}

double lowestFrequency(const Design& d) { return analysisFrequency(double(d.F1)); }
double highestFrequency(const Design& d) { return analysisFrequency(double(d.FH)); }

std::vector<double> sweepFrequencies(const Design& d, int count) {
    const double F1 = lowestFrequency(d), FH = highestFrequency(d);
    if (count <= 1) return {F1};
    std::vector<double> out;
    for (int i = 0; i < count; ++i) {
        const double f = analysisFrequency(F1 + (FH - F1) * i / (count - 1));
        if (out.empty() || f > out.back()) out.push_back(f);
    }
    return out;
}

}  // namespace torva

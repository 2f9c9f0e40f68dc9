#pragma once
#include <cmath>
#include <cstddef>
#include <vector>

#include "model/design.h"

// The band as the engine analyses it: its frequencies and what the engine
// finds at each.

namespace torva {

// What the NEC-2 engine found for the array at one frequency of the band.
struct BandPoint {
    double F = 0;      // frequency, MHz, as analysisFrequency gives it
    double R = 0;      // input resistance at the source, ohms
    double X = 0;      // input reactance at the source, ohms
    double gain = 0;   // power gain towards the front element, dBi (over ground: at the take-off angle)
    double back = 0;   // power gain towards the rear, dBi (over ground: at the take-off angle's elevation)
    // Over ground: the take-off angle, degrees of elevation of the strongest
    // forward radiation in the vertical plane through the boom; not a
    // number in free space.
    double takeOff = NAN;
    double frontToBack() const { return gain - back; }
    // True when what the engine gave is a result: an input impedance of
    // finite numbers that takes power (R above 0), and gains ahead and
    // behind that are numbers above the engine's placeholder. At some
    // frequencies (an array close over real ground) the engine gives a
    // negative input power, and with it -999.99 dBi for every direction and
    // a take-off angle at the horizon: no result, but a frequency the
    // sweep keeps, marked, so that the band shows a gap there.
    bool solved() const;
};

// The gain the engine prints for a direction it finds no radiation in, and
// for every direction when the array takes no power, dBi.
inline constexpr double kEnginePlaceholderGain_dBi = -999.99;

inline bool BandPoint::solved() const {
    return std::isfinite(R) && std::isfinite(X) && R > 0 && std::isfinite(gain) && std::isfinite(back) &&
           gain > kEnginePlaceholderGain_dBi && back > kEnginePlaceholderGain_dBi;
}

// The band is analysed at this many frequencies, F1 to FH inclusive, to
// begin with; a refined sweep adds midpoints where the curves change fast,
// up to this many frequencies in all.
inline constexpr int kSweepFrequencies = 41;
inline constexpr size_t kMostFrequencies = 241;

// A frequency of the analysis, MHz: the value rounded (half away from zero)
// to seven significant digits, as many as the design's single values hold
// and the screens show. Every frequency is computed once, in double, and
// taken through this, so the model sent to the engine, the marker and the
// result files all write the same text for it ("20.35", never "20.349998").
double analysisFrequency(double mhz);

// The band's ends as frequencies of the analysis.
double lowestFrequency(const Design& design);
double highestFrequency(const Design& design);

// `count` frequencies evenly spread from F1 to FH inclusive (one: F1), in
// rising order; a band too narrow for `count` different frequencies gives
// fewer, never one twice.
std::vector<double> sweepFrequencies(const Design& design, int count);

// True when the design's Zin can serve as a reference impedance: a positive
// finite number (a design whose feeder was never chosen has none).
inline bool zinKnown(const Design& design) { return std::isfinite(design.Zin) && design.Zin > 0; }

}  // namespace torva

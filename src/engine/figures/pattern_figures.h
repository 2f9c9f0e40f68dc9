#pragma once
#include <cmath>
#include <vector>

// The radiation pattern of the array in two planes and what a designer
// reads off it: the main lobes, their beamwidths, front-to-back and
// front-to-rear.

namespace torva {

// The radiation pattern of the array in two planes: the total power gain,
// dBi, at evenly spaced directions all round each plane (360 / size degrees
// apart), sample 0 straight ahead (past the front element), the samples
// going counter-clockwise as the plots draw them with the forward direction
// up.
struct RadiationPattern {
    // The plane of the elements (theta 90): sample k at phi = k steps, so
    // the elements' tips (phi 90) lie to the left.
    std::vector<double> elements;
    // The plane through the boom at right angles to the elements (phi 0 and
    // 180): sample k at k steps of elevation over the top, theta = 90 - k
    // steps, so straight up (theta 0) lies to the left.
    std::vector<double> boom;
};

// The main lobe of one plane: its peak, the plane's strongest sample, and
// its 3 dB beamwidth about that peak.
struct MainLobe {
    double gain = NAN;       // dBi at the peak
    double direction = 0;    // degrees between the peak and straight ahead, 0 to 180, either way round
    double width = NAN;      // 3 dB beamwidth, degrees; not a number when the plane never falls 3 dB below its peak
};

// What a designer reads off a pattern.
struct PatternFigures {
    double maximum = 0;          // dBi, the strongest direction in either plane: 0 dB of the plots
    double forwardGain = 0;      // dBi, straight ahead
    MainLobe elementsLobe;       // the main lobe in the plane of the elements
    MainLobe boomLobe;           // the main lobe in the plane through the boom
    double frontToBack = 0;      // dB: forward gain less the gain straight behind
    double frontToRear = 0;      // dB: forward gain less the strongest rear lobe (see below)
};

// The main lobe of a plane sampled as RadiationPattern's planes are: the
// strongest sample (the first of equal ones, counting from straight ahead
// counter-clockwise) and the width of the arc around it over which the gain
// stays within 3 dB of the peak; each of the arc's two ends lies where the
// gain first falls more than 3 dB below the peak, interpolated linearly in
// dB between the samples either side.
MainLobe mainLobe(const std::vector<double>& cut);

// The 3 dB beamwidth of a plane's main lobe, degrees (mainLobe's width).
double beamwidth(const std::vector<double>& cut);

// The figures of a pattern whose planes both hold samples. The front-to-rear
// ratio takes the strongest direction in the rear 120 degrees, those within
// 60 degrees of straight back, of either plane.
PatternFigures patternFigures(const RadiationPattern& pattern);

// The radiation pattern of the array over ground: the vertical plane
// through the boom and the plane at the take-off angle.
struct GroundPattern {
    double takeOff = 0;  // degrees of elevation the second plane is taken at
    // The vertical plane through the boom over the top, one sample a degree:
    // sample k ahead at elevation k for k up to 90, behind at elevation
    // 180 - k beyond.
    std::vector<double> elevation;
    // All round at the take-off angle, sampled as RadiationPattern::elements.
    std::vector<double> azimuth;
};

// What a designer reads off a pattern over ground.
struct GroundPatternFigures {
    double maximum = 0;      // dBi, the strongest direction of either plane: 0 dB of the plots
    double takeOff = 0;      // degrees, the lowest elevation of the strongest forward radiation
    double gain = 0;         // dBi at the take-off angle
    double frontToBack = 0;  // dB: that gain less the gain behind at the same elevation
    // The -3 dB span of elevation about the take-off angle, degrees over the
    // top (above 90 lies behind the array), interpolated linearly in dB;
    // not a number on a side where the gain never falls 3 dB.
    double spanLow = NAN;
    double spanHigh = NAN;
};
GroundPatternFigures groundPatternFigures(const GroundPattern& pattern);

}  // namespace torva

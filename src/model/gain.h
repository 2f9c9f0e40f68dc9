#pragma once
// The gain and front-to-back estimate of an array, looked up from a table
// by TAU and SIGMA.

namespace torva {

// Where SIGMA stands against the table: below 0.03 (or not a number), from
// 0.03 to 0.20, or above 0.20.
enum class SigmaRange { Below, Inside, Above };

struct GainEstimate {
    float GAIN = 0;  // approximate forward gain, dBi
    float FB = 0;    // front-to-back, the centre of a +-3 dB range, dB
    SigmaRange sigma = SigmaRange::Inside;
};

// The estimate for TAU and SIGMA. Below the table both figures are 0; above
// it FB is still looked up but the table has no gain, so GAIN stays at
// `lastGain`, the estimate the design had before.
GainEstimate estimateGain(float TAU, float SIGMA, float lastGain);

// The gain over a half-wave dipole, dBd, for a gain in dBi.
float gainOverDipole(float GAIN);

// The ends of the front-to-back range, FB - 3 and FB + 3 dB.
float frontToBackLow(float FB);
float frontToBackHigh(float FB);

}  // namespace torva

#pragma once
#include "design.h"
#include "gain.h"

// Parameter entry's two ways to an array, as numbers: what the entry screen
// makes of the values typed, without its questions. The design holds the
// band (F1, FH, FA) and the rear diameter (DIAR, DIA) already; GAIN holds
// the last estimate, which stays when SIGMA is above the gain table.

namespace torva {

// What parameter entry accepts, and so every design the program makes:
// TAU from 0.76 to 0.98, SIGMA from 0.01 to 0.20, from 4 elements to 65 by
// element count and at most 60 by TAU and SIGMA.
inline constexpr float kLowestTau = 0.76f, kHighestTau = 0.98f;
inline constexpr float kLowestSigma = 0.01f, kHighestSigma = 0.20f;
inline constexpr float kFewestElements = 4.0f;
inline constexpr float kMostElementsByCount = 65.0f;
inline constexpr float kMostElementsByTau = 60.0f;

// The known-design solve moves the band in steps of a thousandth and must
// bring the first spacing within a thousandth of an inch of the typed one.
// On a boom of this many inches and more a quarter of it, the longest
// spacing allowed, is held in single precision only to coarser steps than
// that: no spacing may match there.
inline constexpr float kLongestMatchableBoom_in = 131072.0f;

// TAU and SIGMA as entry takes them.
inline bool tauAccepted(float TAU) { return !(TAU < kLowestTau || TAU > kHighestTau); }
inline bool sigmaAccepted(float SIGMA) { return !(SIGMA < kLowestSigma || SIGMA > kHighestSigma); }

// By TAU and SIGMA: the element count TAU needs to reach FA, the longest
// element, the first spacing from SIGMA, every spacing and the boom, the
// gain and front-to-back estimate, the front diameter; ENTERED. The answer
// says where SIGMA stands against the gain table (the screen's message).
SigmaRange enterByTauSigma(Design& design, float TAU, float SIGMA);

// By the element count and the boom length (inches), for a design that is
// not a known one: TAU for that count over the band, the first spacing for
// the boom, the longest element, SIGMA from the two, the estimate, the
// front diameter; ENTERED.
SigmaRange enterByElementCount(Design& design, float N, float BL);

// The end of the element-count way, once TAU and the first spacing are
// set (a known design's spacing is matched by changing the band): the
// longest element, SIGMA, the estimate, the front diameter; ENTERED.
SigmaRange finishElementCountEntry(Design& design);

}  // namespace torva

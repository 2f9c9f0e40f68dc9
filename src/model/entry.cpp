/*
 * Completes a design from two chosen figures. Each step reads fields that an earlier one stored in
 * the shared Design, so the order matters. Both ways meet in finishEntry, which needs TAU, SIGMA
 * and N set and GAIN still holding the previous estimate.
 */
#include "entry.h"

#include "array.h"

namespace torva {

namespace {

// The estimate and the front diameter, the last steps of either way in.
SigmaRange finishEntry(Design& d) {
    const GainEstimate e = estimateGain(d.TAU, d.SIGMA, d.GAIN);
    d.GAIN = e.GAIN;
    d.FB = e.FB;
    d.DIAF = frontDiameter(d.TAU, d.N, d.DIAR);
    d.ENTERED = 1;
    return e.sigma;
}

}  // namespace

SigmaRange enterByTauSigma(Design& d, float TAU, float SIGMA) {
    d.TAU = TAU;
    d.SIGMA = SIGMA;
    d.N = elementCountForTau(d.F1, d.FA, d.TAU);
    d.L[1] = longestElement(d.F1, d.DIAR);
    d.D[1] = firstSpacingForSigma(d.L[1], d.SIGMA);
    fillSpacingsAndBoom(d);
    return finishEntry(d);
}

SigmaRange enterByElementCount(Design& d, float N, float BL) {
    d.N = N;
    d.TAU = tauForElementCount(d.F1, d.FA, d.N);
    d.BL = BL;
    d.D[1] = firstSpacingForBoom(d.BL, d.TAU, d.N);
    return finishElementCountEntry(d);
}

SigmaRange finishElementCountEntry(Design& d) {
    d.L[1] = longestElement(d.F1, d.DIAR);
    // SIGMA is worked back before finishEntry, whose estimate looks it up.
    d.SIGMA = sigmaForFirstSpacing(d.D[1], d.L[1]);
    return finishEntry(d);
}

}  // namespace torva

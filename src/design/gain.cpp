/*
 * Copies the gain model's estimate into the design and prints its SIGMA verdict; a SIGMA within
 * the limits prints nothing. The old GAIN goes in as an input.
 */
#include "design/gain.h"

#include "model/gain.h"

namespace torva {

void GAIN_FB(Screen& screen, Design& design) {
    const GainEstimate e = estimateGain(design.TAU, design.SIGMA, design.GAIN);
    design.GAIN = e.GAIN;
    design.FB = e.FB;
    printSigmaRange(screen, e.sigma);
}

void printSigmaRange(Screen& screen, SigmaRange range) {
    if (range == SigmaRange::Below) screen.print(" SIGMA IS BELOW LIMIT, GAIN AND F/B SET TO ZERO ");
    else if (range == SigmaRange::Above) screen.print(" SIGMA IS ABOVE LIMIT ");
}

}  // namespace torva

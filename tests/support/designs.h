#pragma once
// The designs the tests work on, built by the model the way parameter entry
// and the calculation build them: no formula of the array is written here.
// A test that needs a value no entry or calculation would give sets it on
// top of one of these.
#include <algorithm>
#include <iterator>
#include <string>

#include "model/array.h"
#include "model/design.h"
#include "model/feeder.h"
#include "model/gain.h"

namespace torva::testing {

// An array entered with its element count and rear element given (a
// recalled or hand-made design; no frequencies): D(1) = 2 SIGMA L(1), the
// spacings and boom, the gain estimate and the front diameter, as parameter
// entry by TAU and SIGMA leaves them.
inline Design enteredArray(float N, float TAU, float SIGMA, float L1, float DIAR, const char* metric = "n") {
    Design d;
    d.METRIC = metric;
    d.N = N;
    d.TAU = TAU;
    d.SIGMA = SIGMA;
    d.DIA = d.DIAR = DIAR;
    d.L[1] = L1;
    d.D[1] = firstSpacingForSigma(L1, SIGMA);
    fillSpacingsAndBoom(d);
    const GainEstimate gain = estimateGain(TAU, SIGMA, d.GAIN);
    d.GAIN = gain.GAIN;
    d.FB = gain.FB;
    d.DIAF = frontDiameter(TAU, N, DIAR);
    d.ENTERED = 1;
    return d;
}

// Parameter entry by TAU and SIGMA for the band F1 to FH: the rear element
// cut for F1 and, unless N is given, the element count TAU needs to reach
// 1.3 FH.
inline Design enteredDesign(float F1, float FH, float TAU, float SIGMA, float DIAR, float N = 0) {
    const float FA = designUpperFrequency(FH);
    Design d = enteredArray(N > 0 ? N : elementCountForTau(F1, FA, TAU), TAU, SIGMA, longestElement(F1, DIAR),
                            DIAR);
    d.F1 = F1;
    d.FH = FH;
    d.FA = FA;
    return d;
}

// What the calculation adds to an entered design for the feeder ZCHAR: the
// element table, both L/D ratios, the dipole impedances and the input
// impedance.
inline Design calculated(Design d, float ZCHAR) {
    fillArrayGeometry(d);
    d.LDR = rearLengthToDiameter(d);
    d.LDF = frontLengthToDiameter(d);
    fillDipoleImpedances(d);
    d.ZCHAR = ZCHAR;
    d.Zin = inputImpedance(ZCHAR, d);
    d.CALCULATED = 1;
    return d;
}

// The same with the feeder found by the search for the wanted input
// impedance.
inline Design calculatedForInput(Design d, float wanted) {
    d = calculated(d, 0);
    return calculated(d, searchFeeder(wanted, d).ZCHAR);
}

// A band design entered and calculated in one step.
inline Design calculatedDesign(float F1, float FH, float TAU, float SIGMA, float DIAR, float N, float ZCHAR) {
    return calculated(enteredDesign(F1, FH, TAU, SIGMA, DIAR, N), ZCHAR);
}

// The design with nothing worked out beyond its parameters: the arrays hold
// only D(1) and L(1), and the boom, gain, apex angle, L/D ratios and
// impedances are 0. A report must work all of them out for itself.
inline Design firstElementOnly(Design d) {
    std::fill(std::begin(d.D) + 2, std::end(d.D), 0.0f);
    std::fill(std::begin(d.L) + 2, std::end(d.L), 0.0f);
    std::fill(std::begin(d.CS), std::end(d.CS), 0.0f);
    d.BL = d.GAIN = d.FB = d.ALPHA = d.LDR = d.LDF = d.ZAF = d.ZAR = d.MSF = d.Zin = 0;
    return d;
}

// The worked design: 14 to 30 MHz, 1-inch rear element, TAU 0.9,
// SIGMA 0.16; eleven elements, D(1) 137.648 inches, boom 896.528 inches.
inline Design workedDesign(const char* metric = "n") {
    Design d = enteredDesign(14, 30, 0.9f, 0.16f, 1);
    d.METRIC = metric;
    return d;
}

// The worked design calculated for the feeder ZCHAR (73 ohms gives an input
// impedance of 66 ohms, 274 ohms one of 199).
inline Design workedCalculated(float ZCHAR, const char* metric = "n") {
    return calculated(workedDesign(metric), ZCHAR);
}

// The small array of the golden model files: 4 elements, rear element 400
// inches, TAU 0.9, 1.5-inch elements, named for 14 to 30 MHz; SIGMA 0.16
// (first spacing 128 inches) and a 112.5-ohm feeder unless told otherwise.
inline Design fourElements(float SIGMA = 0.16f, float ZCHAR = 112.5f) {
    Design d = calculated(enteredArray(4, 0.9f, SIGMA, 400, 1.5f), ZCHAR);
    d.F1 = 14;
    d.FH = 30;
    d.FA = designUpperFrequency(30);
    return d;
}

// Every field of the record, byte for byte.
inline std::string recordBytes(const Design& d) {
    std::string out;
    auto add = [&out](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    for (const float* f : {&d.F1, &d.FH, &d.FA, &d.TAU, &d.SIGMA, &d.ALPHA, &d.N, &d.BL, &d.DIA, &d.DIAF, &d.DIAR,
                           &d.ZCHAR, &d.GAIN, &d.FB, &d.LDR, &d.LDF, &d.ZAF, &d.ZAR, &d.MSF, &d.Zin, &d.FLDIA,
                           &d.FLSPC, &d.ENTERED, &d.CALCULATED, &d.S, &d.BLFT})
        add(f, sizeof *f);
    add(&d.FULLFORMAT, sizeof d.FULLFORMAT);
    add(d.D, sizeof d.D);
    add(d.L, sizeof d.L);
    add(d.CS, sizeof d.CS);
    for (const std::string* t : {&d.FLSQR, &d.TITLE, &d.METRIC, &d.STARTKEY, &d.SAVEKEY, &d.TAUSIGMA, &d.KNOWN})
        out += std::to_string(t->size()) + ":" + *t;
    return out;
}

}  // namespace torva::testing

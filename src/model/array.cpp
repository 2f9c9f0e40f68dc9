/*
 * Works out the sizes and positions of an array whose elements and spacings shrink by the factor
 * TAU. The small functions on plain floats give the starting values, and the fill functions then
 * carry D[1] and L[1] through the record by repeated multiplication with TAU. The fill functions
 * use N as an array bound without checking it, so elementCountFits has to hold first. Each stored
 * step is rounded to float, so regrouping the arithmetic can change the last digits.
 */
#include "array.h"

#include <cmath>

namespace torva {

namespace {

// The known-design solve stops within this distance of the typed spacing,
// inches.
constexpr float kSpacingTolerance = 0.001f;
// Ordinary designs settle within a few thousand passes. Beyond this many
// the spacing cannot be reached: on a long boom single precision cannot hold
// a spacing to a thousandth of an inch, and a spacing the series cannot
// form drives the frequencies to the ends of the number range.
constexpr long kMaxSolvePasses = 200000;

}  // namespace

float designUpperFrequency(float FH) { return float(double(1.3f) * double(FH)); }

float longestElement(float F1, float DIAR) {
    float L1 = float(double(6022.08f) / double(F1));
    // The second test sees the length already shortened by the first. At F1 = 14 and DIAR = 5,
    // 430.1 / 5 = 86 gives 421.7, then 421.7 / 5 = 84.3 gives 413.3.
    if (double(L1) / double(DIAR) < 105.0) L1 = float(5904.0 / double(F1));
    if (double(L1) / double(DIAR) < 85.0) L1 = float(double(5785.92f) / double(F1));
    return L1;
}

float optimumSigma(float TAU) { return float(double(0.243f) * double(TAU) - double(0.051f)); }

float elementCountForTau(float F1, float FA, float TAU) {
    // N elements span N - 1 steps, hence the 1 added: F1 = 14, FA = 39 and TAU = 0.9 give 9.72 +
    // 1, rounded to 11.
    return float(std::nearbyint(std::log(double(F1) / double(FA)) / std::log(double(TAU)) + 1.0));
}

float tauForElementCount(float F1, float FA, float N) {
    // The factor 0.434294 turns the natural logarithm into a decimal one to suit the power of 10
    // below. N must be above 1.
    const double exponent = std::log(double(F1) / double(FA)) * double(0.434294f) / (double(N) - 1.0);
    return float(std::pow(10.0, exponent));
}

float firstSpacingForBoom(float BL, float TAU, float N) {
    const double tau = TAU;
    // The divisor is the sum 1 + TAU + ... + TAU^(N-2): for TAU = 0.9 and N = 4 it is 2.71, so a
    // boom of 271 starts with 100. TAU = 1 would make it 0 / 0.
    return float(double(BL) / ((std::pow(tau, double(N) - 1.0) - 1.0) / (tau - 1.0)));
}

float firstSpacingForSigma(float L1, float SIGMA) { return float(double(L1) * double(SIGMA) * 2.0); }

float sigmaForFirstSpacing(float D1, float L1) { return float(double(D1) / (2.0 * double(L1))); }

float frontDiameter(float TAU, float N, float DIAR) {
    return float(std::pow(double(TAU), double(N) - 1.0) * double(DIAR));
}

bool matchInitialSpacing(Design& d) {
    for (long pass = 0; pass < kMaxSolvePasses; ++pass) {
        const float diff = float(double(d.S) - double(d.D[1]));
        // Raising FA lowers TAU, which gives the first spacing a larger share of the fixed boom,
        // so D(1) grows towards S.
        if (diff > kSpacingTolerance) {
            d.FA = float(double(1.001f) * double(d.FA));
            d.FH = float(double(1.001f) * double(d.FH));
        } else if (diff < -kSpacingTolerance) {
            d.FA = float(double(0.999f) * double(d.FA));
            d.FH = float(double(0.999f) * double(d.FH));
        } else {
            // A NaN difference fails both comparisons above and also lands here, so it must be
            // told apart from a match.
            return !std::isnan(diff);
        }
        d.TAU = tauForElementCount(d.F1, d.FA, d.N);
        d.D[1] = firstSpacingForBoom(d.BL, d.TAU, d.N);
    }
    return false;
}

void fillSpacingsAndBoom(Design& d) {
    const int n = int(d.N);
    // Any earlier boom length is replaced by the sum, which starts with the first spacing.
    d.BL = d.D[1];
    for (int i = 2; i <= n - 1; ++i) {
        d.D[i] = float(double(d.D[i - 1]) * double(d.TAU));
        d.BL = float(double(d.BL) + double(d.D[i]));
    }
}

void fillArrayGeometry(Design& d) {
    const int n = int(d.N);
    fillSpacingsAndBoom(d);
    d.CS[0] = 0;
    // Adds the same spacings in the same order and rounding as the boom sum, which is what makes
    // the last position match BL.
    for (int i = 1; i <= n - 1; ++i) d.CS[i] = float(double(d.D[i]) + double(d.CS[i - 1]));
    for (int i = 2; i <= n; ++i) d.L[i] = float(double(d.TAU) * double(d.L[i - 1]));
}

void calculateElements(Design& d) {
    fillArrayGeometry(d);
    d.LDR = rearLengthToDiameter(d);
    d.LDF = frontLengthToDiameter(d);
}

bool frontElementTooThick(const Design& d) { return d.LDF < 10.0f; }

ElementDiameters elementDiameters(const Design& d) {
    ElementDiameters dia{};
    const int n = int(d.N);
    dia[1] = d.DIAR;
    for (int i = 2; i <= n; ++i) dia[size_t(i)] = float(double(d.TAU) * double(dia[size_t(i - 1)]));
    return dia;
}

float totalElementLength(const Design& d) {
    const int n = int(d.N);
    float total = d.L[1];
    for (int i = 2; i <= n; ++i) total = float(double(d.L[i]) + double(total));
    return total;
}

float lengthToDiameter(float length, float diameter) { return float(double(length) / double(diameter)); }

float rearLengthToDiameter(const Design& d) { return lengthToDiameter(d.L[1], d.DIAR); }

float frontLengthToDiameter(const Design& d) { return lengthToDiameter(d.L[int(d.N)], d.DIAF); }

float halfApexAngle(const Design& d) {
    return float(std::atan((1.0 - double(d.TAU)) / (4.0 * double(d.SIGMA))) * 57.29582790879778);
}

bool terminationAdvised(const Design& d) {
    return double(d.BL) > double(d.L[int(d.N)]) / 2 && d.TAU < 0.93f;
}

bool elementCountFits(float N) {
    // 65 is the last index of L, and NaN or infinity must be refused before N is converted to int.
    return std::isfinite(N) && N >= 1.0f && N <= 65.0f && std::nearbyint(N) == N;
}

}  // namespace torva

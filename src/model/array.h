#pragma once
// The geometry of the log-periodic array: every element and spacing follows
// from the rear element by the ratio TAU. All values are singles, worked
// out in double and rounded to single where the record stores them.
#include <array>

#include "design.h"

namespace torva {

// The shortest element is cut for 1.3 times the highest frequency.
float designUpperFrequency(float FH);

// The rear element is cut near a half wavelength at F1: a thin tube a little
// longer, a thick one a little shorter. Inches.
float longestElement(float F1, float DIAR);

// The SIGMA that gives the most gain for this TAU (advice only).
float optimumSigma(float TAU);

// Elements needed to go from FA down to F1 in steps of TAU, to the nearest
// whole number (halves to even).
float elementCountForTau(float F1, float FA, float TAU);

// TAU that takes N elements from FA down to F1.
float tauForElementCount(float F1, float FA, float N);

// The first of N - 1 spacings in the ratio TAU that add up to the boom BL.
float firstSpacingForBoom(float BL, float TAU, float N);

// The first spacing D(1) = 2 SIGMA L(1), and SIGMA back from it.
float firstSpacingForSigma(float L1, float SIGMA);
float sigmaForFirstSpacing(float D1, float L1);

// The front element's diameter, scaled from the rear one like the lengths.
float frontDiameter(float TAU, float N, float DIAR);

// The known-design solve: scales FH and FA (F1 stays) by 0.1 % a pass until
// the first spacing of the series D(1) comes within a thousandth of an inch
// of the typed spacing S, updating TAU and D(1) as it goes. The up and down
// factors do not cancel, so the passes creep towards the spacing. Returns
// false when the pass bound is reached or the series no longer gives a
// spacing to compare.
bool matchInitialSpacing(Design& design);

// Spacings D(2)..D(N-1), each TAU times the one before, and the boom BL as
// their sum, added in index order in single precision.
void fillSpacingsAndBoom(Design& design);

// The whole array from D(1), L(1) and TAU: spacings and boom as above, the
// running positions CS(0)..CS(N-1) (CS(N-1) equals BL exactly), and the
// lengths L(2)..L(N).
void fillArrayGeometry(Design& design);

// The element tables of the calculation: the whole array (fillArrayGeometry)
// and the length over diameter of the rear and front elements, LDR and LDF.
void calculateElements(Design& design);

// The dipole impedance formulas hold only for elements much longer than
// they are thick: a front element with LDF below 10 stops the calculation.
bool frontElementTooThick(const Design& design);

// Element diameters, index 1 (rear, DIAR) to N; each element is TAU times
// as thick as the one behind it, carried as a running product as it would be
// cut from tubing one size after another. Index 0 is unused.
using ElementDiameters = std::array<float, 66>;
ElementDiameters elementDiameters(const Design& design);

// The sum of the element lengths L(1)..L(N), in index order.
float totalElementLength(const Design& design);

// Length over diameter of an element.
float lengthToDiameter(float length, float diameter);

// LDR of the rear element and LDF of the front one.
float rearLengthToDiameter(const Design& design);
float frontLengthToDiameter(const Design& design);

// The half apex angle ALPHA in degrees, arctan((1 - TAU) / (4 SIGMA)), with
// degrees per radian taken as 180 / 3.14159, as the program always has.
float halfApexAngle(const Design& design);

// A rear termination pays off on a long boom (longer than half the front
// element) with closely spaced elements (TAU below 0.93).
bool terminationAdvised(const Design& design);

// The per-element arrays hold 65 elements: a design can be calculated,
// reported, exported or drawn only when its count is a whole number from 1
// to 65 (a recalled file can hold anything).
bool elementCountFits(float N);

}  // namespace torva

#pragma once
// The feeder of the array: the dipole impedances, the input impedance a
// feeder gives, the search for the feeder that gives a wanted input
// impedance, the balun it needs, and the two-tube feedline that makes it.
#include <string>

#include "design.h"

namespace torva {

// Average characteristic impedance of a dipole, 120 ln(L/d) - 270 ohms.
float dipoleImpedance(float length, float diameter);

// Fills ZAF and ZAR, the average characteristic impedances of the front and
// rear dipoles, and MSF, the mean spacing factor SIGMA / sqrt(TAU), from the
// element lengths L(N) and L(1).
void fillDipoleImpedances(Design& design);

// The array's input impedance when fed through a feeder of impedance zchar
// (needs ZAF and MSF filled).
float inputImpedance(float zchar, const Design& design);

// The input impedance formula needs a positive front-dipole impedance times
// spacing factor (ZAF and MSF filled); SIGMA of 0 or below, or a broken
// front element, leaves none, and no feeder can be found.
bool feederFormulaUsable(const Design& design);

// The feeders the calculation works with: the search for a wanted input
// impedance tries whole ohms from the lowest kept feeder up and gives up
// above the highest. Every search of the program starts at the lowest kept
// feeder, so a feeder it chooses survives a parameter file.
inline constexpr float kLowestKeptFeeder = 73.0f;  // ohms
inline constexpr float kHighestFeeder = 600.0f;    // ohms

// A feeder impedance already in the record (recalled, or chosen before) is
// offered for keeping when it is above 72 ohms (a whole ohm below the
// lowest kept feeder, where the search starts); otherwise the calculation
// asks for the wanted input impedance.
bool feederToKeep(float ZCHAR);

// The result of the feeder search.
struct FeederChoice {
    float ZCHAR = 0;     // feeder impedance, ohms
    float Zin = 0;       // the input impedance it gives, ohms
    bool found = false;  // false when even 600 ohms do not reach the wanted impedance
};

// The smallest whole feeder impedance from 73 ohms up whose input impedance
// comes within 1 ohm below `wanted`; the search gives up above 600 ohms.
FeederChoice searchFeeder(float wanted, const Design& design);

// The balun the input impedance calls for.
enum class Balun { None, OneToOne, TwoToOne, FourToOne };
Balun balunFor(float Zin);

// The balun as every screen and file names it: "1:1", "2:1", "4:1"; "no"
// for none.
std::string balunName(Balun balun);

// The baluns the program advises, from the lowest ratio up.
inline constexpr Balun kBaluns[] = {Balun::OneToOne, Balun::TwoToOne, Balun::FourToOne};

// The impedance a balun presents to the array when its other side is on
// 50-ohm coax: 50, 100 and 200 ohms for 1:1, 2:1 and 4:1; with no balun the
// coax itself, 50 ohms.
float balunReference(Balun balun);

// A low feeder impedance together with a low TAU lets a narrow resonance
// appear inside the band.
bool anomalousResonanceLikely(float ZCHAR, float TAU);

// A square tube behaves like a round tube 1.18 times its side.
inline constexpr float kSquareTubeFactor = 1.18f;

// Centre-to-centre spacing of two round tubes of diameter `diameter` that
// gives the feeder impedance zchar: the wide-spacing form
// Zo = 276 log10(2S/d) from 300 ohms up, the exact Zo = 120 arccosh(S/d)
// below.
float tubeSpacing(float zchar, float diameter);

struct FeedlineSize {
    float FLDIA = 0;  // tube diameter or square side, inches
    float FLSPC = 0;  // centre-to-centre spacing, inches
};

// The feedline of two tubes for the feeder impedance zchar; a square tube's
// side is taken 1.18 times as wide for the spacing and then back, so FLDIA
// comes out as the side rounded through both steps.
FeedlineSize feedlineSize(float zchar, float typedDiameter, bool square);

// Another feeder for a calculated array, with everything that follows from
// it: ZCHAR, the input impedance the formula gives for it (the dipole
// impedances taken from the element table, the record's own left as they
// are) and, once the feedline utility has sized the tubes, their spacing
// for the new impedance with the same tubes.
void changeFeeder(Design& design, float zchar);

// The array with another feeder (changeFeeder on a copy).
Design withFeeder(const Design& array, float zchar);

}  // namespace torva

#pragma once
#include <string>

#include "model/design.h"

namespace torva {

// The answers typed during a NEC export.
struct NecAnswers {
    std::string DESC;      // second comment card
    std::string NAMEDATE;  // text of the CE card
    float SHORTD = 0;      // rear termination wire behind the rear element, inches; 0: none
    bool vertical = false; // turn the elements to vertical polarisation
    bool ground = false;   // place the array above real ground
    float HGT = 0;         // height above ground, feet
    float EPSR = 0;        // ground relative dielectric constant
    float SIGG = 0;        // ground conductivity, S/m
    float THETA = 0;       // angle from zenith of the azimuth pattern, degrees
    float FSTART = 0;      // first frequency of the sweep, MHz
    float FSTEP = 0;       // frequency step, MHz
    float NFREQ = 0;       // number of frequencies
};

// The whole NEC-2 card deck, CR LF after every card. The design must hold a
// whole element count from 1 to 65.
std::string necDeck(const Design& design, const NecAnswers& answers);

}  // namespace torva

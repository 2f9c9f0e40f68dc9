#pragma once
#include <string>

namespace torva {

// The one antenna design of the run. Every number is a single-precision
// value: lengths in inches, frequencies in MHz, whatever the display unit.
// Computations run in double and are rounded to float when stored.
struct Design {
    float F1 = 0;     // lowest design frequency, MHz
    float FH = 0;     // highest design frequency, MHz
    float FA = 0;     // design upper frequency 1.3 x FH, MHz; the shortest element is cut for it
    float TAU = 0;    // design ratio L(n+1)/L(n) = D(n+1)/D(n)
    float SIGMA = 0;  // relative spacing D(1)/(2 L(1))
    float ALPHA = 0;  // half apex angle, degrees
    float N = 0;      // number of elements (a single; a recalled one may hold a fraction)
    float BL = 0;     // boom length, the sum of the spacings, inches
    float DIA = 0;    // element diameter kept for the parameter files and wire models, inches
    float DIAF = 0;   // front (shortest) element diameter, inches
    float DIAR = 0;   // rear (longest) element diameter, inches
    float ZCHAR = 0;  // feeder characteristic impedance, ohms; below 1: none chosen yet
    float GAIN = 0;   // approximate forward gain, dBi
    float FB = 0;     // front-to-back estimate (centre of the +-3 dB range), dB
    float LDR = 0;    // rear element length / diameter
    float LDF = 0;    // front element length / diameter
    float ZAF = 0;    // average characteristic impedance of the front dipole, ohms
    float ZAR = 0;    // average characteristic impedance of the rear dipole, ohms
    float MSF = 0;    // mean spacing factor SIGMA / sqrt(TAU)
    float Zin = 0;    // antenna input impedance resulting from ZCHAR, ohms
    float FLDIA = 0;  // feedline tube outside diameter or square side, inches
    float FLSPC = 0;  // feedline centre-to-centre spacing, inches
    std::string FLSQR;                      // "Y" when the feedline is square tubing
    std::string TITLE = " Untitled Design ";  // design name, shown by the layout viewer
    std::string METRIC;                     // metric display exactly when "Y"
    float ENTERED = 0;     // 1 once a complete parameter set is in the record
    float CALCULATED = 0;  // 1 once the per-element arrays are filled for these parameters
    bool FULLFORMAT = false;  // parameter saves write the full .LPD file once set

    float D[65] = {};   // D(i): spacing from element i to element i+1, inches; D(0) unused
    float L[66] = {};   // L(i): length of element i (1 = rear, longest), inches; L(0) unused
    float CS[66] = {};  // CS(i): distance of element i+1 from element 1, inches

    // Answers kept for the rest of the run; no file stores them.
    std::string STARTKEY;   // the key that answered the opening instructions question
    std::string SAVEKEY;    // the save-menu key that chose the last export (A/a or 4/$)
    std::string TAUSIGMA;   // parameter entry: answer to the TAU/SIGMA method question
    std::string KNOWN;      // parameter entry: answer to the known-design question
    float S = 0;            // parameter entry: typed initial spacing D(1) of a known design, inches
    float BLFT = 0;         // parameter entry: boom length typed in feet
};

// Metric display holds exactly when METRIC is "Y".
inline bool metricDisplay(const Design& d) { return d.METRIC == "Y"; }

}  // namespace torva

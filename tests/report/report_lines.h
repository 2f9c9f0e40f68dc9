#pragma once
// The report of the worked design (calculated for a 73-ohm feeder, the
// feedline utility never run), line by line, shared by the report tests.
#include <string>
#include <vector>

#include "support/readback.h"

namespace torva::testing {

template <class... Parts>
std::vector<std::string> joined(const Parts&... parts) {
    std::vector<std::string> out;
    (out.insert(out.end(), parts.begin(), parts.end()), ...);
    return out;
}

inline const std::vector<std::string> kPortHeading = {" ", "Calculation of Design: "};
inline const std::vector<std::string> kPrinterHeading = {"Calculation of LPDA Design: "};

inline const std::vector<std::string> kInchSpacings = {
    "  ",
    "Element Spacing:          Cumulative Spacing:     ",
    "D 1 = 137.648 inches     137.648 inches",
    "D 2 = 123.883 inches     261.530 inches",
    "D 3 = 111.495 inches     373.025 inches",
    "D 4 = 100.345 inches     473.370 inches",
    "D 5 =  90.311 inches     563.680 inches",
    "D 6 =  81.279 inches     644.960 inches",
    "D 7 =  73.152 inches     718.112 inches",
    "D 8 =  65.836 inches     783.948 inches",
    "D 9 =  59.253 inches     843.201 inches",
    "D 10 =  53.327 inches     896.528 inches",
    "  ",
};

inline const std::vector<std::string> kInchElements = {
    "  ",
    "L( 1 ) =  430.149 inches,  Elem. Dia. =1.000 inches",
    "L( 2) =  387.134 inches,  Elem. Dia. =0.900 inches",
    "L( 3) =  348.420 inches,  Elem. Dia. =0.810 inches",
    "L( 4) =  313.578 inches,  Elem. Dia. =0.729 inches",
    "L( 5) =  282.220 inches,  Elem. Dia. =0.656 inches",
    "L( 6) =  253.998 inches,  Elem. Dia. =0.590 inches",
    "L( 7) =  228.599 inches,  Elem. Dia. =0.531 inches",
    "L( 8) =  205.739 inches,  Elem. Dia. =0.478 inches",
    "L( 9) =  185.165 inches,  Elem. Dia. =0.430 inches",
    "L( 10) =  166.648 inches,  Elem. Dia. =0.387 inches",
    "L( 11) =  149.984 inches,  Elem. Dia. =0.349 inches",
    "  ",
};

// The feeder block for ZCHAR 73 without feedline lines.
inline const std::vector<std::string> kFeeder73 = {
    "Characteristic Z of Feedline =  73 ohms",
    "Ave. Z of front dipole = 457.7 ohms",
    "Ave. Z of rear dipole = 457.7 ohms",
    "Mean Spacing Factor = 0.169",
    "Input Resistance =  66 ohms",
    "  ",
};

inline const std::vector<std::string> kShape = {"TAU = 0.90", "SIGMA = 0.16"};
inline const std::vector<std::string> kAlpha = {"ALPHA =  8.9 Degrees"};
inline const std::vector<std::string> kFigures = {
    "Approximate Gain =  8 dBi (  5.85 dBd )",
    "Front-to-Back =  17 to  23 dB",
    "Number of Elements =  11",
};
inline const std::vector<std::string> kFrequencies = {
    "Lowest Frequency =  14 MHz",
    "Highest Frequency =  30 MHz",
    "A feedline termination is recommended for this design!",
    "  ",
};

// The summary's mechanical lines, inch display, on the port and the screen.
inline const std::vector<std::string> kInchMechanics = {
    "Boomlength =   896.528 inches (  74.7 feet )",
    "Rear-Element Diameter = 1.000 inches ,L/D =   430.1",
    "Front-Element Diameter = 0.349 inches ,L/D =   430.1",
};

// The whole report of the worked design on LPT1, inch display.
inline std::vector<std::string> inchPortReport() {
    return joined(kPortHeading, kInchSpacings, kInchElements, kFeeder73, kShape, kAlpha, kFigures,
                  kInchMechanics, kFrequencies);
}

// The same on the default printer: its own heading, no ALPHA line and
// narrower boom and L/D fields.
inline std::vector<std::string> inchPrinterReport() {
    const std::vector<std::string> mechanics = {
        "Boomlength =  896.528 inches (  74.7 feet )",
        "Rear-Element Diameter = 1.000 inches ,L/D =  430.1",
        "Front-Element Diameter = 0.349 inches ,L/D =  430.1",
    };
    return joined(kPrinterHeading, kInchSpacings, kInchElements, kFeeder73, kShape, kFigures,
                  mechanics, kFrequencies);
}

}  // namespace torva::testing

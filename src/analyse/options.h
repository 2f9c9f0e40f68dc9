#pragma once
#include <optional>
#include <string>

#include "engine/nec/ground.h"
#include "engine/searches/height_scan.h"
#include "model/units.h"

namespace torva {

// What the command line of torva-analyse asks for.
struct AnalyseOptions {
    std::string designFile;   // .LPD or .LPA
    std::string csvFile;      // empty or "-": the CSV goes to standard output
    std::string s1pFile;      // empty: no Touchstone file; "-": standard output
    std::string necFile;      // empty: no NEC deck of the analysis; "-": standard output
    bool tune = false;        // tune the feeder first and analyse with the chosen one
    unsigned jobs = 0;        // engines at once; 0: one per online processor
    std::optional<float> zin; // the wanted input impedance, as the calculation asks for it
    // The array optimised in the engine first, within these limits (each
    // unset: the band picture's default), the chosen design analysed.
    bool optimise = false;
    std::optional<float> boom_in;           // the longest boom, inches
    std::optional<LengthUnit> boomUnit;     // the unit it was given in, for the table and refusals
    std::optional<int> mostElements;        // 4 to 65
    std::optional<double> worstSwr;         // 1 or more
    std::optional<double> lowestFrontToBack;  // dB
    std::string outFile;      // the chosen design as a parameter file (.LPD full, .LPA short; "-": standard output)
    std::string tableFile;    // the tuning's or the optimisation's table as CSV
    std::optional<double> patternMHz;  // the pattern at this frequency in place of the band's CSV
    std::string pngFile;      // the band picture as the window draws it
    // Where the band is analysed: --ground, --height (inches here, with the
    // unit it was given in), --vertical.
    Ground ground;
    bool heightGiven = false;
    // The boom's heights scanned over the ground (inches), in place of the
    // band's table; the unit they were given in says them.
    std::optional<HeightRange> heightScan;
    std::optional<LengthUnit> heightScanUnit;
    // The bands that matter: "amateur", ranges "14-14.35,21-21.45", or
    // empty for the whole band.
    std::string bands;
    bool help = false;
    bool version = false;
    std::string error;        // the one line for standard error (usage fault)
};

AnalyseOptions parseAnalyseOptions(int argc, char** argv);

// Answers --help (usage on standard output), --version (one line) and a
// usage fault (one line on standard error); returns the exit status then
// (0, 0, 2), nothing when the analysis is to run.
std::optional<int> answerAnalyseOptions(const AnalyseOptions& options);

}  // namespace torva

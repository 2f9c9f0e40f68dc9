#pragma once
#include <functional>
#include <string>

#include "engine/nec/ground.h"
#include "engine/figures/pattern_figures.h"
#include "engine/processes/run.h"
#include "model/design.h"

// The radiation pattern of the array at one frequency, computed in the
// NEC-2 engine and read with the figures a designer reads off it.

namespace torva {

// A pattern at one frequency, in free space or over ground.
struct PatternAnalysis {
    AnalysisEnd end = AnalysisEnd::Done;
    std::string problem;  // the one line that says what went wrong, when Failed
    // When Done in free space: the plane of the elements and the plane
    // through the boom, and their figures.
    RadiationPattern freeSpace;
    PatternFigures freeSpaceFigures;
    // When Done over ground: the elevation through the boom and the azimuth
    // at the take-off angle, and their figures.
    GroundPattern overGround;
    GroundPatternFigures overGroundFigures;
};

// The pattern of the array at `frequency`, MHz, over `ground` (a ground it
// can stand over, AnalysisContext::takeGround): in free space its two
// planes; over ground the elevation through the boom and the azimuth at
// `takeOff_deg` degrees of elevation (the band's take-off angle there; the
// horizon when that is not a number). One engine run in a private folder
// that is removed afterwards, however it ends. `keepGoing` is asked once
// the engine has started and before every wait for it; false stops it
// (Stopped). Failed, with its one line: a design the engine cannot model
// (no engine starts), an engine that could not start or failed, an output
// that holds no pattern.
PatternAnalysis analysePattern(const Design& design, const Ground& ground, double frequency, double takeOff_deg,
                               const std::function<bool()>& keepGoing);

}  // namespace torva

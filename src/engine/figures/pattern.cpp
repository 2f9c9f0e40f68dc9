/*
 * Computes one radiation pattern by building a model, running the engine once on it and reading
 * the output back into samples and figures. Whether the ground counts as over ground decides the
 * model, the reader and the half of the result that is filled; the other half keeps its defaults.
 */
#include "engine/figures/pattern.h"

#include <cmath>
#include <optional>

#include "engine/nec/deck.h"
#include "engine/processes/jobs.h"
#include "engine/nec/output.h"
#include "format/text.h"

namespace torva {

PatternAnalysis analysePattern(const Design& d, const Ground& ground, double frequency, double takeOff_deg,
                               const std::function<bool()>& keepGoing) {
    PatternAnalysis result;
    auto failed = [&result](const std::string& problem) {
        result.end = AnalysisEnd::Failed;
        result.problem = problem;
        return result;
    };
    // The design is checked first so that a refused one never reaches the model builders or the
    // engine.
    if (std::string refusal = modelRefusal(d); !refusal.empty()) return failed(refusal);
    const bool overGround = ground.overGround();
    // This one value goes into both the model and the reader of its output, so the two must not be
    // given different angles.
    const double takeOff = std::isfinite(takeOff_deg) ? takeOff_deg : 0;
    const std::vector<int> segments = modelSegments(d);
    const std::string model = overGround ? groundPatternModel(d, segments, frequency, ground, takeOff)
                                         : patternModel(d, segments, frequency);
    const EngineRun run = runEngineOnce(model, frequency, keepGoing);
    // A stopped run leaves here as well as a failed one, with its end and problem passed on
    // unchanged.
    if (run.end != AnalysisEnd::Done) {
        result.end = run.end;
        result.problem = run.problem;
        return result;
    }
    // No blank follows "at" because a positive number already prints with one in front.
    const std::string noPattern = cat("The output of nec2c at", frequency, " MHz holds no radiation pattern.");
    if (overGround) {
        const std::optional<GroundPattern> pattern = readGroundPatternOutput(run.output, takeOff);
        if (!pattern) return failed(noPattern);
        result.overGround = *pattern;
        result.overGroundFigures = groundPatternFigures(*pattern);
    } else {
        const std::optional<RadiationPattern> pattern = readPatternOutput(run.output);
        if (!pattern) return failed(noPattern);
        result.freeSpace = *pattern;
        result.freeSpaceFigures = patternFigures(*pattern);
    }
    return result;
}

}  // namespace torva

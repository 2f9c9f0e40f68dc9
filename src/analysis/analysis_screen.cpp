/*
 * Sweeps the design's band and draws the result, unless a guard refuses the design or the sweep
 * stops or fails.
 */
#include "analysis/analysis.h"
#include "analysis/screens.h"
#include "design/guard.h"

namespace torva {

void analysisScreen(Screen& screen, Design& design) {
    screen.clear();
    // The element count is checked only once the first guard lets the design through.
    if (refuseUntilCalculated(screen, design) || refuseUnfitElementCount(screen, design)) return;
    const BandAnalysis band = analyseBand(screen, design, sweepFrequencies(design, kSweepFrequencies));
    // A stopped sweep returns without a picture or message.
    if (band.end == AnalysisEnd::Stopped) return;
    if (band.end == AnalysisEnd::Failed) {
        screen.clear();
        screen.print(band.problem);
        screen.print(" ");
        screen.continuePrompt();
        return;
    }
    drawBandAnalysis(screen, design, band.points);
    screen.locate(28, 1);
    screen.continuePrompt();
}

}  // namespace torva

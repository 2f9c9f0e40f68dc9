#pragma once
#include <string>

#include "engine/figures/bands.h"
#include "engine/nec/ground.h"
#include "model/design.h"

// Where a run analyses the array, as one record: created when the run
// starts, beside the design record, and passed by reference to whatever
// analyses, as an engine library passes its context through its calls. A
// ground gets in only through takeGround, which refuses one the array
// cannot stand over, so everything that analyses over the context's ground
// may take that for granted.

namespace torva {

class AnalysisContext {
public:
    // Where the array is analysed now: free space until a ground is taken.
    const Ground& ground() const { return ground_; }

    // Takes `ground` for the analyses that follow and answers "" when
    // `design` can stand over it; otherwise keeps the place as it was and
    // answers the one line why (groundRefusal).
    std::string takeGround(const Design& design, const Ground& ground);

    // Free space, where every array can be analysed.
    void takeFreeSpace() { ground_ = Ground(); }

    // The place kept for `design`, another design than the one the ground
    // was taken for (a new or recalled design, a feeder kept): a ground it
    // can no longer stand over (longer elements, a higher band) gives way to
    // free space, and the answer is the one line why; "" when the place
    // stays.
    std::string keepFor(const Design& design);

    // The bands that matter: the whole band until others are taken.
    const BandsThatMatter& bands() const { return bands_; }
    void takeBands(const BandsThatMatter& bands) { bands_ = bands; }

    // The bands kept for `design`, another design than the one they were
    // chosen for (keepBandsFor): "" when they stay as they were, or the one
    // line that tells the user what they are now.
    std::string keepBandsFor(const Design& design) { return torva::keepBandsFor(design, bands_); }

private:
    Ground ground_;
    BandsThatMatter bands_;
};

}  // namespace torva

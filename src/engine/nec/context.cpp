/*
 * Stores a ground only once groundRefusal accepts it for the design.
 */
#include "engine/nec/context.h"

namespace torva {

std::string AnalysisContext::takeGround(const Design& design, const Ground& ground) {
    std::string refusal = groundRefusal(design, ground);
    if (refusal.empty()) ground_ = ground;
    return refusal;
}

std::string AnalysisContext::keepFor(const Design& design) {
    std::string refusal = takeGround(design, Ground(ground_));
    // A refusal leaves the old ground stored, so it is dropped here.
    if (!refusal.empty()) takeFreeSpace();
    return refusal;
}

}  // namespace torva

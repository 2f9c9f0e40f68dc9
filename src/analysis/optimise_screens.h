#pragma once
#include <optional>
#include <string>
#include <vector>

#include "console/screen.h"
#include "engine/figures/band.h"
#include "engine/nec/context.h"
#include "engine/searches/optimise.h"
#include "model/design.h"

namespace torva {

// The one line that says what keeping the chosen design changes: TAU, the
// element count, the feeder and the boom (feet, or metres for a metric
// display).
std::string changeLine(const Design& before, const Design& after);

// Key O of the band picture: the limits asked (Enter alone keeps each
// default, Escape at any of them returns with nothing done), the search
// with its progress screen, then the result screen: the current design
// (`current`, its free-space points) and the best few side by side, the
// gain curves of the current and the chosen design. The search measures in
// free space; its screens say so, and that it is not over the band
// picture's ground when the context places the array over one. Key K there
// makes the chosen design the current one, says what changed and answers
// true once the user has read it; any other key leaves the design as it
// was and answers false.
bool optimiseScreen(Screen& screen, Design& design, const std::vector<BandPoint>& current,
                    const AnalysisContext& context);

}  // namespace torva

#pragma once
#include <string>
#include <vector>

#include "console/screen.h"
#include "engine/figures/band.h"
#include "engine/nec/context.h"
#include "engine/figures/figures.h"
#include "engine/searches/tune.h"
#include "model/design.h"
#include "model/feeder.h"

namespace torva {

// The result screen's two rows on the balun: the one the calculation will
// advise (its table rule on the formula's Zin; None below 30 ohms) with its
// worst SWR in the engine, and the engine's best of the three when that is
// another one and does better.
std::vector<std::string> balunAdviceRows(Balun advised, const BalunFit& advice, const BalunFit& best);

// Key T of the band picture: the tuning with its progress screen (where the
// context places the array, as the band picture analyses it, `current`
// being its points there; both screens say where), then the result screen,
// which also sets the balun the calculation will advise for the chosen
// feeder against the engine's best. Key K there keeps the chosen feeder
// (withFeeder) and answers true once the user has read what changed; any
// other key leaves the design as it was and answers false.
bool feederTuningScreen(Screen& screen, Design& design, const std::vector<BandPoint>& current,
                        const AnalysisContext& context);

}  // namespace torva

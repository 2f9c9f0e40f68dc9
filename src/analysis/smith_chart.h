#pragma once
#include <cstddef>
#include <vector>

#include "analysis/analysis.h"
#include "console/screen.h"
#include "model/design.h"

namespace torva {

// Where the Smith chart stands on the screen: the centre of the chart (a
// load equal to the reference impedance) and the radius of its rim, the
// unit circle of the reflection coefficient, in pixels.
inline constexpr int kSmithCentreX = 320;
inline constexpr int kSmithCentreY = 240;
inline constexpr int kSmithRadius = 184;

// A pixel of the chart. `onChart` is false for an impedance the chart has
// no place for, drawn at the rim instead: a negative resistance is drawn
// where its reflection coefficient's direction meets the rim, an impedance
// that is not a finite number at the open-circuit end of the real axis.
struct SmithPixel {
    int x = 0;
    int y = 0;
    bool onChart = true;
};

// The pixel of the impedance R + jX ohms on a chart normalised to
// `reference` ohms: the reflection coefficient (z - 1) / (z + 1) of
// z = (R + jX) / reference, inductive reactance above the real axis.
SmithPixel smithPixel(double R, double X, double reference);

// The impedance of the analysed band on a Smith chart normalised to the
// design's Zin (to 50 ohms when Zin is unknown): the locus of the sweep in
// frequency order with its ends labelled F1 and FH, and points[marker]
// marked, its frequency, R, X and SWR in the heading. Z switches the
// reference between Zin and 50 ohms; any other key returns, and the caller
// redraws its own picture.
void smithChartScreen(Screen& screen, const Design& design, const std::vector<BandPoint>& points, size_t marker);

}  // namespace torva

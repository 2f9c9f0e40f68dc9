#pragma once
// The array as a NEC-2 model written here, for checking the program's
// analysis against the engine: from the design's element table, in metres,
// with segments of about a foot and nothing of the program's own model.
#include <algorithm>
#include <sstream>
#include <string>

#include "model/array.h"
#include "model/design.h"

namespace torva::testing {

// The cards from the comment to the crossed feeder lines of impedance
// zchar, the source at the centre of the front element, free space; the
// frequency, pattern and end cards are the caller's.
inline std::string handWrittenArray(const Design& d, float zchar) {
    const int elements = int(d.N);
    const ElementDiameters diameter = elementDiameters(d);
    auto segments = [&](int n) { return std::max(7, int(d.L[n] / 12) | 1); };
    std::ostringstream deck;
    deck.precision(9);
    deck << "CM hand-written model of the array\nCE\n";
    for (int n = 1; n <= elements; ++n) {
        const double x_m = d.CS[n - 1] * 0.0254, half_m = d.L[n] / 2 * 0.0254, radius_m = diameter[size_t(n)] / 2 * 0.0254;
        deck << "GW " << n << ' ' << segments(n) << ' ' << x_m << ' ' << -half_m << " 0 " << x_m << ' ' << half_m
             << " 0 " << radius_m << '\n';
    }
    deck << "GE 0\n";
    deck << "EX 0 " << elements << ' ' << (segments(elements) + 1) / 2 << " 0 1 0\n";
    for (int n = 1; n < elements; ++n)
        deck << "TL " << n << ' ' << (segments(n) + 1) / 2 << ' ' << n + 1 << ' ' << (segments(n + 1) + 1) / 2 << ' '
             << -zchar << " 0 0 0 0 0\n";
    return deck.str();
}

}  // namespace torva::testing

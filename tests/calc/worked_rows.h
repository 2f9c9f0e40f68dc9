#pragma once
// The worked design's rows as the calculation shows them, for the screen
// tests and the scenario tests of the calculation.
#include <string>
#include <vector>

namespace torva::testing {

// The worked design's spacing table in metric display.
inline const std::vector<std::string> kWorkedMetricSpacing = {
    " D( 1) =  3.496 m          3.496 m",
    " D( 2) =  3.147 m          6.643 m",
    " D( 3) =  2.832 m          9.475 m",
    " D( 4) =  2.549 m         12.024 m",
    " D( 5) =  2.294 m         14.318 m",
    " D( 6) =  2.065 m         16.382 m",
    " D( 7) =  1.858 m         18.240 m",
    " D( 8) =  1.672 m         19.912 m",
    " D( 9) =  1.505 m         21.417 m",
    " D(10) =  1.355 m         22.772 m",
};

}  // namespace torva::testing

#pragma once

namespace torva {

// The main menu's sketch of an array: four dipoles, each shorter than the one
// behind it, with a 20-pixel gap at the centre, the feeder crossing over
// between neighbours and the feed lead below the front element. Pixel
// coordinates x1, y1, x2, y2 on the 640x480 screen. The program's icon is
// drawn from the same lines.
inline constexpr int kMenuSketch[16][4] = {
    {190, 300, 310, 300}, {330, 300, 450, 300},  // element 1
    {203, 327, 310, 327}, {330, 327, 437, 327},  // element 2
    {215, 351, 310, 351}, {330, 351, 425, 351},  // element 3
    {226, 372, 310, 372}, {330, 372, 414, 372},  // element 4
    {310, 300, 330, 327}, {330, 300, 310, 327},  // feeder 1-2, crossed
    {310, 327, 330, 351}, {330, 327, 310, 351},  // feeder 2-3, crossed
    {310, 351, 330, 372}, {330, 351, 310, 372},  // feeder 3-4, crossed
    {330, 372, 330, 391}, {310, 372, 310, 391},  // feed leads
};

}  // namespace torva

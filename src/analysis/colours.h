#pragma once

// The palette colours the analysis screens draw in, on the light blue
// screen: the curves yellow (a second curve green), the band picture's
// marker light magenta, the bands that matter cyan, the Smith
// chart's grid grey and its marker red.

namespace torva::palette {

inline constexpr int kGrey = 7;
inline constexpr int kGreen = 10;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 12;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;

}  // namespace torva::palette

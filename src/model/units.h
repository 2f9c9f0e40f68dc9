#pragma once
// Length conversions between the record's inches and what the user types
// or reads. Each is worked out in double from the single value and rounded
// to single once, so a length shown twice is shown the same.

namespace torva {

inline constexpr float kInchesPerMetre = 39.37f;

inline float inchesToMetres(float inches) { return float(double(inches) / double(kInchesPerMetre)); }
inline float metresToInches(float metres) { return float(double(kInchesPerMetre) * double(metres)); }
inline float inchesToMillimetres(float inches) {
    return float(double(1000.0f) * double(inches) / double(kInchesPerMetre));
}
inline float millimetresToInches(float millimetres) {
    return float(double(millimetres) / 1000.0 * double(kInchesPerMetre));
}
inline float inchesToFeet(float inches) { return float(double(inches) / 12.0); }
inline float feetToInches(float feet) { return float(double(12.0f) * double(feet)); }

}  // namespace torva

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

// A length as a user gives it on a command line, in one of these units;
// each converts by its own relation above, as parameter entry converts a
// typed value.
enum class LengthUnit { Inches, Feet, Metres, Millimetres };

inline float lengthToInches(float value, LengthUnit unit) {
    switch (unit) {
    case LengthUnit::Feet: return feetToInches(value);
    case LengthUnit::Metres: return metresToInches(value);
    case LengthUnit::Millimetres: return millimetresToInches(value);
    case LengthUnit::Inches: break;
    }
    return value;
}

inline float inchesToLength(float inches, LengthUnit unit) {
    switch (unit) {
    case LengthUnit::Feet: return inchesToFeet(inches);
    case LengthUnit::Metres: return inchesToMetres(inches);
    case LengthUnit::Millimetres: return inchesToMillimetres(inches);
    case LengthUnit::Inches: break;
    }
    return inches;
}

// The unit as a length is written after its number: "in", "ft", "m", "mm".
inline const char* lengthUnitName(LengthUnit unit) {
    switch (unit) {
    case LengthUnit::Feet: return "ft";
    case LengthUnit::Metres: return "m";
    case LengthUnit::Millimetres: return "mm";
    case LengthUnit::Inches: break;
    }
    return "in";
}

}  // namespace torva

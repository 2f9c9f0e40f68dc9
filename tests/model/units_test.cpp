// Length conversions between the record's inches and the metres,
// millimetres and feet the user types and reads. The program's metre is
// 39.37 inches, so an inch is a little more than 25.4 mm.
#include "model/units.h"

#include <gtest/gtest.h>

#include <string>

namespace torva {
namespace {

TEST(Units, ExactConversions) {
    struct Case {
        const char* what;
        float got, want;
    };
    const Case cases[] = {
        {"39.37 inches are a metre", inchesToMetres(39.37f), 1.0f},
        {"a metre is 39.37 inches", metresToInches(1), 39.37f},
        {"39.37 inches are 1000 mm", inchesToMillimetres(39.37f), 1000.0f},
        {"1000 mm are 39.37 inches", millimetresToInches(1000), 39.37f},
        {"12 inches are a foot", inchesToFeet(12), 1.0f},
        {"74.5 feet are 894 inches", feetToInches(74.5f), 894.0f},
        {"nothing is nothing", inchesToMetres(0), 0.0f},
        // A half-inch tube typed as 12.7 mm, divided by 1000 before it is
        // scaled: the feedline utility keeps exactly this.
        {"12.7 mm", millimetresToInches(12.7f), 0.499998987f},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(Units, WorkedDesignLengthsAsTheScreensShowThem) {
    // Boom 896.528 inches: 22.772 m and 74.7 feet; D(1) 137.648 inches is
    // 3.496 m; the 1-inch rear element 25.4 mm.
    EXPECT_NEAR(inchesToMetres(896.52808f), 22.772, 0.0005);
    EXPECT_NEAR(inchesToFeet(896.52808f), 74.71, 0.005);
    EXPECT_NEAR(inchesToMetres(137.64755f), 3.496, 0.0005);
    EXPECT_NEAR(inchesToMillimetres(1), 25.4, 0.0001);
}

TEST(Units, ALengthInItsUnitConvertsByThatUnitsOwnRelation) {
    struct Case {
        LengthUnit unit;
        float value;
        float inches;
        const char* name;
    };
    const Case cases[] = {
        {LengthUnit::Inches, 896.5f, 896.5f, "in"},
        {LengthUnit::Feet, 74.5f, feetToInches(74.5f), "ft"},
        {LengthUnit::Metres, 22.8f, metresToInches(22.8f), "m"},
        {LengthUnit::Millimetres, 12.7f, millimetresToInches(12.7f), "mm"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lengthToInches(c.value, c.unit), c.inches) << c.name;
        EXPECT_EQ(std::string(lengthUnitName(c.unit)), c.name);
    }
    // Back again, each by its own relation.
    EXPECT_EQ(inchesToLength(894, LengthUnit::Feet), 74.5f);
    EXPECT_EQ(inchesToLength(39.37f, LengthUnit::Metres), 1.0f);
    EXPECT_EQ(inchesToLength(39.37f, LengthUnit::Millimetres), 1000.0f);
    EXPECT_EQ(inchesToLength(5, LengthUnit::Inches), 5.0f);
}

}  // namespace
}  // namespace torva

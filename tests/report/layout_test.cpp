#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "report/screens.h"
#include "support/designs.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

constexpr int kInk = 15;
constexpr int kPaper = 9;

// One element as drawn: from x1 to x2 on pixel row y.
struct Element {
    int x1, x2, y;
};

// The worked design's plan at the scale of entry: each element a quarter of
// its length in inches, 0.1875 pixel per inch along the boom.
const std::vector<Element> kWorkedAtEntry = {
    {266, 374, 25},  {272, 368, 51},  {276, 364, 74},  {281, 359, 95},
    {285, 355, 114}, {288, 352, 131}, {291, 349, 146}, {294, 346, 160},
    {297, 343, 172}, {299, 341, 183}, {301, 339, 193},
};

// A 4-element array of the same shape cut for 40 MHz, small enough to stay
// in the window after three magnifications: elements 2 x L(n) pixels long.
const std::vector<Element> kSmallAtEntry = {
    {301, 339, 25}, {303, 337, 34}, {305, 335, 42}, {306, 334, 49}};
const std::vector<Element> kSmallMagnifiedThrice = {
    {169, 471, 25}, {185, 455, 97}, {198, 442, 162}, {210, 430, 221}};

// A screen row with texts placed at the given columns, trailing blanks removed.
std::string row(std::vector<std::pair<int, std::string>> pieces) {
    std::string out;
    for (const auto& [column, text] : pieces) {
        out.resize(size_t(column - 1), ' ');
        out += text;
    }
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

// Checks that the picture above the text block (pixel rows 0 to 303) holds
// exactly the given element lines and the boom down to the last of them.
void expectPlan(const Framebuffer& picture, const std::vector<Element>& elements) {
    const int boomEnd = elements.back().y;
    for (int y = 0; y < 304; ++y) {
        const Element* element = nullptr;
        for (const Element& e : elements)
            if (e.y == y) element = &e;
        for (int x = 0; x < 640; ++x) {
            const bool onElement = element && x >= element->x1 && x <= element->x2;
            const bool onBoom = x == 320 && y >= 25 && y <= boomEnd;
            ASSERT_EQ(picture.at(x, y), onElement || onBoom ? kInk : kPaper) << "x=" << x << " y=" << y;
        }
    }
}

TEST(LayoutViewer, RefusesADesignThatIsNotCalculated) {
    Design d = workedCalculated(73);
    d.CALCULATED = 0;
    auto run = runScreen(layoutViewer, d, "\n");
    EXPECT_FALSE(run.exhausted);
    EXPECT_EQ(run.rows[0], " You must calculate the design before you view it.");
    EXPECT_EQ(run.rows[1], "");
    EXPECT_EQ(run.rows[2], "Press 'ENTER' to return to the Main Menu.?");
}

TEST(LayoutViewer, DrawsTheWorkedDesignWithItsTextBlock) {
    Design d = workedCalculated(73);
    auto run = runScreen(layoutViewer, d, "xNok\n");
    EXPECT_FALSE(run.exhausted);
    expectPlan(run.picture, kWorkedAtEntry);
    EXPECT_EQ(run.rows[19], row({{3, "  Untitled Design "}, {60, "Magnify? (Y/N)"}}));
    EXPECT_EQ(run.rows[20], row({{3, " 11 elements"}}));
    EXPECT_EQ(run.rows[21], row({{3, " TAU= 0.90"}, {60, "Press 'ENTER' to"}}));
    EXPECT_EQ(run.rows[22], row({{3, " SIGMA= 0.16"}, {60, "return to Main Menu"}}));
    // The answer to the ending prompt is echoed from row 24, column 60.
    EXPECT_EQ(run.rows[23], row({{3, " 14 -  30 MHz"}, {60, "ok"}}));
}

TEST(LayoutViewer, ThreeMagnificationsDrawElementsTwiceTheirLength) {
    Design d = calculated(enteredArray(4, 0.9f, 0.16f, longestElement(40, 1), 1), 73);
    auto atEntry = runScreen(layoutViewer, d, "n\n");
    expectPlan(atEntry.picture, kSmallAtEntry);
    auto magnified = runScreen(layoutViewer, d, "yyYn\n");
    EXPECT_FALSE(magnified.exhausted);
    expectPlan(magnified.picture, kSmallMagnifiedThrice);
}

TEST(LayoutViewer, TwoHundredMagnificationsEndNormally) {
    Design d = workedCalculated(73);
    auto run = runScreen(layoutViewer, d, std::string(200, 'Y') + "N\n");
    EXPECT_FALSE(run.exhausted);
    EXPECT_EQ(run.rows[19].substr(59), "Magnify? (Y/N)");
    EXPECT_EQ(run.rows[23], row({{3, " 14 -  30 MHz"}}));
    // The divisor has run down to zero: the rear element spans the window
    // at row 25 and the boom runs from there off the bottom.
    for (int x = 0; x < 640; ++x) ASSERT_EQ(run.picture.at(x, 25), kInk) << x;
    for (int y = 25; y < 304; ++y) ASSERT_EQ(run.picture.at(320, y), kInk) << y;
    EXPECT_EQ(run.picture.at(320, 24), kPaper);
}

}  // namespace
}  // namespace torva::testing

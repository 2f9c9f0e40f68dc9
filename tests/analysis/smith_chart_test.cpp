// The Smith chart of the analysed band: where an impedance lands on the
// chart, and the chart screen with its marker, its locus and key Z.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/smith_chart.h"
#include "support/designs.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

constexpr int kRed = 12;
constexpr int kYellow = 14;
constexpr int kGrey = 7;

double fromCentre(const SmithPixel& p) { return std::hypot(p.x - kSmithCentreX, p.y - kSmithCentreY); }

TEST(SmithPixel, LoadEqualToTheReferenceSitsAtTheCentre) {
    for (double reference : {50.0, 65.65073, 300.0}) {
        const SmithPixel p = smithPixel(reference, 0, reference);
        EXPECT_EQ(p.x, kSmithCentreX) << reference;
        EXPECT_EQ(p.y, kSmithCentreY) << reference;
        EXPECT_TRUE(p.onChart);
    }
    // z = 1 + j: reflection 0.2 + 0.4j, inductive above the axis.
    const SmithPixel p = smithPixel(50, 50, 50);
    EXPECT_EQ(p.x, kSmithCentreX + 37);  // 0.2 * 184 = 36.8
    EXPECT_EQ(p.y, kSmithCentreY - 74);  // 0.4 * 184 = 73.6
}

TEST(SmithPixel, PureResistanceLiesOnTheRealAxisFromShortToOpen) {
    const double resistances[] = {0, 1e-9, 1, 12.5, 50, 150, 1e6, INFINITY};
    int lastX = kSmithCentreX - kSmithRadius - 1;
    for (double R : resistances) {
        const SmithPixel p = smithPixel(R, 0, 50);
        EXPECT_EQ(p.y, kSmithCentreY) << R;
        EXPECT_GE(p.x, lastX) << R;  // further right as the resistance grows
        lastX = p.x;
    }
    EXPECT_EQ(smithPixel(0, 0, 50).x, kSmithCentreX - kSmithRadius);         // the short circuit
    EXPECT_EQ(smithPixel(150, 0, 50).x, kSmithCentreX + kSmithRadius / 2);  // reflection 0.5
    EXPECT_EQ(smithPixel(INFINITY, 0, 50).x, kSmithCentreX + kSmithRadius);  // the open circuit
}

TEST(SmithPixel, PureReactanceLiesOnTheRim) {
    for (double X : {-5000.0, -50.0, -3.0, 3.0, 50.0, 5000.0}) {
        const SmithPixel p = smithPixel(0, X, 50);
        EXPECT_NEAR(fromCentre(p), kSmithRadius, 1.0) << X;
        EXPECT_TRUE(p.onChart) << X;
        EXPECT_EQ(p.y < kSmithCentreY, X > 0) << X;
    }
}

TEST(SmithPixel, ImpedanceOffTheChartIsDrawnAtTheRim) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double R, X;
    };
    const Case cases[] = {{-10, 5}, {-10, -5}, {-50, 0}, {-1e12, 3}, {nan, 0}, {20, nan}, {-INFINITY, 1}};
    for (const Case& c : cases) {
        const SmithPixel p = smithPixel(c.R, c.X, 50);
        EXPECT_FALSE(p.onChart) << c.R << " " << c.X;
        EXPECT_NEAR(fromCentre(p), kSmithRadius, 1.0) << c.R << " " << c.X;
    }
    // A negative resistance keeps the side of its reactance.
    EXPECT_LT(smithPixel(-10, 5, 50).y, kSmithCentreY);
    EXPECT_GT(smithPixel(-10, -5, 50).y, kSmithCentreY);
}

// Three points of the band, handed over out of order; the first is a load
// equal to the design's Zin.
std::vector<BandPoint> threePoints(const Design& d) {
    return {{22, 30, 20, 7, -1}, {14, double(d.Zin), 0, 6, -8}, {30, 120, -60, 8, -12}};
}

ScreenRun showChart(Design d, const std::vector<BandPoint>& points, size_t marker, const std::string& keys) {
    return runScreen([&](Screen& s, Design& design) { smithChartScreen(s, design, points, marker); }, d, keys);
}

// The marker's cross: its centre and the ends of its arms are red.
bool markerAt(const Framebuffer& picture, int x, int y) {
    return picture.at(x, y) == kRed && picture.at(x - 8, y) == kRed && picture.at(x + 8, y) == kRed &&
           picture.at(x, y - 8) == kRed && picture.at(x, y + 8) == kRed;
}

TEST(SmithChart, ZSwitchesTheReferenceAndMovesThePoints) {
    const Design d = workedCalculated(73);  // Zin 65.65 ohms
    const std::vector<BandPoint> points = threePoints(d);
    const SmithPixel atZin = smithPixel(points[0].R, points[0].X, double(d.Zin));
    const SmithPixel at50 = smithPixel(points[0].R, points[0].X, 50);
    ASSERT_NE(atZin.x, at50.x);

    const ScreenRun toZin = showChart(d, points, 1, "");
    EXPECT_TRUE(toZin.exhausted);  // waiting for a key on the chart
    EXPECT_EQ(toZin.rows[0], " Smith chart, normalised to Zin =  65.7 ohms");
    EXPECT_EQ(toZin.rows[1], " Marker at 14.000 MHz:  R =   65.65  X =    0.00 ohms,  SWR  1.00");
    EXPECT_EQ(toZin.rows[29], " Z: normalise to 50 ohms     Any other key: back to the band picture");
    EXPECT_TRUE(markerAt(toZin.picture, kSmithCentreX, kSmithCentreY));
    EXPECT_EQ(toZin.picture.at(atZin.x, atZin.y), kYellow);

    const ScreenRun to50 = showChart(d, points, 1, "Z");
    EXPECT_TRUE(to50.exhausted);
    EXPECT_EQ(to50.rows[0], " Smith chart, normalised to 50 ohms");
    EXPECT_EQ(to50.rows[1], " Marker at 14.000 MHz:  R =   65.65  X =    0.00 ohms,  SWR  1.31");
    EXPECT_EQ(to50.rows[29], " Z: normalise to Zin     Any other key: back to the band picture");
    EXPECT_TRUE(markerAt(to50.picture, smithPixel(double(d.Zin), 0, 50).x, kSmithCentreY));
    EXPECT_FALSE(markerAt(to50.picture, kSmithCentreX, kSmithCentreY));
    EXPECT_EQ(to50.picture.at(at50.x, at50.y), kYellow);
    const SmithPixel other50 = smithPixel(120, -60, 50), otherZin = smithPixel(120, -60, double(d.Zin));
    EXPECT_NE(other50.x, otherZin.x);
    EXPECT_EQ(to50.picture.at(other50.x, other50.y), kYellow);

    const ScreenRun back = showChart(d, points, 1, "z");
    EXPECT_EQ(back.rows[0], to50.rows[0]);  // either case of the key
    const ScreenRun again = showChart(d, points, 1, "ZZ");
    EXPECT_EQ(again.rows, toZin.rows);
    EXPECT_EQ(again.picture.pixels, toZin.picture.pixels);
}

TEST(SmithChart, AnyOtherKeyReturns) {
    const Design d = workedCalculated(73);
    for (const std::string keys : {"q", "{ENTER}", "{LEFT}", "{ESC}", "Zq", "ZZ{RIGHT}"})
        EXPECT_FALSE(showChart(d, threePoints(d), 0, keys).exhausted) << keys;
}

TEST(SmithChart, GridStaysInsideTheRimAndTheEndsAreLabelled) {
    const Design d = workedCalculated(73);
    const ScreenRun run = showChart(d, threePoints(d), 1, "");
    int grey = 0, greyOutside = 0;
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            if (run.picture.at(x, y) == kGrey) {
                ++grey;
                if (std::hypot(x - kSmithCentreX, y - kSmithCentreY) > kSmithRadius + 1.5) ++greyOutside;
            }
    EXPECT_GT(grey, 3000);
    EXPECT_EQ(greyOutside, 0);
    // The grid passes through z = 1 + j, where the circle of resistance 1
    // meets the arc of reactance 1.
    const SmithPixel crossing = smithPixel(1, 1, 1);
    EXPECT_EQ(run.picture.at(crossing.x, crossing.y), kGrey);
    std::string text;
    for (const std::string& row : run.rows) text += row + "\n";
    EXPECT_NE(text.find("F1"), std::string::npos);
    EXPECT_NE(text.find("FH"), std::string::npos);
    EXPECT_EQ(run.rows[28], " Yellow: the impedance from 14 MHz (F1) to 30 MHz (FH); red: the marker");
}

TEST(SmithChart, UnknownZinIsNormalisedTo50OhmsAndSaysSo) {
    Design d = workedCalculated(73);
    d.Zin = 0;
    const std::vector<BandPoint> points = {{14, 50, 0, 6, -8}, {30, 25, 10, 8, -12}};
    const ScreenRun run = showChart(d, points, 0, "");
    EXPECT_EQ(run.rows[0], " Smith chart, normalised to 50 ohms (the design's Zin is unknown)");
    EXPECT_EQ(run.rows[29], " Any key: back to the band picture");
    EXPECT_TRUE(markerAt(run.picture, kSmithCentreX, kSmithCentreY));
    EXPECT_FALSE(showChart(d, points, 0, "Z").exhausted);  // nothing to switch to
}

TEST(SmithChart, PointsOffTheChartAndNoMarkerDrawWithoutHarm) {
    const Design d = workedCalculated(73);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<BandPoint> points = {{14, -20, 5, 0, 0}, {15, -50, 0, 0, 0}, {16, nan, 1, 0, 0},
                                           {17, 1e300, -1e300, 0, 0}};
    const ScreenRun run = showChart(d, points, 1, "");
    EXPECT_TRUE(run.exhausted);
    // The frequencies the engine could not solve (no positive resistance,
    // not a number) leave a gap in the locus: nothing drawn where the
    // first would meet the rim.
    const SmithPixel rim = smithPixel(-20, 5, double(d.Zin));
    EXPECT_NE(run.picture.at(rim.x, rim.y), kYellow);
    EXPECT_TRUE(showChart(d, points, 99, "").exhausted);  // a marker past the points: none drawn
    EXPECT_TRUE(showChart(d, {}, 0, "").exhausted);
    EXPECT_EQ(showChart(d, {}, 0, "").rows[1], " No frequencies analysed.");
}

}  // namespace
}  // namespace torva::testing

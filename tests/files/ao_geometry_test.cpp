// Reads the written AO and NEC4WIN95 models back as wires and checks what
// they describe: two feeder tubes along the boom, element halves on
// alternating tubes, feeder sections from element to element, the feed wire
// across the tubes at the front element, and an optional termination.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "files/screens.h"
#include "support/designs.h"
#include "support/readback.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

struct Point {
    double x, y, z;
};

// Values come back through their printed text (7 digits for singles).
void expectNear(const Point& got, const Point& want, const std::string& what) {
    auto tol = [](double v) { return 2e-6 * (1 + std::abs(v)); };
    EXPECT_LE(std::abs(got.x - want.x), tol(want.x)) << what << " x";
    EXPECT_LE(std::abs(got.y - want.y), tol(want.y)) << what << " y";
    EXPECT_LE(std::abs(got.z - want.z), tol(want.z)) << what << " z";
}

Point start(const Wire& w) { return {w.x1, w.y1, w.z1}; }
Point end(const Wire& w) { return {w.x2, w.y2, w.z2}; }

struct Model {
    std::vector<Wire> wires;
    std::vector<double> tags;  // NEC4WIN95 only
    double declaredWires = -1;  // AO: the wire count line
    double sourceWire = -1;     // AO: the wire named by the source line
};

// AO: a wire line is "1 X1 Y1 Z1 X2 Y2 Z2 diameter"; rows 1-3 are the
// description, environment and frequency.
Model readAo(const std::vector<std::string>& lines) {
    Model m;
    m.declaredWires = numbersIn(lines.at(3)).at(0);
    for (size_t i = 5; i < lines.size(); ++i) {
        if (lines[i] == "1 SOURCE") {
            m.sourceWire = numbersIn(lines.at(i + 1)).at(0);
            break;
        }
        const auto v = numbersIn(lines[i]);
        if (v.empty()) continue;  // separator line
        EXPECT_EQ(v.size(), 8u) << lines[i];
        EXPECT_EQ(v[0], 1) << lines[i];
        m.wires.push_back({v[1], v[2], v[3], v[4], v[5], v[6], v[7], 1});
    }
    return m;
}

// NEC4WIN95: "GW tag segments X1 Y1 Z1 X2 Y2 Z2 diameter".
Model readNecWin(const std::vector<std::string>& lines) {
    Model m;
    for (const auto& l : lines) {
        if (l.rfind("GW", 0) != 0) continue;
        const auto v = numbersIn(l);
        EXPECT_EQ(v.size(), 9u) << l;
        m.tags.push_back(v[0]);
        m.wires.push_back({v[2], v[3], v[4], v[5], v[6], v[7], v[8], int(v[1])});
    }
    return m;
}

struct Answers {
    float FEEDSP = 3.25f, FEEDDIA = 0.625f, NSEG = 7;
    bool terminated = false;
    float SHORTD = 30;
};

// Checks the two-tube model of design d, tubes at heights zU and zL.
void checkTwoTubeModel(const Model& m, const Design& d, const Answers& a, double zU, double zL) {
    const int N = int(d.N);
    const size_t W = a.terminated ? 4 * N + 3 : 4 * N - 1;
    ASSERT_EQ(m.wires.size(), W);
    size_t i = 0;
    if (a.terminated) {
        // A short element behind the rear one, halves on the upper then the
        // lower tube, and both tubes carried back to it.
        const double x = -a.SHORTD, tip = double(d.L[1]) / 20;
        expectNear(start(m.wires[0]), {x, -tip, zU}, "termination minus half");
        expectNear(end(m.wires[0]), {x, 0, zU}, "termination minus half");
        expectNear(start(m.wires[1]), {x, 0, zL}, "termination plus half");
        expectNear(end(m.wires[1]), {x, tip, zL}, "termination plus half");
        expectNear(start(m.wires[2]), {x, 0, zU}, "upper tube extension");
        expectNear(end(m.wires[2]), {0, 0, zU}, "upper tube extension");
        expectNear(start(m.wires[3]), {x, 0, zL}, "lower tube extension");
        expectNear(end(m.wires[3]), {0, 0, zL}, "lower tube extension");
        for (int k = 0; k < 4; ++k) EXPECT_EQ(m.wires[k].segments, 1);
        EXPECT_FLOAT_EQ(float(m.wires[0].diameter), d.DIA);
        EXPECT_FLOAT_EQ(float(m.wires[2].diameter), a.FEEDDIA);
        i = 4;
    }
    // Where each element meets each tube: the inner ends of its halves.
    std::vector<Point> onUpper(N + 1), onLower(N + 1);
    // The rear element's minus half sits low, as if an element (the
    // termination, when there is one) stood before it with its minus half high.
    double previousMinusTube = zU;
    for (int n = 1; n <= N; ++n, i += 2) {
        const std::string what = "element " + std::to_string(n);
        const Wire& minus = m.wires[i];
        const Wire& plus = m.wires[i + 1];
        const double x = d.CS[n - 1], half = double(d.L[n]) / 2;
        EXPECT_NEAR(minus.z1, minus.z2, 1e-9) << what << " minus half is not level";
        EXPECT_NEAR(plus.z1, plus.z2, 1e-9) << what << " plus half is not level";
        const double minusTube = minus.z1, plusTube = plus.z1;
        EXPECT_TRUE(std::abs(minusTube - zU) < 1e-6 || std::abs(minusTube - zL) < 1e-6) << what;
        EXPECT_NEAR(std::abs(plusTube - minusTube), std::abs(zU - zL), 1e-6)
            << what << ": halves on the same tube";
        EXPECT_NEAR(std::abs(minusTube - previousMinusTube), std::abs(zU - zL), 1e-6)
            << what << ": no transposition";
        previousMinusTube = minusTube;
        expectNear(start(minus), {x, -half, minusTube}, what + " minus tip");
        expectNear(end(minus), {x, 0, minusTube}, what + " minus inner end");
        expectNear(start(plus), {x, 0, plusTube}, what + " plus inner end");
        expectNear(end(plus), {x, half, plusTube}, what + " plus tip");
        EXPECT_FLOAT_EQ(float(minus.diameter), d.DIA);
        EXPECT_FLOAT_EQ(float(plus.diameter), d.DIA);
        const bool minusHigh = std::abs(minusTube - zU) < 1e-6;
        onUpper[n] = minusHigh ? end(minus) : start(plus);
        onLower[n] = minusHigh ? start(plus) : end(minus);
    }
    // Feeder sections join element to element along each tube.
    for (int n = 1; n <= N - 1; ++n, i += 2) {
        const std::string what = "section " + std::to_string(n);
        expectNear(start(m.wires[i]), onUpper[n], what + " upper");
        expectNear(end(m.wires[i]), onUpper[n + 1], what + " upper");
        expectNear(start(m.wires[i + 1]), onLower[n], what + " lower");
        expectNear(end(m.wires[i + 1]), onLower[n + 1], what + " lower");
        EXPECT_FLOAT_EQ(float(m.wires[i].diameter), a.FEEDDIA);
        EXPECT_FLOAT_EQ(float(m.wires[i + 1].diameter), a.FEEDDIA);
    }
    // The feed wire runs from the upper tube down to the lower one at the
    // front element, and is the last wire.
    ASSERT_EQ(i, W - 1);
    expectNear(start(m.wires[i]), onUpper[N], "feed wire");
    expectNear(end(m.wires[i]), onLower[N], "feed wire");
    EXPECT_FLOAT_EQ(float(m.wires[i].diameter), a.FEEDDIA);
}

std::string script(bool necWin, const Answers& a) {
    std::string s = "G\ngeometry\n";
    if (necWin) s += "second\n";
    s += "14\n3.25\n0.625\n";
    if (necWin) s += "7\n";
    s += a.terminated ? "Y\n30\n\n" : "N\n\n";
    return s;
}

TEST(AoGeometry, TubesHalvesSectionsAndFeedWireJoinUp) {
    for (int N : {11, 10}) {
        for (bool terminated : {false, true}) {
            Design d = N == 11 ? workedCalculated(97.5f)
                               : calculated(enteredArray(10, 0.88f, 0.15f, 300, 0.75f), 112.5f);
            Answers a;
            a.terminated = terminated;
            SCOPED_TRACE("N=" + std::to_string(N) + (terminated ? " terminated" : ""));
            TempDir dir;

            d.SAVEKEY = "A";
            runScreen(exportAo, d, script(false, a));
            const Model ao = readAo(crlfLines(readFile("G.ANT")));
            EXPECT_EQ(ao.declaredWires, double(ao.wires.size()));
            EXPECT_EQ(ao.sourceWire, double(ao.wires.size()));
            checkTwoTubeModel(ao, d, a, a.FEEDSP / 2.0, -a.FEEDSP / 2.0);

            d.SAVEKEY = "4";
            runScreen(exportAo, d, script(true, a));
            const Model necWin = readNecWin(crlfLines(readFile("G.N4W")));
            for (size_t t = 0; t < necWin.tags.size(); ++t) EXPECT_EQ(necWin.tags[t], double(t + 1));
            for (size_t k = terminated ? 4 : 0; k + 1 < necWin.wires.size(); ++k)
                EXPECT_EQ(necWin.wires[k].segments, 7);
            ASSERT_FALSE(necWin.wires.empty());
            EXPECT_EQ(necWin.wires.back().segments, 2);
            checkTwoTubeModel(necWin, d, a, a.FEEDSP, 0.0);
        }
    }
}

}  // namespace
}  // namespace torva::testing

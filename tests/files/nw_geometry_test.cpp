// Reads the written NW models back as wires and line statements and checks
// what they describe: each element centred on the boom at its position,
// swept arms turned forward with their tips half an element away, the
// feeder as lines from each element's centre to the next one's, the
// termination line from the short to the rear element, and the source at
// the front element's centre.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "files/screens.h"
#include "support/designs.h"
#include "support/readback.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

struct LineStatement {
    int from, to;
    double z;
    bool shortedEnd;
};

struct NwModel {
    double declaredWires = -1;
    std::vector<Wire> wires;
    int sourceWire = -1;
    double declaredLines = -1;
    std::vector<LineStatement> lines;
};

NwModel readNw(const std::vector<std::string>& text) {
    NwModel m;
    m.declaredWires = numbersIn(text.at(3)).at(0);
    size_t i = 5;
    for (; i < text.size() && text[i] != "  "; ++i) {
        const auto v = numbersIn(text[i]);
        EXPECT_EQ(v.size(), 8u) << text[i];
        if (v.size() != 8) continue;
        EXPECT_EQ(v[0], 1) << text[i];
        m.wires.push_back({v[1], v[2], v[3], v[4], v[5], v[6], v[7], 1});
    }
    EXPECT_EQ(text.at(i + 1), "1 SOURCE");
    m.sourceWire = int(numbersIn(text.at(i + 2)).at(0));
    m.declaredLines = numbersIn(text.at(i + 4)).at(0);
    EXPECT_NE(text.at(i + 4).find(" transmission lines"), std::string::npos);
    static const std::regex statement(
        R"(Wire +([0-9]+) +center to wire +([0-9]+) +center  z=(.*?)(short end1)?)");
    for (size_t k = i + 5; k < text.size(); ++k) {
        std::smatch s;
        EXPECT_TRUE(std::regex_match(text[k], s, statement)) << text[k];
        if (s.empty()) continue;
        m.lines.push_back({std::stoi(s[1]), std::stoi(s[2]), std::stod(s[3]), s[4].matched});
    }
    return m;
}

double midX(const Wire& w) { return (w.x1 + w.x2) / 2; }
double midY(const Wire& w) { return (w.y1 + w.y2) / 2; }
double length(const Wire& w) { return std::hypot(w.x2 - w.x1, w.y2 - w.y1, w.z2 - w.z1); }

// The wire number (from 1) whose middle is at (x, 0, 0), or 0.
int wireCentredAt(const NwModel& m, double x) {
    int found = 0;
    for (size_t k = 0; k < m.wires.size(); ++k) {
        const Wire& w = m.wires[k];
        if (std::abs(midX(w) - x) < 1e-3 * (1 + std::abs(x)) && std::abs(midY(w)) < 1e-6 &&
            w.z1 == 0 && w.z2 == 0) {
            EXPECT_EQ(found, 0) << "two wires centred at " << x;
            found = int(k) + 1;
        }
    }
    return found;
}

void checkNwModel(const NwModel& m, const Design& d, bool swept, double sweepDegrees,
                  bool terminated, double SHORTD) {
    const int N = int(d.N);
    EXPECT_EQ(m.declaredWires, double(m.wires.size()));
    EXPECT_EQ(m.wires.size(), size_t((swept ? 3 : 1) * N + (terminated ? 1 : 0)));

    // Each element's centre wire, and its arms when swept.
    std::vector<int> centre(N + 1);
    const double a = 3.14 * sweepDegrees / 180;
    for (int n = 1; n <= N; ++n) {
        const std::string what = "element " + std::to_string(n);
        const double x = d.CS[n - 1], L = d.L[n];
        centre[n] = wireCentredAt(m, x);
        ASSERT_NE(centre[n], 0) << what;
        const Wire& c = m.wires[centre[n] - 1];
        EXPECT_NEAR(length(c), swept ? L / 10 : L, 1e-5 * L) << what;
        EXPECT_NEAR(c.x1, c.x2, 1e-9) << what << " centre is not across the boom";
        if (!swept) continue;
        // The arms follow the centre piece and end half an element from the
        // centre, turned forward by the sweep angle.
        ASSERT_LE(size_t(centre[n] + 2), m.wires.size());
        for (int side : {0, 1}) {
            const Wire& arm = m.wires[centre[n] + side];
            const double tipY = side == 0 ? -L / 2 * std::cos(a) : L / 2 * std::cos(a);
            EXPECT_NEAR(arm.x1, c.x1, 1e-3) << what;
            EXPECT_NEAR(arm.y1, side == 0 ? c.y1 : c.y2, 1e-4) << what;
            EXPECT_NEAR(std::hypot(arm.x2 - x, arm.y2), L / 2, 1e-5 * L) << what;
            EXPECT_NEAR(arm.x2 - x, L / 2 * std::sin(a), 1e-4 * L) << what << " not forward";
            EXPECT_NEAR(arm.y2, tipY, 1e-5 * L) << what;
            EXPECT_FLOAT_EQ(float(arm.diameter), d.DIA);
        }
    }
    // Diameters: swept wires DIA, unswept elements DIAR scaled by TAU.
    const ElementDiameters EDIA = elementDiameters(d);
    for (int n = 1; n <= N; ++n)
        EXPECT_FLOAT_EQ(float(m.wires[centre[n] - 1].diameter), swept ? d.DIA : EDIA[size_t(n)]);
    EXPECT_EQ(m.sourceWire, centre[N]);

    // The lines: termination to rear element, then element to element.
    ASSERT_EQ(m.declaredLines, double(m.lines.size()));
    ASSERT_EQ(m.lines.size(), size_t(terminated ? N : N - 1));
    size_t k = 0;
    if (terminated) {
        const int shortWire = wireCentredAt(m, -SHORTD);
        ASSERT_NE(shortWire, 0);
        EXPECT_NEAR(length(m.wires[shortWire - 1]), d.L[1] / 10, 1e-4);
        EXPECT_EQ(m.lines[0].from, shortWire);
        EXPECT_EQ(m.lines[0].to, centre[1]);
        EXPECT_TRUE(m.lines[0].shortedEnd);
        k = 1;
    }
    for (int n = 1; n < N; ++n, ++k) {
        EXPECT_EQ(m.lines[k].from, centre[n]) << "line " << k;
        EXPECT_EQ(m.lines[k].to, centre[n + 1]) << "line " << k;
        EXPECT_FALSE(m.lines[k].shortedEnd);
    }
    for (const auto& l : m.lines) EXPECT_FLOAT_EQ(float(l.z), d.ZCHAR);
}

TEST(NwGeometry, ElementsAndLinesJoinCentreToCentre) {
    struct Case {
        bool swept;
        double sweep;
        bool terminated;
    };
    for (int N : {11, 10}) {
        for (const Case& c : std::vector<Case>{
                 {false, 0, false}, {false, 0, true}, {true, 22.5, false}, {true, 40, true}}) {
            Design d = N == 11 ? workedCalculated(97.5f)
                               : calculated(enteredArray(10, 0.88f, 0.15f, 300, 0.75f), 112.5f);
            d.DIA = 0.5f;  // unlike DIAR, to tell the two apart
            SCOPED_TRACE("N=" + std::to_string(N) + (c.swept ? " swept" : "") +
                         (c.terminated ? " terminated" : ""));
            TempDir dir;
            std::string script = "G\ngeometry\n14\n";
            script += c.swept ? "Y\n" + std::to_string(c.sweep) + "\n" : "N\n";
            script += c.terminated ? "Y\n30\n\n" : "N\n\n";
            const auto run = runScreen(exportNw, d, script);
            EXPECT_FALSE(run.exhausted);
            checkNwModel(readNw(crlfLines(readFile("G.ANT"))), d, c.swept, c.sweep, c.terminated,
                         30);
        }
    }
}

}  // namespace
}  // namespace torva::testing

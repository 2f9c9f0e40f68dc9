// The radiation pattern at one frequency: the screen against an
// independently written NEC-2 deck of the same array run through the real
// engine, the plots' orientation, and what happens when the engine fails or
// the user presses Escape.
#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/pattern_screen.h"
#include "analysis/screens.h"
#include "model/array.h"
#include "support/designs.h"
#include "support/hand_model.h"
#include "support/engine_fixtures.h"
#include "support/environment.h"
#include "support/process.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

// ---- The screen against the engine ----

// The worked array as a NEC-2 deck written here from its element table, in
// metres, with segments of about a foot, its own pattern cards (the plane
// through the boom as two half planes, phi 0 and phi 180) and nothing of the
// program's model.
std::string handWrittenDeck(const Design& d, float frequency) {
    std::ostringstream deck;
    deck.precision(9);
    deck << handWrittenArray(d, d.ZCHAR);
    deck << "FR 0 1 0 0 " << frequency << " 0\n";
    deck << "RP 0 1 180 1000 90 0 0 2\n";
    deck << "RP 0 91 2 1000 0 0 2 180\n";
    deck << "EN\n";
    return deck.str();
}

// The two planes of the hand-written deck's output, as gains by the angle
// from the forward direction (0 to 358 degrees, either way round).
struct Planes {
    std::map<int, double> elements, boom;
};
Planes readPlanes(const std::string& output) {
    Planes p;
    std::istringstream in(output);
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        if (line.find("RADIATION PATTERNS") != std::string::npos) inTable = true;
        std::istringstream row(line);
        double theta, phi, vertical, horizontal, total;
        if (!inTable || !(row >> theta >> phi >> vertical >> horizontal >> total)) continue;
        const int t = int(std::lround(theta)), f = int(std::lround(phi));
        if (t == 90) p.elements[f] = total;
        if (f == 0) p.boom[(90 - t + 360) % 360] = total;
        if (f == 180) p.boom[90 + t] = total;
    }
    return p;
}

// The main lobe of a plane of the hand-written deck: the strongest angle,
// and the degrees either way round from it to where the gain first falls
// 3 dB below it, interpolated over the 2-degree steps.
struct HandLobe {
    int direction = 0;  // degrees from straight ahead, 0 to 180
    double gain = NAN, width = NAN;
};
HandLobe handLobe(const std::map<int, double>& g) {
    int peak = 0;
    for (const auto& [angle, gain] : g)
        if (gain > g.at(peak)) peak = angle;
    const double level = g.at(peak) - 3;
    auto at = [&](int angle) { return g.at(((angle % 360) + 360) % 360); };
    auto half = [&](int step) {
        for (int a = peak; std::abs(a - peak) < 360; a += step)
            if (at(a + step) < level) return std::abs(a - peak) + 2 * (at(a) - level) / (at(a) - at(a + step));
        return double(NAN);
    };
    return {std::min(peak, 360 - peak), g.at(peak), half(2) + half(-2)};
}

// The hand-written deck at `frequency` through the engine, read into its
// two planes.
Planes handPlanes(const Design& d, float frequency) {
    std::ofstream("hand.nec") << handWrittenDeck(d, frequency);
    auto [status, out] = runCommand({"nec2c", "-i", "hand.nec", "-o", "hand.out"});
    EXPECT_EQ(status, 0) << out;
    Planes p = readPlanes(readFile("hand.out"));
    EXPECT_EQ(p.elements.size(), 180u);
    EXPECT_EQ(p.boom.size(), 180u);
    return p;
}

// The number after `label` on a screen row.
double numberAfter(const std::string& row, const std::string& label) {
    std::smatch m;
    if (!std::regex_search(row, m, std::regex(label + " +(-?[0-9.]+)"))) {
        ADD_FAILURE() << "no " << label << " in: " << row;
        return NAN;
    }
    return std::stod(m[1]);
}

// The polar plots' centres on the screen.
constexpr int kPlotY = 200;
constexpr int kPlotXs[] = {160, 480};

TEST(PatternScreen, WorkedDesignAgreesWithAHandWrittenModelAndPointsForwardUp) {
    TempDir dir;
    const fs::path tmp = dir.path() / "tmp";
    fs::create_directory(tmp);
    EnvVar tmpdir("TMPDIR", tmp.string());
    const Design d = workedCalculated(73);
    const float frequency = 22;

    Design shown = d;
    const ScreenRun run = runScreen([&](Screen& s, Design& design) { patternScreen(s, design, frequency); }, shown, "");
    EXPECT_TRUE(run.exhausted);  // waiting for the key that returns
    EXPECT_TRUE(fs::is_empty(tmp));
    EXPECT_EQ(run.rows[0], " Radiation pattern at 22 MHz, NEC-2 in free space (nec2c)");
    EXPECT_EQ(run.rows[2], "          Plane of the elements                  Plane through the boom");
    EXPECT_EQ(run.rows[29], " Press any key to return to the band picture.");
    const std::string& widths = run.rows[22];
    const size_t middle = 40;
    const double elementsWidth = numberAfter(widths.substr(0, middle), "3 dB beamwidth");
    const double boomWidth = numberAfter(widths.substr(middle), "3 dB beamwidth");
    const double gain = numberAfter(run.rows[25], "Forward gain");
    const double frontToBack = numberAfter(run.rows[26], "Front-to-back");
    const double frontToRear = numberAfter(run.rows[27], "Front-to-rear");

    const Planes p = handPlanes(d, frequency);
    ASSERT_FALSE(HasFailure());
    const double handElementsWidth = handLobe(p.elements).width, handBoomWidth = handLobe(p.boom).width;
    const double handGain = p.elements.at(0), handFrontToBack = handGain - p.elements.at(180);
    double strongestRear = -INFINITY;
    for (const auto* plane : {&p.elements, &p.boom})
        for (const auto& [angle, g] : *plane)
            if (angle >= 120 && angle <= 240) strongestRear = std::max(strongestRear, g);
    const double handFrontToRear = handGain - strongestRear;
    std::cout << "at 22 MHz, screen against hand-written model: beamwidths " << elementsWidth << " / "
              << handElementsWidth << " and " << boomWidth << " / " << handBoomWidth << " degrees, gain " << gain
              << " / " << handGain << " dBi, F/B " << frontToBack << " / " << handFrontToBack << " dB, F/R "
              << frontToRear << " / " << handFrontToRear << " dB\n";
    EXPECT_LE(std::abs(elementsWidth - handElementsWidth), 2);
    EXPECT_LE(std::abs(boomWidth - handBoomWidth), 2);
    EXPECT_LE(std::abs(gain - handGain), 0.5);
    EXPECT_LE(std::abs(frontToBack - handFrontToBack), 0.5);
    EXPECT_LE(std::abs(frontToRear - handFrontToRear), 0.5);

    // Each plot's trace (yellow) reaches furthest from its centre upwards,
    // to the 0 dB ring: the forward lobe is the pattern's maximum here. (The
    // lobe is broad, so its top is flat to within a pixel over a few
    // degrees either side.)
    for (int centreX : kPlotXs) {
        SCOPED_TRACE(centreX);
        double farthest = 0;
        int atX = 0, atY = 0;
        for (int y = kPlotY - 150; y <= kPlotY + 150; ++y)
            for (int x = centreX - 150; x <= centreX + 150; ++x) {
                const double r = std::hypot(x - centreX, y - kPlotY);
                if (run.picture.at(x, y) == 14 && r > farthest) {
                    farthest = r;
                    atX = x;
                    atY = y;
                }
            }
        EXPECT_NEAR(farthest, 140, 1.5);
        const double offUp_deg = std::atan2(std::abs(atX - centreX), kPlotY - atY) * 180 / std::numbers::pi;
        EXPECT_LE(offUp_deg, 10) << atX << "," << atY;
    }
}

// The row of a screen that starts with `start`, or an empty one.
std::string rowStarting(const std::vector<std::string>& rows, const std::string& start) {
    for (const std::string& row : rows)
        if (row.starts_with(start)) return row;
    ADD_FAILURE() << "no row starts with: " << start;
    return "";
}

// Near the worked design's resonance at 20.4 MHz the plane through the
// boom has three lobes: forward, and a stronger one either side, about 58
// degrees off the boom; a little higher the back lobe outgrows the forward
// one. The screen measures the beamwidth about the strongest lobe and says
// where that lobe points; the hand-written model, segmented its own way,
// puts the resonance a little lower in frequency, so its lobes are a few
// degrees and a few tenths of a dB off the screen's here.
TEST(PatternScreen, MainLobeOffForwardIsMeasuredAboutItsPeakAndNamed) {
    TempDir dir;
    const fs::path tmp = dir.path() / "tmp";
    fs::create_directory(tmp);
    EnvVar tmpdir("TMPDIR", tmp.string());
    const Design d = workedCalculated(73);
    auto screenAt = [&](float frequency) {
        Design shown = d;
        return runScreen([&](Screen& s, Design& design) { patternScreen(s, design, frequency); }, shown, "").rows;
    };

    // 20.425 MHz: the boom plane's main lobe off the boom, above forward.
    {
        const Rows rows = screenAt(20.425f);
        const double forward = numberAfter(rowStarting(rows, " Forward gain"), "Forward gain");
        const std::string lobe = rowStarting(rows, " Plane through the boom: main lobe");
        std::smatch m;
        const std::regex lobeRow(R"( Plane through the boom: main lobe (\d+) degrees off the boom, (-?\d+\.\d\d) dBi)");
        ASSERT_TRUE(std::regex_match(lobe, m, lobeRow)) << lobe;
        const double direction = std::stod(m[1]), gain = std::stod(m[2]);
        const double width = numberAfter(rows[22].substr(40), "3 dB beamwidth");
        const Planes p = handPlanes(d, 20.425f);
        const HandLobe hand = handLobe(p.boom);
        const double handForward = p.boom.at(0);
        std::cout << "at 20.425 MHz, boom plane, screen against hand-written model: main lobe " << direction << " / "
                  << hand.direction << " degrees off the boom, " << gain << " / " << hand.gain << " dBi, "
                  << gain - forward << " / " << hand.gain - handForward << " dB above forward, " << width << " / "
                  << hand.width << " degrees wide\n";
        EXPECT_LE(std::abs(direction - hand.direction), 4);
        EXPECT_LE(std::abs(gain - hand.gain), 0.3);
        EXPECT_LE(std::abs((gain - forward) - (hand.gain - handForward)), 0.6);
        EXPECT_GE(gain - forward, 0.3);
        EXPECT_LE(std::abs(width - hand.width), 6);
        // The plane of the elements keeps its lobe forward: no row for it.
        EXPECT_EQ(handLobe(p.elements).direction, 0);
        for (const std::string& row : rows) EXPECT_FALSE(row.starts_with(" Plane of the elements:")) << row;
    }
    // 20.5 MHz: in the plane of the elements the back lobe is the strongest.
    {
        const Rows rows = screenAt(20.5f);
        const double forward = numberAfter(rowStarting(rows, " Forward gain"), "Forward gain");
        const double frontToBack = numberAfter(rowStarting(rows, " Front-to-back"), "Front-to-back");
        const double back = numberAfter(rowStarting(rows, " Plane of the elements: main lobe straight back,"), "back,");
        const Planes p = handPlanes(d, 20.5f);
        const HandLobe hand = handLobe(p.elements);
        std::cout << "at 20.5 MHz, plane of the elements, screen against hand-written model: back lobe " << back
                  << " / " << hand.gain << " dBi against forward " << forward << " / " << p.elements.at(0) << "\n";
        EXPECT_EQ(hand.direction, 180);
        EXPECT_LT(frontToBack, 0);
        EXPECT_LE(std::abs((back - forward) - (hand.gain - p.elements.at(0))), 0.3);
        EXPECT_LE(std::abs(back - hand.gain), 1.0);
    }
    EXPECT_TRUE(fs::is_empty(tmp));
}

// The same row reached as a user reaches it: the band analysis of the
// worked design with a 73-ohm feeder, the marker moved to 20.425 MHz, P.
TEST(PatternScreen, BandPictureMarkerReachesTheLobeOffTheBoom) {
    TempDir dir;
    const fs::path tmp = dir.path() / "tmp";
    fs::create_directory(tmp);
    EnvVar tmpdir("TMPDIR", tmp.string());
    std::string keys = "{HOME}";
    for (int i = 0; i < 54; ++i) keys += "{RIGHT}";
    Design d = workedCalculated(73);
    const ScreenRun run = runScreen(analysisScreen, d, keys + "p");
    EXPECT_TRUE(run.exhausted);
    EXPECT_EQ(run.rows[0], " Radiation pattern at 20.425 MHz, NEC-2 in free space (nec2c)");
    // A forward gain narrower than its pattern keeps the pattern's blanks.
    EXPECT_TRUE(std::regex_match(run.rows[25], std::regex(R"( Forward gain  \d\.\d\d dBi at 20\.425 MHz)")))
        << run.rows[25];
    const std::regex lobeRow(R"( Plane through the boom: main lobe 5[6-9] degrees off the boom, 6\.\d\d dBi)");
    EXPECT_TRUE(std::regex_match(run.rows[28], lobeRow)) << run.rows[28];
    EXPECT_EQ(run.rows[29], " Press any key to return to the band picture.");
    EXPECT_TRUE(fs::is_empty(tmp));
}

// ---- Failures and Escape ----

// A stand-in engine: a shell script named nec2c in its own folder, which the
// test puts first on PATH. It gets "-i deck -o output" like the real one.
std::string withStandIn(const TempDir& dir, const std::string& body) {
    const fs::path folder = dir.path() / "stand-in";
    fs::create_directories(folder);
    std::ofstream(folder / "nec2c") << "#!/bin/sh\n" << body;
    fs::permissions(folder / "nec2c", fs::perms::owner_all);
    return folder.string() + ":" + std::getenv("PATH");
}

TEST(PatternScreen, EngineFailuresAreOneLineAndAnyKeyReturns) {
    struct Case {
        const char* what;
        std::function<std::string(const TempDir&)> path;
        const char* line;
    };
    const Case cases[] = {
        {"engine missing", [](const TempDir&) { return std::string("/nonexistent"); },
         " The NEC-2 engine nec2c is not installed (not found on PATH)."},
        {"engine refuses the model",
         [](const TempDir& dir) { return withStandIn(dir, "echo '  CARD IS NOT   RECOGNISED.' > \"$4\"\nexit 3\n"); },
         " nec2c failed at 21 MHz (exit status 3): CARD IS NOT RECOGNISED."},
        // An output with the input impedance and the plane of the elements
        // but not the plane through the boom.
        {"output without both planes",
         [](const TempDir& dir) {
             std::string rows = "echo '  ---------- RADIATION PATTERNS -----------' > \"$4\"\n";
             for (int phi = 0; phi < 360; phi += 2)
                 rows += "echo '   90.00 " + std::to_string(phi) + ".00   -999.99     5.59     5.59' >> \"$4\"\n";
             return withStandIn(dir, rows);
         },
         " The output of nec2c at 21 MHz holds no radiation pattern."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path tmp = dir.path() / "tmp";
        fs::create_directory(tmp);
        EnvVar tmpdir("TMPDIR", tmp.string());
        EnvVar path("PATH", c.path(dir));
        Design d = workedCalculated(73);
        const ScreenRun run = runScreen([](Screen& s, Design& design) { patternScreen(s, design, 21); }, d, "x");
        EXPECT_FALSE(run.exhausted);
        EXPECT_EQ(rows(run, 1, 3), (Rows{c.line, "", " Press any key to return to the band picture."}));
        EXPECT_TRUE(fs::is_empty(tmp));
    }
}

// A negative value fills its pattern on the screen; each still has a blank
// before it. The stand-in engine prints a pattern that rises evenly from
// -19.93 dBi straight ahead to -8.63 dBi straight back in both planes.
TEST(PatternScreen, NegativeValuesHaveABlankBeforeThem) {
    TempDir dir;
    const fs::path tmp = dir.path() / "tmp";
    fs::create_directory(tmp);
    EnvVar tmpdir("TMPDIR", tmp.string());
    auto gain = [](int forward_deg) {
        const int off = std::abs(((forward_deg % 360) + 540) % 360 - 180);  // 0 ahead, 180 behind
        return std::to_string(-19.93 + 11.3 * off / 180);
    };
    std::ofstream output(dir.path() / "pattern.out");
    output << "  ---------- RADIATION PATTERNS -----------\n";
    for (int phi = 0; phi < 360; phi += 2) output << " 90.00 " << phi << ".00 -999.99 -999.99 " << gain(phi) << "\n";
    output << "  ---------- RADIATION PATTERNS -----------\n";
    for (int theta = 0; theta < 360; theta += 2)
        output << " " << theta << ".00 0.00 -999.99 -999.99 " << gain(90 - theta) << "\n";
    output.close();
    EnvVar path("PATH", withStandIn(dir, "cp '" + (dir.path() / "pattern.out").string() + "' \"$4\"\n"));
    Design d = workedCalculated(73);
    const ScreenRun run = runScreen([](Screen& s, Design& design) { patternScreen(s, design, 21); }, d, "");
    // 3 dB below the peak 47.8 degrees either side of straight back.
    EXPECT_EQ(run.rows[22], "       3 dB beamwidth  96 degrees              3 dB beamwidth  96 degrees");
    EXPECT_EQ(rows(run, 25, 30),
              (Rows{" Forward gain -19.93 dBi at 21 MHz", " Front-to-back -11.3 dB (against straight back)",
                    " Front-to-rear -11.3 dB (against the strongest lobe in the rear 120 degrees)",
                    " Plane of the elements: main lobe straight back, -8.63 dBi",
                    " Plane through the boom: main lobe straight back, -8.63 dBi",
                    " Press any key to return to the band picture."}));
    EXPECT_TRUE(fs::is_empty(tmp));
}

TEST(PatternScreen, EscapeStopsTheEngineAndLeavesNoFolder) {
    TempDir dir;
    const fs::path tmp = dir.path() / "tmp";
    fs::create_directory(tmp);
    const fs::path pidFile = dir.path() / "engine.pid";
    EnvVar tmpdir("TMPDIR", tmp.string());
    EnvVar path("PATH", withStandIn(dir, "echo $$ > '" + pidFile.string() + "'\nexec sleep 30\n"));

    EscapeWhenEnginesRun backend(pidFile);
    Screen screen(backend);
    // Returns at once, with no key waited for.
    EXPECT_NO_THROW(patternScreen(screen, workedCalculated(73), 21));
    EXPECT_EQ(screen.rowText(2), " Computing the radiation pattern at 21 MHz in nec2c");
    EXPECT_EQ(screen.rowText(4), " Esc returns to the band picture");
    const pid_t pid = std::stoi(readFile(pidFile));
    EXPECT_TRUE(kill(pid, 0) == -1 && errno == ESRCH) << "engine " << pid << " is still there";
    EXPECT_TRUE(fs::is_empty(tmp));
}

}  // namespace
}  // namespace torva::testing

// The radiation pattern at one frequency: its figures on synthetic patterns,
// the screen against an independently written NEC-2 deck of the same array
// run through the real engine, the plots' orientation, and what happens
// when the engine fails or the user presses Escape.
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

#include "analysis/pattern.h"
#include "model/array.h"
#include "support/designs.h"
#include "support/hand_model.h"
#include "support/environment.h"
#include "support/process.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

// ---- Figures of synthetic patterns ----

// A plane sampled every 2 degrees from a gain, dBi, given as a function of
// the angle from the forward direction, -178 to 180 degrees.
std::vector<double> plane(const std::function<double(double)>& gain) {
    std::vector<double> cut;
    for (int a = 0; a < 360; a += 2) cut.push_back(gain(a <= 180 ? a : a - 360));
    return cut;
}

TEST(PatternFigures, BeamwidthsAndRearLobesOfSyntheticPatterns) {
    // A main lobe falling 0.1 dB a degree: 3 dB down 30 degrees either side.
    auto lobe = [](double a) { return 10 - std::abs(a) / 10; };
    struct Case {
        const char* what;
        std::function<double(double)> elements, boom;
        double elementsWidth, boomWidth, frontToBack, frontToRear;
    };
    const Case cases[] = {
        {"the same lobe in both planes: straight back is the strongest rear direction", lobe, lobe, 60, 60, 18,
         12},
        // 3/7 dB a degree on one side crosses -3 dB at 7 degrees, between
        // samples; 1/15 dB a degree on the other at 45 degrees.
        {"lopsided lobe, interpolated between samples",
         [&](double a) { return std::abs(a) >= 90 ? lobe(a) : a >= 0 ? 10 - a * 3 / 7 : 10 + a / 15; }, lobe, 52, 60,
         18, 12},
        // Lobes at 110 degrees (outside the rear 120) and at 130 degrees in
        // the boom plane only: the rear one sets the front-to-rear ratio.
        {"rear lobe in the boom plane",
         lobe,
         [&](double a) { return std::abs(std::abs(a) - 110) < 1 ? 9.0 : std::abs(std::abs(a) - 130) < 1 ? 4.0 : lobe(a); },
         60, 60, 18, 6},
        // The strongest direction 20 degrees off the front: the width is
        // still measured from the forward gain, where it first falls 3 dB
        // below that.
        {"forward gain below a side peak",
         [](double a) { return std::abs(a) <= 20 ? 10 + std::abs(a) / 10 : 12 - (std::abs(a) - 20) / 5; }, lobe, 90,
         60, 30, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PatternFigures f = patternFigures({plane(c.elements), plane(c.boom)});
        EXPECT_NEAR(f.forwardGain, 10, 1e-12);
        EXPECT_NEAR(f.elementsWidth, c.elementsWidth, 1e-9);
        EXPECT_NEAR(f.boomWidth, c.boomWidth, 1e-9);
        EXPECT_NEAR(f.frontToBack, c.frontToBack, 1e-9);
        EXPECT_NEAR(f.frontToRear, c.frontToRear, 1e-9);
    }
    // A plane that never falls 3 dB below the forward gain has no beamwidth.
    EXPECT_TRUE(std::isnan(beamwidth(plane([](double a) { return -std::abs(a) / 100; }))));
}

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

// Degrees from straight ahead to where the gain first falls 3 dB below the
// forward gain, going one way round (+2 or -2 degrees a step).
double halfWidth(const std::map<int, double>& g, int step) {
    const double level = g.at(0) - 3;
    for (int a = 0; std::abs(a) < 360; a += step) {
        const double here = g.at((a + 360) % 360), next = g.at((a + step + 360) % 360);
        if (next < level) return std::abs(a) + 2 * (here - level) / (here - next);
    }
    return NAN;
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

    std::ofstream("hand.nec") << handWrittenDeck(d, frequency);
    auto [status, out] = runCommand({"nec2c", "-i", "hand.nec", "-o", "hand.out"});
    ASSERT_EQ(status, 0) << out;
    const Planes p = readPlanes(readFile("hand.out"));
    ASSERT_EQ(p.elements.size(), 180u);
    ASSERT_EQ(p.boom.size(), 180u);
    const double handElementsWidth = halfWidth(p.elements, 2) + halfWidth(p.elements, -2);
    const double handBoomWidth = halfWidth(p.boom, 2) + halfWidth(p.boom, -2);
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

// Escape typed once the stand-in engine runs (it writes its process id and
// waits), or after ten seconds; a wait for a key ends the test run.
class EscapeOnceRunning : public Backend {
public:
    explicit EscapeOnceRunning(fs::path pidFile) : pidFile_(std::move(pidFile)) {}
    void collectKeys(KeyRing& ring, bool wait, const Framebuffer&) override {
        if (wait) throw KeysExhausted{};
        if (!typed_ && (!readFile(pidFile_).empty() || Clock::now() > deadline_)) {
            ring.push(Key(1, kEscape));
            typed_ = true;
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    fs::path pidFile_;
    Clock::time_point deadline_ = Clock::now() + std::chrono::seconds(10);
    bool typed_ = false;
};

TEST(PatternScreen, EscapeStopsTheEngineAndLeavesNoFolder) {
    TempDir dir;
    const fs::path tmp = dir.path() / "tmp";
    fs::create_directory(tmp);
    const fs::path pidFile = dir.path() / "engine.pid";
    EnvVar tmpdir("TMPDIR", tmp.string());
    EnvVar path("PATH", withStandIn(dir, "echo $$ > '" + pidFile.string() + "'\nexec sleep 30\n"));

    EscapeOnceRunning backend(pidFile);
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

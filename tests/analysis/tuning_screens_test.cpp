#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <filesystem>
#include <regex>
#include <sstream>

#include "analysis/analysis.h"
#include "analysis/tuning_screens.h"
#include "calc/feeder.h"
#include "format/text.h"
#include "model/units.h"
#include "report/screens.h"
#include "support/designs.h"
#include "support/engine_fixtures.h"
#include "support/hand_model.h"
#include "support/process.h"
#include "support/scenario.h"

namespace torva {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// The result screen's rows on the balun: the calculation's advice with its
// worst SWR in the engine, and the engine's best when it does better.
TEST(FeederTuning, BalunAdviceRowsNameBothBalunsWhenTheyDiffer) {
    struct Case {
        Balun advised;
        BalunFit advice, best;
        std::vector<std::string> rows;
    } cases[] = {
        {Balun::FourToOne, {Balun::FourToOne, 2.2249}, {Balun::TwoToOne, 1.8571},
         {" The calculation's table advice: 4:1, worst SWR 2.22;", " in the engine a 2:1 balun does better: 1.86"}},
        {Balun::FourToOne, {Balun::FourToOne, 1.87}, {Balun::FourToOne, 1.87},
         {" The calculation's table advice: 4:1, worst SWR 1.87;", " in the engine no other balun does better."}},
        // Wide figures keep their blank.
        {Balun::OneToOne, {Balun::OneToOne, 142.32}, {Balun::FourToOne, 35.5},
         {" The calculation's table advice: 1:1, worst SWR 142.32;", " in the engine a 4:1 balun does better: 35.50"}},
        {Balun::None, {Balun::None, 5.35}, {Balun::OneToOne, 5.35},
         {" The calculation's table advice: no balun (Zin below 30 ohms), worst SWR 5.35;",
          " in the engine no other balun does better."}},
        {Balun::TwoToOne, {Balun::TwoToOne, INFINITY}, {Balun::OneToOne, INFINITY},
         {" The calculation's table advice: 2:1, worst SWR none;", " in the engine no other balun does better."}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(balunAdviceRows(c.advised, c.advice, c.best), c.rows);
        for (const std::string& row : c.rows) EXPECT_LE(row.size(), 80u) << row;
    }
}

using Sweep = HandSweep;

// The hand-written model with feeder zchar, swept from F1 to FH at `count`
// frequencies.
Sweep handSweep(const Design& d, float zchar, int count) {
    return testing::handSweep(d, zchar, d.F1, (double(d.FH) - double(d.F1)) / (count - 1), count);
}

// The worst SWR of a hand sweep on 50-ohm coax through a balun.
double handWorst(const Sweep& hand, Balun balun) {
    double worst = 1;
    for (size_t i = 0; i < hand.R.size(); ++i)
        worst = std::max(worst, standingWaveRatio(hand.R[i], hand.X[i], balunReference(balun)));
    return worst;
}

Balun balunNamed(const std::string& name) {
    for (Balun b : kBaluns)
        if (balunName(b) == name) return b;
    ADD_FAILURE() << name;
    return Balun::None;
}

// The worked design, with 1-inch round feedline tubes, tuned: the chosen
// row names its balun and keeps the worst SWR on the coax acceptable; the
// balun the calculation will advise for the chosen feeder is on the screen
// with its worst SWR, and both figures agree with the independent model;
// K keeps the feeder with its Zin and tube spacing, and then the
// calculation advises that same balun and the report prints the feeder,
// Zin and spacing the tuning screen showed.
TEST(FeederTuning, WorkedDesignTunedKeptAndReported) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    EnvVar tmpdir("TMPDIR", tmp.string());
    Design d = workedCalculated(73);
    const FeedlineSize tubes = feedlineSize(d.ZCHAR, 1, false);
    d.FLDIA = tubes.FLDIA;
    d.FLSPC = tubes.FLSPC;
    d.FLSQR = "N";
    const Design before = d;
    const std::vector<BandPoint> points = sweptBand(d);
    ASSERT_FALSE(points.empty());

    FirstKeyScreen backend("k");
    Screen screen(backend);
    backend.screen = &screen;
    EXPECT_THROW(feederTuningScreen(screen, d, points), KeysExhausted);  // at the last prompt
    EXPECT_TRUE(isEmptyFolder(tmp));
    const std::string& table = backend.atFirstKey;

    // The chosen row of the table, and the advice of the calculation.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        table, m, std::regex(R"(\n +(\d+) +(\d:\d) +(\d+\.\d\d) +(-?\d+\.\d\d) +(-?\d+\.\d) +<- chosen)")))
        << table;
    const float chosen = std::stof(m[1]);
    const Balun best = balunNamed(m[2]);
    const double worst = std::stod(m[3]), lowestFrontToBack = std::stod(m[5]);
    ASSERT_TRUE(std::regex_search(table, m,
                                  std::regex(R"( The calculation's table advice: (\d:\d), worst SWR (\d+\.\d\d)[;,])")))
        << table;
    const Balun advised = balunNamed(m[1]);
    const double advisedWorst = std::stod(m[2]);
    std::cout << "chosen feeder " << chosen << " ohms: " << balunName(best) << " balun, worst SWR " << worst
              << ", lowest F/B " << lowestFrontToBack << " dB; the calculation's " << balunName(advised)
              << " balun: worst SWR " << advisedWorst << "\n";
    EXPECT_LE(worst, kAcceptableSwr);
    EXPECT_LE(worst, advisedWorst);
    EXPECT_EQ(table.find("best reference"), std::string::npos);
    EXPECT_NE(table.find(" now    "), std::string::npos);
    ASSERT_TRUE(std::regex_search(table, m, std::regex(R"( Feedline: tubes of 1\.000 inch at (\d+\.\d\d\d) inches)")))
        << table;
    const std::string spacing = m[1];

    // The independent model with that feeder, on the coax through each of
    // the two baluns.
    const Sweep hand = handSweep(before, chosen, 241);
    ASSERT_EQ(hand.R.size(), 241u);
    ASSERT_EQ(hand.forward.size(), 241u);
    ASSERT_EQ(hand.back.size(), 241u);
    double handFrontToBack = INFINITY;
    for (size_t i = 0; i < hand.forward.size(); ++i)
        handFrontToBack = std::min(handFrontToBack, hand.forward[i] - hand.back[i]);
    std::cout << "independent model: worst SWR " << handWorst(hand, best) << " through " << balunName(best) << ", "
              << handWorst(hand, advised) << " through " << balunName(advised) << ", lowest F/B " << handFrontToBack
              << " dB\n";
    EXPECT_LE(std::abs(handWorst(hand, best) - worst), 0.1);
    EXPECT_LE(std::abs(handWorst(hand, advised) - advisedWorst), 0.1);
    EXPECT_LE(std::abs(handFrontToBack - lowestFrontToBack), 1.5);
    EXPECT_GE(handFrontToBack, 8.0);

    // K: the new feeder, the Zin the calculation gives for it and the tube
    // spacing the feedline utility gives for the same tubes; everything
    // else as it was.
    Design expected = before;
    expected.ZCHAR = chosen;
    expected.Zin = workedCalculated(chosen).Zin;
    expected.FLSPC = feedlineSize(chosen, 1, false).FLSPC;
    EXPECT_EQ(recordBytes(d), recordBytes(expected));
    EXPECT_NE(screen.text().find(" Feeder impedance ZCHAR 73 -> " + std::to_string(int(chosen)) + " ohms"),
              std::string::npos)
        << screen.text();
    EXPECT_NE(screen.text().find(" Feedline spacing 1.191 -> " + spacing + " inches for the same tubes."),
              std::string::npos)
        << screen.text();

    // The calculation, keeping the feeder, advises the balun the tuning
    // screen named; the report prints the feeder, Zin and tube spacing.
    Design again = d;
    auto calculation = runScreen(feederImpedance, again, "yn\n");
    EXPECT_FALSE(calculation.exhausted);
    const std::string advice =
        std::string(" A ") + (advised == Balun::OneToOne ? "50 ohm " : "") + balunName(advised) + " balun should be used.";
    EXPECT_NE(std::find(calculation.rows.begin(), calculation.rows.end(), advice), calculation.rows.end()) << advice;
    auto report = runScreen(printViewMenu, d, "P\n");
    EXPECT_FALSE(report.exhausted);
    const std::string lpt1 = readFile("LPT1");
    EXPECT_NE(lpt1.find(cat("Characteristic Z of Feedline = ", pat("###", chosen), " ohms")), std::string::npos) << lpt1;
    EXPECT_NE(lpt1.find(cat("Input Resistance = ", pat("###", expected.Zin), " ohms")), std::string::npos) << lpt1;
    EXPECT_NE(lpt1.find("Feedline spacing = " + spacing + " inches"), std::string::npos) << lpt1;
}

// The same through the headless runner: T on the band picture, then K.
TEST(FeederTuning, KeyTOnTheBandPictureUnderTheHeadlessRunner) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    std::ofstream("keys.txt") << "nnd14\n30\n1\ny\n.9\n.16\n\nc\n\n50\nn\npatk";
    auto [status, out] = runCommand({TORVA_HEADLESS_EXE}, {"TMPDIR=" + tmp.string()}, std::chrono::seconds(300),
                                    "keys.txt");
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(isEmptyFolder(tmp));
    EXPECT_NE(out.find(" Feeder impedance ZCHAR 73 ->"), std::string::npos) << out;
    EXPECT_NE(out.find(" Nothing else of the design has changed; it stays calculated."), std::string::npos) << out;
    EXPECT_NE(out.find(" PRESS ENTER TO CONTINUE:"), std::string::npos) << out;
}

// Any key but K leaves the record byte for byte as it was and goes back to
// the band picture.
TEST(FeederTuning, AnyOtherKeyLeavesTheDesign) {
    TempDir dir;
    Design d = fourElements();
    const std::vector<BandPoint> points = sweptBand(d);
    ASSERT_FALSE(points.empty());
    const std::string before = recordBytes(d);
    for (const char* key : {"x", "{LEFT}"}) {
        ScriptBackend backend(key);
        Screen screen(backend);
        EXPECT_FALSE(feederTuningScreen(screen, d, points)) << key;
        EXPECT_EQ(backend.keysLeft(), 0u) << key;
        EXPECT_EQ(recordBytes(d), before) << key;
    }
}

// Escape once the coarse step is finished: the tuning stops, the result
// screen shows the best of the feeders finished, and no engine and no
// folder is left. While the coarse step runs, the progress screen already
// names the best of the feeders finished in it.
class EscapeInStepTwo : public ScriptBackend {
public:
    EscapeInStepTwo() : ScriptBackend("x") {}
    std::optional<bool> takeEscapeIfNext() override {
        if (screen && !screen->rowText(3).empty()) progressPlace = screen->rowText(3);
        if (screen && screen->rowText(4).rfind(" Step 1", 0) == 0 &&
            std::regex_match(screen->rowText(6), std::regex(R"( Best so far: \d+ ohms with a \d:\d balun, worst SWR \d+\.\d\d)")) &&
            std::regex_match(screen->rowText(7), std::regex(R"(   lowest gain -?\d+\.\d\d dBi, lowest F/B -?\d+\.\d dB)")))
            bestInStepOne = true;
        if (screen && screen->rowText(4).rfind(" Step 2", 0) == 0) {
            ++escapes;
            return true;
        }
        return false;
    }
    Screen* screen = nullptr;
    int escapes = 0;
    bool bestInStepOne = false;  // a best feeder shown before the coarse step ended
    std::string progressPlace;   // the progress screen's row 3, where the feeders are measured
};

TEST(FeederTuning, EscapeShowsTheBestSoFarAndLeavesNothing) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    EnvVar tmpdir("TMPDIR", tmp.string());
    Design d = workedCalculated(73);
    const std::vector<BandPoint> points = sweptBand(d);
    ASSERT_FALSE(points.empty());
    const std::string before = recordBytes(d);

    EscapeInStepTwo backend;
    Screen screen(backend);
    backend.screen = &screen;
    EXPECT_FALSE(feederTuningScreen(screen, d, points));
    EXPECT_EQ(backend.escapes, 1);
    EXPECT_TRUE(backend.bestInStepOne);
    EXPECT_TRUE(childProcesses().empty());
    EXPECT_TRUE(isEmptyFolder(tmp));
    EXPECT_EQ(recordBytes(d), before);
    // What the user saw before the key: the feeders of the steps finished
    // (the eight of the coarse grid, and the two of the second step when it
    // needed no engine), one chosen, the run marked as stopped.
    std::smatch m;
    const std::string first = screen.rowText(1);
    ASSERT_TRUE(std::regex_search(first, m, std::regex(R"(^ Feeder tuning in nec2c: (\d+) feeders,)"))) << first;
    EXPECT_TRUE(m[1] == "8" || m[1] == "10") << first;
    EXPECT_NE(screen.rowText(1).find("(stopped)"), std::string::npos) << screen.rowText(1);
    EXPECT_NE(screen.text().find("<- chosen"), std::string::npos) << screen.text();
    // Both screens say where the feeders were measured.
    EXPECT_EQ(backend.progressPlace, " Measured in free space.");
    EXPECT_EQ(screen.rowText(24), " Measured in free space.");
}

// Over ground the progress screen names the ground and the height, said
// shorter when the whole would not fit its row.
TEST(FeederTuning, ProgressOverGroundSaysWhere) {
    struct Case {
        Ground ground;
        const char* row;
    } cases[] = {
        {presetGround(kDefaultGroundPreset, feetToInches(50), false),
         " Measured over average ground (13, 0.005 S/m) at 50 ft."},
        {typedGround(13.5f, 0.0055f, feetToInches(123.456789f), true),
         " Measured over ground of 13.5, 0.0055 S/m at 123.45679 ft, elements vertical."},
        {typedGround(13.125f, 0.000525f, feetToInches(123.456789f), true),
         " Measured over ground of 13.125, 0.000525 S/m, h 123.5 ft, vertical."},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path tmp = freshTmpdir(dir);
        const fs::path pidFile = dir.path() / "engine.pid";
        EnvVar path("PATH", fakeEngine(dir, recordPidAndWait(pidFile)).string() + ":" + std::getenv("PATH"));
        EnvVar tmpdir("TMPDIR", tmp.string());
        Design d = workedCalculated(73);
        struct KeepRow3 : EscapeWhenEnginesRun {
            using EscapeWhenEnginesRun::EscapeWhenEnginesRun;
            void collectKeys(KeyRing& ring, bool wait, const Framebuffer& picture) override {
                if (screen && !screen->rowText(3).empty()) row3 = screen->rowText(3);
                EscapeWhenEnginesRun::collectKeys(ring, wait, picture);
            }
            Screen* screen = nullptr;
            std::string row3;
        } backend(pidFile);
        Screen screen(backend);
        backend.screen = &screen;
        EXPECT_THROW(feederTuningScreen(screen, d, {}, c.ground), KeysExhausted);  // at the closing key
        EXPECT_EQ(screen.rowText(1), " The tuning was stopped before any feeder was finished.");
        EXPECT_EQ(backend.row3, c.row);
        EXPECT_TRUE(childProcesses().empty());
        EXPECT_TRUE(isEmptyFolder(tmp));
    }
}

}  // namespace
}  // namespace torva

// Key H of the band picture over ground: the boom's height scanned in the
// engine, the scan's picture and its marker, hanging the boom at the
// marker's height, Escape, and free space.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/band_drawing.h"
#include "console/backend_script.h"
#include "console/framebuffer.h"
#include "console/screen.h"
#include "engine/nec/context.h"
#include "engine/nec/ground.h"
#include "engine/processes/pool.h"
#include "engine/searches/height_scan.h"
#include "model/units.h"
#include "support/designs.h"
#include "support/engine_fixtures.h"
#include "support/scenario.h"
#include "support/temp_dir.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

// The worked design entered and calculated, then the band picture over
// average ground with the boom at 30 ft, elements horizontal.
const std::string kOverAverageGround = toMenu() + "d14\n30\n1\ny\n.9\n.16\n\nc\n\n\nn\n" + "pa" + "g3h30\n";

std::string allRows(const std::vector<std::string>& rows) {
    std::string all;
    for (const std::string& row : rows) all += row + "\n";
    return all;
}

// The height in feet a row of the scan names after `lead`.
double heightIn(const std::string& row, const std::string& lead) {
    std::smatch m;
    EXPECT_TRUE(std::regex_search(row, m, std::regex(lead + R"( (\d+\.\d\d) ft: lowest gain +(-?\d+\.\d\d) dBi, take-off +(\d+) degrees)")))
        << row;
    return m.empty() ? NAN : std::stod(m[1]);
}

// A key script that keeps the screen's rows each time the program waits
// for a key.
class RecordingScript : public ScriptBackend {
public:
    using ScriptBackend::ScriptBackend;
    void collectKeys(KeyRing& ring, bool wait, const Framebuffer& picture) override {
        if (wait && screen) {
            std::vector<std::string> rows;
            for (int row = 1; row <= kRows; ++row) rows.push_back(screen->rowText(row));
            shots.push_back(rows);
        }
        ScriptBackend::collectKeys(ring, wait, picture);
    }
    Screen* screen = nullptr;
    std::vector<std::vector<std::string>> shots;
};

// The scan over the ground the context places the small array over: its
// picture names the place and the heights, the best height and the marker
// on it, the keys, every row within 79 columns; Home and Right move the
// marker to the second height; any key but K leaves the place as it was.
TEST(HeightScanScreen, PictureAndMarker) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    EnvVar tmpdir("TMPDIR", tmp.string());
    const Design d = fourElements();
    AnalysisContext context;
    const Ground average = presetGround(kDefaultGroundPreset, feetToInches(30), false);
    ASSERT_EQ(context.takeGround(d, average), "");
    RecordingScript backend("{HOME}{RIGHT}x");
    Screen screen(backend);
    backend.screen = &screen;
    EXPECT_FALSE(heightScanScreen(screen, d, context));
    EXPECT_EQ(backend.keysLeft(), 0u);
    EXPECT_EQ(context.ground().height_in, average.height_in);
    ASSERT_EQ(backend.shots.size(), 3u);
    const std::vector<std::string>& rows = backend.shots[0];
    ASSERT_TRUE(std::regex_match(rows[0], std::regex(R"( Boom height scanned in nec2c over average ground \(13, 0\.005 S/m\), \d+ heights)")))
        << allRows(rows);
    EXPECT_EQ(rows[1], " Lowest gain at the take-off angle over the band, dBi (yellow); dashed: best");
    EXPECT_EQ(rows[9], " Take-off angle at the band's centre, degrees of elevation");
    EXPECT_EQ(rows[17], " Centres, MHz: 22");
    const double best = heightIn(rows[19], " Best:");
    EXPECT_EQ(heightIn(rows[20], " Marker:"), best);
    // The default range: a quarter wavelength at 14 MHz to two, in feet.
    const HeightRange range = defaultHeightRange(d, false);
    EXPECT_GE(best, inchesToFeet(float(range.from_in)) - 0.005);
    EXPECT_LE(best, inchesToFeet(float(range.to_in)) + 0.005);
    EXPECT_EQ(rows[28], " Left/Right/Home/End marker  B best  K hang the boom at the marker's height");
    EXPECT_EQ(rows[29], " Any other key returns to the band picture");
    for (const std::string& row : rows) EXPECT_LE(row.size(), 79u) << row;
    EXPECT_NEAR(heightIn(backend.shots[1][20], " Marker:"), inchesToFeet(float(range.from_in)), 0.005);
    const double second = heightIn(backend.shots[2][20], " Marker:");
    EXPECT_GT(second, inchesToFeet(float(range.from_in)));
    EXPECT_LE(second, best);
    EXPECT_EQ(heightIn(backend.shots[2][19], " Best:"), best);
    EXPECT_TRUE(isEmptyFolder(tmp));
}

// Key H of the band picture over ground opens the scan; K there hangs the
// boom at the marker's height, and the band picture analyses the array
// there, H named on its key row.
TEST(HeightScanScreen, KeyHAndKeepingTheHeight) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    EnvVar tmpdir("TMPDIR", tmp.string());
    const HeadlessRun kept = run(kOverAverageGround + "h{HOME}{RIGHT}k");
    const HeightRange range = defaultHeightRange(kept.design, false);
    EXPECT_GT(kept.analysis.ground().height_in, float(range.from_in));
    EXPECT_LT(kept.analysis.ground().height_in, float(range.from_in + coarseHeightStep(kept.design)) + 0.01f);
    EXPECT_EQ(kept.analysis.ground().preset, "average");
    EXPECT_TRUE(kept.rows[0].starts_with(" NEC-2 (nec2c) over average ground (13, 0.005 S/m) at ")) << kept.rows[0];
    EXPECT_NE(kept.rows[0].find(heightText(kept.design, kept.analysis.ground().height_in)), std::string::npos)
        << kept.rows[0];
    EXPECT_EQ(kept.rows[29], " G ground  B bands  H height  Enter menu");
    EXPECT_TRUE(isEmptyFolder(tmp));
}

// Escape while the engines run the scan's first heights: every engine is
// stopped and the folder removed, the screen says nothing was analysed and
// the place is as it was. In free space H says in one line what is needed.
TEST(HeightScanScreen, EscapeLeavesNoEngineAndFreeSpaceSaysWhy) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    const fs::path pidFile = dir.path() / "engine.pid";
    EnvVar path("PATH", fakeEngine(dir, recordPidAndWait(pidFile)).string() + ":" + std::getenv("PATH"));
    EnvVar tmpdir("TMPDIR", tmp.string());
    const Design d = workedCalculated(73);
    AnalysisContext context;
    const Ground average = presetGround(kDefaultGroundPreset, feetToInches(30), false);
    ASSERT_EQ(context.takeGround(d, average), "");
    const size_t engines = std::min<size_t>(engineSlots(), 2);
    EscapeWhenEnginesRun backend(pidFile, engines);
    Screen screen(backend);
    bool kept = true;
    try {
        kept = heightScanScreen(screen, d, context);
    } catch (const KeysExhausted&) {
        kept = false;  // the key that returns to the band picture
    }
    EXPECT_FALSE(kept);
    EXPECT_EQ(screen.rowText(1), " The scan was stopped before any height was analysed.");
    const std::vector<pid_t> pids = pidsIn(pidFile);
    EXPECT_GE(pids.size(), engines);
    for (pid_t pid : pids) EXPECT_TRUE(gone(pid)) << pid;
    EXPECT_TRUE(isEmptyFolder(tmp));
    EXPECT_EQ(context.ground().height_in, average.height_in);

    Design free = workedCalculated(73);
    const ScreenRun said = runScreen(heightScanScreen, free, "x");
    EXPECT_EQ(said.rows[0], " In free space there is no height to scan: key G chooses a ground.");
    EXPECT_EQ(said.rows[28], " Press any key to return to the band picture.");
    EXPECT_FALSE(said.exhausted);
}

// Over average ground with the elements vertical and two bands the place
// is too long for a row: the scan's title and its progress row say it
// shorter rather than cut it, and every row of the picture fits.
TEST(HeightScanScreen, LongPlacesAreSaidShorterNotCut) {
    const Design d = workedCalculated(73);
    const Ground vertical = presetGround(kDefaultGroundPreset, feetToInches(30), true);
    BandsThatMatter bands;
    ASSERT_EQ(typedBands(d, "14-14.35,21-21.45", bands), "");
    HeightScan scan;
    scan.bands = scannedBands(d, bands);
    scan.centres = bandCentres(d, bands);
    scan.frequencies = heightScanFrequencies(d, bands).size();
    for (const float feet : {20.0f, 30.0f, 40.0f}) {
        HeightPoint h;
        h.height_in = feetToInches(feet);
        h.bandLowest = {feet / 4, feet / 5};
        h.lowestGain = feet / 5;
        h.takeOff = {60 - feet, 50 - feet};
        scan.heights.push_back(h);
    }
    scan.best = 2;
    const HeightRange range{feetToInches(20), feetToInches(40)};
    for (const bool stopped : {false, true}) {
        ScriptBackend backend("");
        Screen screen(backend);
        drawHeightScan(screen, d, vertical, bands, scan, range, scan.best, stopped);
        EXPECT_EQ(screen.rowText(1), std::string(stopped ? " Stopped:" : "") +
                                         " 3 heights scanned over average ground (13, 0.005 S/m), vertical");
        for (int row = 1; row <= kRows; ++row) EXPECT_LE(screen.rowText(row).size(), 79u) << row;
    }
    EXPECT_EQ(withBandsTail(cat(" Over ", groundWithoutHeight(vertical).substr(5)), bands),
              " Over average ground (13, 0.005 S/m), elements vertical, in 2 bands.");
    EXPECT_EQ(withBandsTail(" Over perfect ground", bands), " Over perfect ground, in the 2 bands that matter.");
}

}  // namespace
}  // namespace torva::testing

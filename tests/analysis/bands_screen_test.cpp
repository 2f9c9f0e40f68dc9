// The bands that matter on the screen: key B's dialogue and its refusals,
// the band picture's figures row over the bands, and the bands kept for
// another design.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/screens.h"
#include "console/backend_script.h"
#include "console/screen.h"
#include "support/designs.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

TEST(BandsScreen, ChoicesAreTakenRefusalsAskedAgainEscapeKeepsThem) {
    const Design d = workedCalculated(73);
    AnalysisContext context;
    {
        ScriptBackend backend("A");
        Screen screen(backend);
        EXPECT_TRUE(bandsScreen(screen, d, context));
        EXPECT_EQ(bandsText(context.bands()), "14-14.35, 18.068-18.168, 21-21.45, 24.89-24.99, 28-29.7 MHz");
        const std::string all = screen.text();
        EXPECT_NE(all.find(" The bands that matter, within 14 to 30 MHz: the figures, the feeder tuning and\n"
                           " the optimiser measure over them. Now:\n the whole band\n"),
                  std::string::npos)
            << all;
        EXPECT_NE(all.find("   A  the amateur bands within it:\n      14-14.35, 18.068-18.168"), std::string::npos) << all;
    }
    {
        // A range outside the band is refused in one line and asked again.
        ScriptBackend backend("t31-32\n14-14.35, 21-21.45\n");
        Screen screen(backend);
        EXPECT_TRUE(bandsScreen(screen, d, context));
        EXPECT_EQ(bandsText(context.bands()), "14-14.35, 21-21.45 MHz");
        const std::string all = screen.text();
        EXPECT_NE(all.find(" Ranges in MHz, as 14-14.35,21-21.45: 31-32\n"
                           " 31-32 MHz lies outside the band, 14 to 30 MHz.\n"
                           " Ranges in MHz, as 14-14.35,21-21.45: 14-14.35, 21-21.45\n"),
                  std::string::npos)
            << all;
    }
    for (const char* keys : {"{ESC}", "T{ESC}"}) {
        SCOPED_TRACE(keys);
        ScriptBackend backend(keys);
        Screen screen(backend);
        EXPECT_FALSE(bandsScreen(screen, d, context));
        EXPECT_EQ(bandsText(context.bands()), "14-14.35, 21-21.45 MHz");
    }
    {
        ScriptBackend backend("w");
        Screen screen(backend);
        EXPECT_TRUE(bandsScreen(screen, d, context));
        EXPECT_TRUE(context.bands().whole());
    }
    {
        // No amateur band in the design's band: A says so, and the choice
        // is asked again.
        Design high = d;
        high.F1 = 31;
        high.FH = 49;
        ScriptBackend backend("aW");
        Screen screen(backend);
        EXPECT_FALSE(bandsScreen(screen, high, context));
        const std::string all = screen.text();
        EXPECT_NE(all.find("   A  the amateur bands within it (No amateur band lies within 31 to 49 MHz)\n"),
                  std::string::npos)
            << all;
        EXPECT_NE(all.find("\n No amateur band lies within 31 to 49 MHz.\n"), std::string::npos) << all;
    }
}

BandPoint point(double F, double R, double gain, double back) {
    BandPoint p;
    p.F = F;
    p.R = R;
    p.gain = gain;
    p.back = back;
    return p;
}

// With bands, the figures row is taken over the frequencies in them only
// and says so (the mean weighs each band by its width, the gap between
// them counts for nothing); the key rows name key B; every row within 80
// columns.
TEST(BandsScreen, BandPictureFiguresAreTakenOverTheBands) {
    const Design d = workedCalculated(73);
    const std::vector<BandPoint> points = {point(14, 70, 7.2, -15), point(14.35, 80, 7.6, -14), point(16, 400, 2, 5),
                                           point(21, 75, 8, -20), point(21.45, 73, 8.5, -22)};
    BandsThatMatter bands;
    ASSERT_EQ(typedBands(d, "14-14.35,21-21.45", bands), "");
    ScriptBackend backend("");
    Screen screen(backend);
    drawBandAnalysis(screen, d, points, 2, false, bands);
    EXPECT_EQ(screen.rowText(26), " In bands: worst SWR Zin 1.22 2:1 1.43, gain low 7.20 mean 7.88, F/B low 21.6");
    EXPECT_EQ(screen.rowText(29), " Left/Right/Home/End marker  P pattern  Z Smith  S save  T tune  O optimise");
    EXPECT_EQ(screen.rowText(30), " G ground  B bands  Enter menu");
    for (int row = 1; row <= kRows; ++row) EXPECT_LE(screen.rowText(row).size(), 79u) << row;
    // The whole band: the row as it always was, over every frequency.
    drawBandAnalysis(screen, d, points, 2, false, BandsThatMatter());
    EXPECT_EQ(screen.rowText(26).substr(0, 11), " Worst SWR:");
    EXPECT_NE(screen.rowText(26).find("lowest F/B -3.0 dB"), std::string::npos) << screen.rowText(26);
}

// Bands chosen for one design, then a design of another band: before its
// analysis the user is told in one line what the bands are now; its band
// picture is taken over them (a real engine analyses it).
TEST(BandsScreen, AnotherDesignsBandClipsThemAndSaysSo) {
    Design d = workedCalculated(73);
    AnalysisContext context;
    BandsThatMatter typed;
    ASSERT_EQ(typedBands(d, "14-14.35,28-29.7", typed), "");
    context.takeBands(typed);
    d.F1 = 20;
    d.FH = 29;
    d = calculated(d, 73);
    FirstKeyScreen backend("\n");
    Screen screen(backend);
    backend.screen = &screen;
    EXPECT_THROW(analysisScreen(screen, d, context), KeysExhausted);  // waiting on the band picture
    EXPECT_EQ(backend.atFirstKey.substr(0, backend.atFirstKey.find("PRESS")),
              " The bands that matter, within 20 to 29 MHz, are now 28-29 MHz.\n"
              " Key B of the band picture chooses them again.\n\n")
        << backend.atFirstKey;
    EXPECT_EQ(bandsText(context.bands()), "28-29 MHz");
    EXPECT_EQ(screen.rowText(26).substr(0, 10), " In bands:") << screen.text();
}

}  // namespace
}  // namespace torva::testing

// The band analysis: the calculated array run through the real NEC-2 engine
// (nec2c), compared with the engine's run of the exported deck, drawn on the
// screen; and what happens when the engine is missing, fails or is stopped.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/colours.h"
#include "analysis/pattern_screen.h"
#include "analysis/screens.h"
#include "analysis/smith_chart.h"
#include "analysis/tuning_screens.h"
#include "console/backend_script.h"
#include "files/necdeck.h"
#include "model/units.h"
#include "report/screens.h"
#include "shell/program.h"
#include "support/engine_fixtures.h"
#include "support/designs.h"
#include "support/process.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

// 14 to 30 MHz, rear diameter 1 inch, TAU 0.90, SIGMA 0.16, entered from the
// main menu and calculated for a wanted input impedance of 50 ohms (the
// feeder search then settles on its lowest feeder, 73 ohms).
const std::string kWorkedDesign = toMenu('n') + "d14\n30\n1\ny\n.9\n.16\n\nc\n\n50\nn\n";

const std::string kMainMenuTitle = "                             TORVA 3.40   MAIN MENU";

// What the engine finds for a deck at its first frequency: the input
// impedance and the gains in the horizontal plane.
BandPoint engineRun(const std::string& deck, int sourceTag) {
    std::ofstream("deck.NEC", std::ios::binary) << deck;
    auto [status, out] = runCommand({"nec2c", "-i", "deck.NEC", "-o", "deck.out"});
    EXPECT_EQ(status, 0) << out;
    const auto point = readEngineOutput(readFile("deck.out"), sourceTag, 14);
    EXPECT_TRUE(point) << "no impedance and gains in the output of the exported deck";
    return point.value_or(BandPoint{});
}

TEST(BandAnalysis, WorkedDesignAgreesWithTheExportedDeckAndGainsAreSound) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    EnvVar tmpdir("TMPDIR", tmp.string());
    const Design d = calculatedForInput(workedDesign(), 50);

    ScriptBackend backend("");
    Screen screen(backend);
    std::vector<BandPoint> twin;
    const BandAnalysis band = analyseBand(screen, d, AnalysisContext(), twin);
    ASSERT_EQ(band.end, AnalysisEnd::Done) << band.problem;
    ASSERT_GE(band.points.size(), 41u);
    EXPECT_EQ(band.points.front().F, 14.0f);
    EXPECT_EQ(band.points.back().F, 30.0f);
    EXPECT_TRUE(isEmptyFolder(tmp));

    // The exported deck (2N+9 segments on the rear element down to 11 on
    // the front) against the analysis model (about ten segments per half
    // wavelength at 30 MHz: 21 on the rear element, 7 on the front): the
    // same wires, feeder and source, so the two differ only by what the
    // coarser segmentation changes, 0.3 % of the impedance here. NEC-2
    // input impedances of such arrays move by a few percent between these
    // segmentations (well over 10 % near the feeder's anomalies, which lie
    // higher in the band), so 5 % of the deck's impedance is the bound at
    // 14 MHz; a source on the wrong segment or a feeder not crossed would
    // be off by far more. The forward gains agree to a tenth of a dB.
    NecAnswers answers;
    answers.FSTART = 14;
    answers.FSTEP = 1;
    answers.NFREQ = 1;
    const BandPoint deck = engineRun(necDeck(d, answers), int(d.N));
    const BandPoint& analysed = band.points.front();
    const std::complex<double> zDeck(deck.R, deck.X), zAnalysed(analysed.R, analysed.X);
    EXPECT_LE(std::abs(zAnalysed - zDeck), 0.05 * std::abs(zDeck)) << "analysis " << zAnalysed << ", deck " << zDeck;
    EXPECT_LE(std::abs(analysed.gain - deck.gain), 0.3);
    EXPECT_LE(std::abs(analysed.frontToBack() - deck.frontToBack()), 1.0);

    for (const BandPoint& p : band.points) {
        EXPECT_GE(p.gain, 4.0) << p.F << " MHz";
        EXPECT_LE(p.gain, 10.0) << p.F << " MHz";
    }
}

// The picture as the headless runner's --ppm writes it.
struct Ppm {
    int width = 0, height = 0;
    std::string rgb;
    bool is(int x, int y, const Rgb& c) const {
        const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return std::uint8_t(rgb[at]) == c.r && std::uint8_t(rgb[at + 1]) == c.g && std::uint8_t(rgb[at + 2]) == c.b;
    }
    // How many pixel columns of the plot width hold colour c between rows
    // top and bottom.
    int columnsWith(const Rgb& c, int top, int bottom) const {
        int count = 0;
        for (int x = 85; x <= 603; ++x)
            for (int y = top; y <= bottom; ++y)
                if (is(x, y, c)) {
                    ++count;
                    break;
                }
        return count;
    }
};
Ppm readPpm(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    Ppm ppm;
    std::string magic;
    int depth = 0;
    in >> magic >> ppm.width >> ppm.height >> depth;
    in.get();
    ppm.rgb.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(ppm.rgb.size(), size_t(ppm.width) * size_t(ppm.height) * 3);
    return ppm;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The number in a screen row's regex match, as a double.
double number(const std::ssub_match& m) { return std::stod(m.str()); }

// The feeder tuning over the amateur bands: its curves are analysed only in
// the bands, so none is drawn across the stretches between them (here 14.35
// to 18.068 MHz and 18.168 to 21 MHz), while each band holds its piece.
TEST(AnalysisScreen, CurvesMeasuredInBandsLeaveTheGapsBetweenThemEmpty) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    std::ofstream("keys.txt") << kWorkedDesign << "paBAT";
    auto [status, out] = runCommand({TORVA_HEADLESS_EXE, "--ppm", "tuned.ppm"}, {"TMPDIR=" + tmp.string()},
                                    std::chrono::seconds(300), "keys.txt");
    ASSERT_EQ(status, 0) << out;
    ASSERT_NE(out.find(" Feeder tuning in nec2c:"), std::string::npos) << out;
    const Ppm ppm = readPpm("tuned.ppm");
    const Rgb yellow = kPalette[14], green = kPalette[10];
    auto x = [](double mhz) { return int(std::lround(84 + (mhz - 14) / 16 * 520)); };
    auto columns = [&](const Rgb& c, double from, double to) {
        int n = 0;
        for (int column = x(from) + 2; column <= x(to) - 2; ++column)
            for (int y = 40; y <= 104; ++y)
                if (ppm.is(column, y, c)) {
                    ++n;
                    break;
                }
        return n;
    };
    for (const auto& [from, to] : {std::pair{14.35, 18.068}, std::pair{18.168, 21.0}}) {
        EXPECT_EQ(columns(yellow, from, to), 0) << from;
        EXPECT_EQ(columns(green, from, to), 0) << from;
    }
    EXPECT_GE(columns(yellow, 28, 29.7) + columns(green, 28, 29.7), x(29.7) - x(28) - 6);
}

// The worked design drawn by the headless runner after two presses of
// Right: the summary's worst SWR and lowest front-to-back are those of all
// the points of the refined sweep, the marker stands at the third point
// (its line in the three panels, its row of numbers), the help row names
// the keys.
TEST(AnalysisScreen, WorkedDesignDrawnByTheHeadlessRunner) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    std::ofstream("keys.txt") << kWorkedDesign << "pa{RIGHT}{RIGHT}";
    auto [status, out] = runCommand({TORVA_HEADLESS_EXE, "--ppm", "analysis.ppm"}, {"TMPDIR=" + tmp.string()},
                                    std::chrono::seconds(120), "keys.txt");
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(isEmptyFolder(tmp));
    // The same sweep here: the engine gives the same points every time.
    EnvVar tmpdir("TMPDIR", tmp.string());
    const Design d = calculatedForInput(workedDesign(), 50);
    const auto sweeps = refinedSweeps({d}, engineSlots(), kPlotRight - kPlotLeft, [](const RefineProgress&) { return true; });
    ASSERT_EQ(sweeps.at(0).end, AnalysisEnd::Done) << sweeps[0].problem;
    const std::vector<BandPoint>& points = sweeps[0].points;
    ASSERT_GE(points.size(), 3u);

    const Rows rows = lines(out);
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(rows[0], " NEC-2 analysis in free space (nec2c), " + std::to_string(points.size()) +
                           " frequencies from 14 to 30 MHz");
    // The second SWR curve: on 50-ohm coax through the balun (1:1, 2:1 or
    // 4:1: 50, 100 or 200 ohms) whose worst SWR over the band is smallest.
    std::string balun;
    double balunReference = 0, balunWorst = INFINITY;
    for (const auto& [name, reference] : {std::pair{"1:1", 50.0}, std::pair{"2:1", 100.0}, std::pair{"4:1", 200.0}}) {
        double w = 1;
        for (const BandPoint& p : points) w = std::max(w, standingWaveRatio(p.R, p.X, reference));
        if (w < balunWorst) {
            balun = name;
            balunReference = reference;
            balunWorst = w;
        }
    }
    EXPECT_EQ(rows[1], " SWR against Zin = 66 ohms (yellow); 50-ohm coax through a " + balun + " balun (green)");
    EXPECT_EQ(rows[9], " Forward gain, dBi (yellow); dashed: table estimate 8 dBi");
    EXPECT_EQ(rows[17], " Front-to-back ratio, dB (yellow)");
    EXPECT_EQ(rows[7], "          14      16      18      20      22      24      26      28     30 MHz");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(rows[25], m,
                                 std::regex(R"( Worst SWR: Zin (\d+\.\d\d), (\d:\d) (\d+\.\d\d); mean gain (\d+\.\d\d) dBi, )"
                                            R"(lowest F/B (-?\d+\.\d) dB)")))
        << rows[25];
    EXPECT_EQ(m[2], balun);
    EXPECT_NEAR(number(m[3]), balunWorst, 0.005);
    double worst = 0, lowestFrontToBack = INFINITY;
    for (const BandPoint& p : points) {
        worst = std::max(worst, standingWaveRatio(p.R, p.X, d.Zin));
        lowestFrontToBack = std::min(lowestFrontToBack, p.frontToBack());
    }
    EXPECT_NEAR(number(m[1]), worst, 0.005);
    EXPECT_GE(number(m[1]), 4.5);
    // The mean gain is the band's: the points added around the resonances,
    // where the gain dips, count for the narrow part of the band they stand
    // for (a plain mean of the refined points is 0.4 dB low here), so it
    // agrees with the mean of the even sweep.
    const BandAnalysis even =
        runEngines(d, sweepFrequencies(d, kSweepFrequencies), engineSlots(), [](const SweepProgress&) { return true; });
    ASSERT_EQ(even.end, AnalysisEnd::Done) << even.problem;
    double evenGain = 0;
    for (const BandPoint& p : even.points) evenGain += p.gain / double(even.points.size());
    EXPECT_NEAR(number(m[4]), evenGain, 0.05);
    EXPECT_NEAR(number(m[5]), lowestFrontToBack, 0.05);

    const BandPoint& third = points[2];
    ASSERT_TRUE(std::regex_match(rows[26], m,
                                 std::regex(R"( (\d+\.?\d*) MHz +R +(-?\d+\.\d) X +(-?\d+\.\d) SWR/Zin +(\d+\.\d\d) SWR/)" +
                                            balun + R"( +(\d+\.\d\d) gain +(-?\d+\.\d\d) F/B +(-?\d+\.\d))")))
        << rows[26];
    EXPECT_NEAR(number(m[1]), third.F, 1e-4);
    EXPECT_NEAR(number(m[2]), third.R, 0.05);
    EXPECT_NEAR(number(m[3]), third.X, 0.05);
    EXPECT_NEAR(number(m[4]), standingWaveRatio(third.R, third.X, d.Zin), 0.005);
    EXPECT_NEAR(number(m[5]), standingWaveRatio(third.R, third.X, balunReference), 0.005);
    EXPECT_NEAR(number(m[6]), third.gain, 0.005);
    EXPECT_NEAR(number(m[7]), third.frontToBack(), 0.05);
    EXPECT_EQ(rows[28], " Left/Right/Home/End marker  P pattern  Z Smith  S save  T tune  O optimise");
    EXPECT_EQ(rows[29], " G ground  B bands  Enter menu");

    // Each trace runs across the whole band in its panel: SWR against Zin
    // (yellow) and on the coax through the balun (green), gain (yellow) over the dashed
    // table estimate (white), front-to-back (yellow).
    const Ppm ppm = readPpm("analysis.ppm");
    ASSERT_EQ(ppm.width, 640);
    const Rgb yellow = kPalette[14], green = kPalette[10], white = kPalette[15];
    const int plotWidth = 603 - 85 + 1;
    EXPECT_GE(ppm.columnsWith(yellow, 40, 104), plotWidth * 8 / 10);  // partly under the green
    EXPECT_GE(ppm.columnsWith(green, 40, 104), plotWidth * 9 / 10);
    EXPECT_GE(ppm.columnsWith(yellow, 168, 232), plotWidth * 9 / 10);
    EXPECT_GE(ppm.columnsWith(yellow, 296, 360), plotWidth * 9 / 10);
    EXPECT_EQ(ppm.columnsWith(yellow, 105, 167), 0);  // nothing between the panels
    // The marker: one column of its colour in each panel, and nothing of it
    // between them, at the third point's frequency on the scale from pixel
    // 84 (14 MHz) to 604 (30 MHz).
    const Rgb magenta = kPalette[13];
    const double markerX = 84 + (double(third.F) - 14) / 16 * 520;
    for (const auto& [top, bottom] : {std::pair{40, 104}, std::pair{168, 232}, std::pair{296, 360}}) {
        SCOPED_TRACE(top);
        std::vector<int> columns;
        for (int x = 0; x < ppm.width; ++x)
            for (int y = top; y <= bottom; ++y)
                if (ppm.is(x, y, magenta)) {
                    columns.push_back(x);
                    break;
                }
        ASSERT_EQ(columns.size(), 1u);
        EXPECT_NEAR(columns[0], markerX, 1.0);
    }
    EXPECT_EQ(ppm.columnsWith(magenta, 105, 167), 0);
    // The dashed line: one row of the gain panel, above its axis, that is
    // white in about half of its columns, in runs no longer than a dash.
    int dashedRows = 0;
    for (int y = 168; y < 232; ++y) {
        int white_px = 0, run = 0, longest = 0;
        for (int x = 85; x <= 603; ++x) {
            run = ppm.is(x, y, white) ? run + 1 : 0;
            white_px += run > 0;
            longest = std::max(longest, run);
        }
        if (white_px > plotWidth * 4 / 10 && white_px < plotWidth * 7 / 10 && longest <= 6) ++dashedRows;
    }
    EXPECT_EQ(dashedRows, 1);
}

// Every value on the band picture's rows has a blank before it, whatever
// its sign or width; in a sentence one blank, in the marker row the
// pattern's width kept so the row stays put as the marker moves.
TEST(AnalysisScreen, ValuesStandApartFromTheirLabels) {
    struct Case {
        Patterned value;
        const char* spacedText;
        const char* alignedText;
    } cases[] = {
        {pat("###.##", 1.76), " 1.76", "  1.76"},
        {pat("###.##", 142.32), " 142.32", " 142.32"},
        {pat("###.#", -11.3), " -11.3", " -11.3"},
        {pat("###.#", 9.4), " 9.4", "  9.4"},
        {pat("###.##", -19.93), " -19.93", " -19.93"},
        {pat("#.###", 1.0f), " 1.000", " 1.000"},
        {pat("####", 181.0f), " 181", " 181"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(spaced(c.value), c.spacedText) << c.spacedText;
        EXPECT_EQ(aligned(c.value), c.alignedText) << c.alignedText;
    }
}

// The band picture's text rows for a band whose figures are wide and
// negative: the second SWR curve on the coax through the balun that suits
// the band (here 1:1: 108.79 at worst, against 217.44 through 2:1 and 434.81
// through 4:1), each label before its value, every row within the screen.
TEST(AnalysisScreen, BandPictureRowsNameTheBalunAndKeepValuesApart) {
    BandPoint low, high;
    low.F = 14;
    low.R = 0.46;
    low.X = -1.5;
    low.gain = -19.93;
    low.back = -8.63;
    high.F = 30;
    high.R = 210;
    high.X = 5;
    high.gain = 7.51;
    high.back = -12.5;
    struct Case {
        float Zin;
        Rows rows;  // rows 2, 26 and 27
    } cases[] = {
        {65.650726f,
         {" SWR against Zin = 66 ohms (yellow); 50-ohm coax through a 1:1 balun (green)",
          " Worst SWR: Zin 142.79, 1:1 108.79; mean gain -6.21 dBi, lowest F/B -11.3 dB",
          " 14 MHz     R   0.5 X  -1.5 SWR/Zin 142.79 SWR/1:1 108.79 gain -19.93 F/B -11.3"}},
        {0,
         {" SWR on 50-ohm coax through a 1:1 balun (green); the design's Zin is unknown",
          " Worst SWR: 1:1 108.79; mean gain -6.21 dBi, lowest F/B -11.3 dB",
          " 14 MHz     R   0.5 X  -1.5 SWR/Zin     - SWR/1:1 108.79 gain -19.93 F/B -11.3"}},
    };
    for (const Case& c : cases) {
        Design d = workedCalculated(73);
        d.Zin = c.Zin;
        ScriptBackend backend("");
        Screen screen(backend);
        drawBandAnalysis(screen, d, {low, high}, 0);
        EXPECT_EQ((Rows{screen.rowText(2), screen.rowText(26), screen.rowText(27)}), c.rows);
        for (int row = 1; row <= kRows; ++row) EXPECT_LE(screen.rowText(row).size(), 80u) << row;
    }
}

// A band with frequencies the engine could not solve (negative input power,
// its placeholder gain -999.99 dBi, take-off at the horizon): the curves
// leave a gap there, the axes and the figures are those of the solved
// points, the marker row says the engine could not solve it, and the
// bottom row counts and names them. Every row within 80 columns, no "%"
// or exponent anywhere; a wide figure takes more digits instead.
TEST(AnalysisScreen, UnsolvedFrequenciesAreAGapCountedAndNamed) {
    auto at = [](double F, double R, double gain, double back, double takeOff) {
        BandPoint p;
        p.F = F;
        p.R = R;
        p.X = 10;
        p.gain = gain;
        p.back = back;
        p.takeOff = takeOff;
        return p;
    };
    std::vector<BandPoint> band;
    for (int f = 14; f <= 30; f += 2) band.push_back(at(f, 60 + f, 5 + 0.1 * f, -5, 10 + f));
    band[2] = at(18, -38, -999.99, -999.99, 0);
    band[3] = at(20, -1, -999.99, -999.99, 0);
    const Design d = workedCalculated(73);
    // The pixel column of a frequency, as the band picture's scale puts it.
    const struct {
        const Design& d;
        int x(double f) const {
            return int(std::nearbyint(kPlotLeft + (f - d.F1) / double(d.FH - d.F1) * (kPlotRight - kPlotLeft)));
        }
    } scale{d};
    // Yellow pixels of a panel between two pixel columns (exclusive).
    auto yellowBetween = [](const Screen& s, int top, int bottom, int from, int to) {
        int count = 0;
        for (int x = from + 1; x < to; ++x)
            for (int y = top; y <= bottom; ++y) count += s.picture().at(x, y) == 14;
        return count;
    };
    for (bool overGround : {false, true}) {
        SCOPED_TRACE(overGround);
        ScriptBackend backend("");
        Screen screen(backend);
        if (overGround)
            drawGroundBandAnalysis(screen, d, presetGround(kDefaultGroundPreset, feetToInches(5), false), band, {},
                                   2);
        else
            drawBandAnalysis(screen, d, band, 2);
        const int figures = overGround ? 27 : 26;
        EXPECT_EQ(screen.rowText(figures),
                  " Worst SWR: Zin 1.41, 2:1 1.38; mean gain 7.38 dBi, lowest F/B 11.4 dB");
        EXPECT_EQ(screen.rowText(figures + 1), " 18 MHz: the engine could not solve this frequency (no pattern there)");
        EXPECT_EQ(screen.rowText(29), " Left/Right  P pattern  Z Smith  S save  T tune  O optimise  G ground  B bands");
        // Over ground H, the height scan, goes before Enter.
        EXPECT_EQ(screen.rowText(30), std::string(overGround ? " H height " : "") +
                                          " Enter menu  2 frequencies the engine could not solve: 18, 20 MHz");
        // The gain axis: the solved gains (6.4 to 8 dBi), not +-1000 dBi.
        const int gainHeading = overGround ? 8 : 10;
        EXPECT_EQ(screen.rowText(gainHeading + 1).substr(0, 9), "        8");
        EXPECT_EQ(screen.rowText(gainHeading + 5).substr(0, 9), "        6");
        // The gap in the gain curve from 16 to 22 MHz; a curve beside it.
        const int top = gainHeading * 16 + 8, bottom = (gainHeading + 4) * 16 + 8;
        EXPECT_EQ(yellowBetween(screen, top, bottom, scale.x(16), scale.x(22)), 0);
        EXPECT_GT(yellowBetween(screen, top, bottom, scale.x(22), scale.x(24)), 0);
        EXPECT_GT(yellowBetween(screen, top, bottom, scale.x(14), scale.x(16)), 0);
        for (int row = 1; row <= kRows; ++row) {
            const std::string text = screen.rowText(row);
            EXPECT_LE(text.size(), 79u) << row;
            EXPECT_EQ(text.find('%'), std::string::npos) << text;
            EXPECT_EQ(text.find("e+"), std::string::npos) << text;
        }
        // At a solved frequency the marker row is as before.
        ScriptBackend again("");
        Screen moved(again);
        drawBandAnalysis(moved, d, band, 4);
        EXPECT_EQ(moved.rowText(27), " 22 MHz     R  82.0 X  10.0 SWR/Zin  1.30 SWR/2:1  1.25 gain  7.20 F/B 12.2");
    }
    // Figures too wide for their patterns take more digits: a band whose
    // every gain is -161.1 dBi showed "-16.11%e+1" for its mean.
    std::vector<BandPoint> weak = {at(14, 50, -161.1, -170, 0), at(30, 50, -161.1, -170, 0)};
    ScriptBackend backend("");
    Screen screen(backend);
    drawBandAnalysis(screen, d, weak, 0);
    EXPECT_EQ(screen.rowText(26), " Worst SWR: Zin 1.38, 1:1 1.22; mean gain -161.10 dBi, lowest F/B 8.9 dB");
    EXPECT_EQ(screen.rowText(27), " 14 MHz     R  50.0 X  10.0 SWR/Zin  1.38 SWR/1:1  1.22 gain -161.10 F/B  8.9");
}

// The Smith chart of the same band: the marker at an unsolved frequency
// says so; no marker cross drawn for it.
TEST(AnalysisScreen, SmithChartMarkerAtAnUnsolvedFrequency) {
    BandPoint solved, unsolved;
    solved.F = 14;
    solved.R = 60;
    unsolved.F = 16;
    unsolved.R = -38;
    unsolved.gain = unsolved.back = -999.99;
    Design d = workedCalculated(73);
    auto run = runScreen([&](Screen& s, Design& design) { smithChartScreen(s, design, {solved, unsolved}, 1); }, d, "");
    EXPECT_EQ(rows(run, 2, 2), (Rows{" Marker at 16.000 MHz: the engine could not solve it"}));
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_NE(run.picture.at(x, y), palette::kRed) << x << "," << y;
}

// The band picture's keys through the headless runner: P shows the pattern
// at the marker's frequency with the forward lobe up in both plots, any key
// returns to the band picture; Z the Smith chart, a second Z switching to
// 50 ohms; S saves the two result files. Nothing is left in TMPDIR.
TEST(AnalysisScreen, BandPictureKeysReachPatternSmithChartAndSave) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    auto runWith = [&](const std::string& keys, const std::string& ppm = "screen.ppm") {
        std::ofstream("keys.txt") << kWorkedDesign << keys;
        auto [status, out] = runCommand({TORVA_HEADLESS_EXE, "--ppm", ppm}, {"TMPDIR=" + tmp.string()},
                                        std::chrono::seconds(120), "keys.txt");
        EXPECT_EQ(status, 0) << keys;
        EXPECT_TRUE(isEmptyFolder(tmp)) << keys;
        return lines(out);
    };

    // Back on the band picture after the pattern: the marker row names the
    // third point's frequency, the one the pattern was computed at.
    const Rows back = runWith("pa{RIGHT}{RIGHT}px");
    ASSERT_EQ(back.size(), 30u);
    EXPECT_EQ(back[28], " Left/Right/Home/End marker  P pattern  Z Smith  S save  T tune  O optimise");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(back[26], m, std::regex(R"(^ (\d+\.?\d*) MHz)"))) << back[26];
    const std::string third = m[1];

    const Rows pattern = runWith("pa{RIGHT}{RIGHT}p", "pattern.ppm");
    ASSERT_EQ(pattern.size(), 30u);
    EXPECT_EQ(pattern[0], " Radiation pattern at " + third + " MHz, NEC-2 in free space (nec2c)");
    // In each polar plot (centres 160, 200 and 480, 200) the trace reaches
    // furthest from the centre straight up: the forward lobe at the top.
    const Ppm ppm = readPpm("pattern.ppm");
    const Rgb yellow = kPalette[14];
    for (const int centreX : {160, 480}) {
        SCOPED_TRACE(centreX);
        double farthest = 0, angle = 0;
        for (int y = 40; y < 360; ++y)
            for (int x = centreX - 150; x <= centreX + 150; ++x)
                if (ppm.is(x, y, yellow)) {
                    const double r = std::hypot(x - centreX, y - 200);
                    if (r > farthest) {
                        farthest = r;
                        angle = std::atan2(double(x - centreX), double(200 - y)) * 180 / M_PI;
                    }
                }
        EXPECT_NEAR(farthest, 140, 2);
        EXPECT_NEAR(angle, 0, 10);
    }

    const Rows smith = runWith("pa{END}z");
    ASSERT_EQ(smith.size(), 30u);
    EXPECT_EQ(smith[0].rfind(" Smith chart, normalised to Zin =", 0), 0u) << smith[0];
    EXPECT_EQ(smith[1].rfind(" Marker at 30.000 MHz", 0), 0u) << smith[1];
    const Rows fifty = runWith("pa{END}zz");
    EXPECT_EQ(fifty[0].rfind(" Smith chart, normalised to 50 ohms", 0), 0u) << fifty[0];

    const Rows saved = runWith("pasbandfile\nx");
    EXPECT_EQ(saved[28], back[28]);
    EXPECT_TRUE(fs::exists("bandfile.CSV"));
    EXPECT_TRUE(fs::exists("bandfile.S1P"));
    EXPECT_NE(readFile("bandfile.S1P").find("# MHZ S RI R 50"), std::string::npos);
}

// Keys reach the program only when it waits for one, as if the user typed
// nothing while the engine ran.
class TypedAtPrompts : public ScriptBackend {
public:
    using ScriptBackend::ScriptBackend;
    void collectKeys(KeyRing& ring, bool wait, const Framebuffer& picture) override {
        if (wait) ScriptBackend::collectKeys(ring, wait, picture);
    }
};

TEST(AnalysisScreen, EnterReturnsToTheMainMenuAndTheDesignIsUnchanged) {
    TempDir dir;
    const Design before = calculatedForInput(workedDesign(), 50);
    EXPECT_EQ(before.ZCHAR, 73);
    TypedAtPrompts backend(kWorkedDesign + "pa\n");
    Screen screen(backend);
    Design d;
    AnalysisContext analysis;
    try {
        runProgram(screen, d, analysis);
    } catch (const KeysExhausted&) {
    }
    EXPECT_EQ(screen.rowText(1), kMainMenuTitle);
    EXPECT_EQ(std::memcmp(d.L, before.L, sizeof d.L), 0);
    EXPECT_EQ(std::memcmp(d.CS, before.CS, sizeof d.CS), 0);
    EXPECT_EQ(std::memcmp(d.D, before.D, sizeof d.D), 0);
    EXPECT_EQ(d.ZCHAR, before.ZCHAR);
    EXPECT_EQ(d.Zin, before.Zin);
    EXPECT_EQ(d.GAIN, before.GAIN);
    EXPECT_EQ(d.CALCULATED, 1);
}

TEST(AnalysisScreen, EngineMissingFromPathIsOneLine) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    std::ofstream("keys.txt") << kWorkedDesign << "pa";
    auto [status, out] = runCommand({TORVA_HEADLESS_EXE}, {"TMPDIR=" + tmp.string(), "PATH=/nonexistent"},
                                    std::chrono::seconds(60), "keys.txt");
    ASSERT_EQ(status, 0);
    const Rows rows = lines(out);
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(Rows(rows.begin(), rows.begin() + 4),
              (Rows{" The NEC-2 engine nec2c is not installed (not found on PATH).", "",
                    "PRESS ENTER TO CONTINUE:", ""}));
    EXPECT_TRUE(isEmptyFolder(tmp));
}

TEST(AnalysisScreen, EscapeDuringTheRunGoesBackToTheMainMenu) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    std::ofstream("keys.txt") << kWorkedDesign << "pa{ESC}";
    auto [status, out] = runCommand({TORVA_HEADLESS_EXE}, {"TMPDIR=" + tmp.string()}, std::chrono::seconds(60),
                                    "keys.txt");
    ASSERT_EQ(status, 0);
    EXPECT_EQ(lines(out).at(0), kMainMenuTitle);
    EXPECT_TRUE(isEmptyFolder(tmp));
}

TEST(BandAnalysis, EscapeStopsEveryRunningEngineAndRemovesTheFolder) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    const fs::path pidFile = dir.path() / "engine.pid";
    EnvVar path("PATH", fakeEngine(dir, recordPidAndWait(pidFile)).string() + ":" + std::getenv("PATH"));
    EnvVar tmpdir("TMPDIR", tmp.string());

    const Design d = calculatedDesign(14, 30, 0.9f, 0.16f, 1, 11, 73);
    const size_t runs = (kSweepFrequencies + kFrequenciesPerRun - 1) / kFrequenciesPerRun;
    const size_t engines = std::min<size_t>(engineSlots(), runs);
    EscapeWhenEnginesRun backend(pidFile, engines);
    Screen screen(backend);
    std::vector<BandPoint> twin;
    const BandAnalysis band = analyseBand(screen, d, AnalysisContext(), twin);
    EXPECT_EQ(band.end, AnalysisEnd::Stopped) << band.problem;
    EXPECT_TRUE(band.points.empty());
    // One engine per online processor was running; all are gone, collected
    // and all.
    const std::vector<pid_t> pids = pidsIn(pidFile);
    EXPECT_EQ(pids.size(), engines);
    for (pid_t pid : pids) EXPECT_TRUE(gone(pid)) << pid;
    EXPECT_TRUE(isEmptyFolder(tmp));
}

// A stand-in that hands the runs of the first 41 frequencies, the even
// ones, on to the real engine and waits in every run after them, saying
// where it runs; its folder, to put first on PATH.
fs::path evenSweepThenWait(const TempDir& dir, const fs::path& pidFile) {
    const fs::path runs = dir.path() / "runs";
    return fakeEngine(dir, countFrequencies(runs) + "if [ $(wc -l < '" + runs.string() + "') -le 41 ]; then\n" +
                               "  exec '" + realEngine() + "' \"$@\"\nfi\n" + recordPidAndWait(pidFile));
}

// Escape while the refined sweep adds midpoints: a stand-in hands the runs
// of the first 41 frequencies, the even ones, on to the real engine and
// waits in every run after them. Every engine is stopped and the folder
// removed; the points of the even frequencies are kept, and the progress
// said it was refining.
TEST(BandAnalysis, EscapeWhileRefiningStopsEveryEngineAndRemovesTheFolder) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    const fs::path pidFile = dir.path() / "engine.pid";
    ASSERT_FALSE(realEngine().empty()) << "nec2c is not on PATH";
    EnvVar path("PATH", evenSweepThenWait(dir, pidFile).string() + ":" + std::getenv("PATH"));
    EnvVar tmpdir("TMPDIR", tmp.string());

    const Design d = calculatedForInput(workedDesign(), 50);
    const size_t engines = std::min<size_t>(engineSlots(), 2);
    EscapeWhenEnginesRun backend(pidFile, engines);
    Screen screen(backend);
    std::vector<BandPoint> twin;
    const BandAnalysis band = analyseBand(screen, d, AnalysisContext(), twin);
    EXPECT_EQ(band.end, AnalysisEnd::Stopped) << band.problem;
    EXPECT_EQ(band.points.size(), size_t(kSweepFrequencies));
    std::smatch m;
    const std::string atWork = screen.rowText(4), refining = screen.rowText(5);
    ASSERT_TRUE(std::regex_match(atWork, m, std::regex(R"( Frequenc.* MHz, done 41 of (\d+))"))) << atWork;
    const int total = std::stoi(m[1]);
    EXPECT_GT(total, 41);
    ASSERT_TRUE(std::regex_match(refining, m,
                                 std::regex(R"( Refining: (\d+) frequencies added where the curves change fast)")))
        << refining;
    EXPECT_EQ(std::stoi(m[1]), total - 41);
    const std::vector<pid_t> pids = pidsIn(pidFile);
    EXPECT_GE(pids.size(), engines);
    for (pid_t pid : pids) EXPECT_TRUE(gone(pid)) << pid;
    EXPECT_TRUE(isEmptyFolder(tmp));
}

// A key script whose Escape waits until the stand-in engines of the
// refinement run (they write their process ids), or ten seconds.
class EscapeWhileRefining : public ScriptBackend {
public:
    EscapeWhileRefining(const std::string& script, fs::path pidFile)
        : ScriptBackend(script), pidFile_(std::move(pidFile)) {}
    std::optional<bool> takeEscapeIfNext() override {
        if (pidsIn(pidFile_).empty() && Clock::now() < deadline_) return false;
        return ScriptBackend::takeEscapeIfNext();
    }

private:
    using Clock = std::chrono::steady_clock;
    fs::path pidFile_;
    Clock::time_point deadline_ = Clock::now() + std::chrono::seconds(10);
};

// Escape while the refinement adds midpoints, from start-up: the even sweep
// (handed on to the real engine) makes the band picture, whose headline says
// the analysis was stopped; every engine is gone and the folder removed.
TEST(AnalysisScreen, EscapeWhileRefiningShowsTheBandPictureMarkedStopped) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    const fs::path pidFile = dir.path() / "engine.pid";
    ASSERT_FALSE(realEngine().empty()) << "nec2c is not on PATH";
    EnvVar path("PATH", evenSweepThenWait(dir, pidFile).string() + ":" + std::getenv("PATH"));
    EnvVar tmpdir("TMPDIR", tmp.string());

    EscapeWhileRefining backend(kWorkedDesign + "pa{ESC}", pidFile);
    Screen screen(backend);
    Design d;
    AnalysisContext analysis;
    EXPECT_THROW(runProgram(screen, d, analysis), KeysExhausted);  // waiting on the band picture
    EXPECT_EQ(screen.rowText(1),
              " Stopped: NEC-2 analysis in free space (nec2c), 41 frequencies from 14 to 30 MHz");
    EXPECT_EQ(screen.rowText(29).substr(0, 27), " Left/Right/Home/End marker") << screen.rowText(29);
    const std::vector<pid_t> pids = pidsIn(pidFile);
    EXPECT_FALSE(pids.empty());
    for (pid_t pid : pids) EXPECT_TRUE(gone(pid)) << pid;
    EXPECT_TRUE(isEmptyFolder(tmp));
}

// The bar that the sweep's and the tuning's progress screens share: filled
// column by column to its share of the width inside a frame two pixels
// out, never taken back by a smaller share, and held inside its area by a
// share beyond 0..1.
TEST(AnalysisProgress, BarFillsItsShareOnlyGrowsAndStaysInsideItsFrame) {
    constexpr int kInk = 15, kPaper = 9;
    struct Case {
        std::vector<double> shares;
        int filledTo;  // the last column filled after them
    };
    const Case cases[] = {
        {{}, 39},          {{0}, 39},       {{0.5}, 319},      {{0.5, 0.25}, 319},
        {{0.25, 0.5}, 319}, {{1}, 599},      {{1.5}, 599},      {{-1}, 39},
        {{0.5, -1}, 319},
    };
    for (const Case& c : cases) {
        Design d;
        int filled = 0;
        const ScreenRun run = runScreen(
            [&](Screen& s, Design&) {
                ProgressBar bar(40, 96, 599, 127);
                bar.drawFrame(s);
                for (double share : c.shares) bar.fillTo(s, share);
                filled = bar.filledTo();
            },
            d, "");
        SCOPED_TRACE(c.filledTo);
        EXPECT_EQ(filled, c.filledTo);
        for (int y : {96, 111, 127}) {
            for (int x = 40; x <= 599; ++x) {
                ASSERT_EQ(run.picture.at(x, y), x <= c.filledTo ? kInk : kPaper) << x << "," << y;
            }
            // The gap between the bar and its frame stays clear; the frame is there.
            EXPECT_EQ(run.picture.at(39, y), kPaper);
            EXPECT_EQ(run.picture.at(600, y), kPaper);
            EXPECT_EQ(run.picture.at(38, y), kInk);
            EXPECT_EQ(run.picture.at(601, y), kInk);
        }
        EXPECT_EQ(run.picture.at(320, 95), kPaper);
        EXPECT_EQ(run.picture.at(320, 94), kInk);
        EXPECT_EQ(run.picture.at(320, 129), kInk);
    }
}

// The time-left row both progress screens show: estimating until a unit
// has finished, then the units left at the time each took, less the time
// the next one has run already, in whole seconds rounded up and never
// below zero.
TEST(AnalysisProgress, TimeLeftRowRoundsUpAndNeverGoesBelowZero) {
    struct Case {
        double perUnit_s, unitsLeft, since_s;
        const char* row;
    };
    const Case cases[] = {
        {2, 5, 0, " Time left: about 10 s"},  {2, 5, 3.5, " Time left: about 7 s"},
        {0.05, 3, 0, " Time left: about 1 s"}, {1, 1, 4, " Time left: about 0 s"},
        {3, 0, 0, " Time left: about 0 s"},    {1.5, 100, 0.25, " Time left: about 150 s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timeLeftRow(secondsLeft(c.perUnit_s, c.unitsLeft, c.since_s)), c.row)
            << c.perUnit_s << " s each, " << c.unitsLeft << " left, " << c.since_s << " s since";
    EXPECT_EQ(timeLeftRow(std::nullopt), " Time left: estimating");
}

// Engines orphaned by a program killed outright come to this process for
// the life of the object, which can then see them end and collect them.
class CollectOrphans {
public:
    CollectOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~CollectOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
    CollectOrphans(const CollectOrphans&) = delete;
    CollectOrphans& operator=(const CollectOrphans&) = delete;
    // True once the process is gone (collected here if it came here),
    // polling until the deadline.
    static bool ends(pid_t pid, std::chrono::milliseconds deadline) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        for (;;) {
            int status = 0;
            waitpid(pid, &status, WNOHANG);
            if (gone(pid)) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            usleep(10000);
        }
    }
};

// A signal to the headless runner while every engine of the band analysis
// runs (stand-ins that say where they run and wait): the program ends at
// once with the usual status of that signal, and no engine is left. Ended
// by SIGTERM or SIGHUP it first stops and collects its engines and removes
// their folder; killed outright it has no chance to, but its engines end
// with it.
TEST(AnalysisScreen, SignalDuringTheSweepEndsTheProgramAndEveryEngine) {
    struct Case {
        int signal;
        bool folderRemoved;
    };
    const Case cases[] = {{SIGTERM, true}, {SIGHUP, true}, {SIGKILL, false}};
    // The program keeps ignoring a signal it was started to ignore (under
    // nohup, say), as programs do; it gets each with its usual action here.
    struct sigaction usual {}, wasTerm {}, wasHup {};
    usual.sa_handler = SIG_DFL;
    sigaction(SIGTERM, &usual, &wasTerm);
    sigaction(SIGHUP, &usual, &wasHup);
    const size_t runs = (kSweepFrequencies + kFrequenciesPerRun - 1) / kFrequenciesPerRun;
    const size_t engines = std::min<size_t>(engineSlots(), runs);
    CollectOrphans orphans;
    for (const Case& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        TempDir dir;
        const fs::path tmp = freshTmpdir(dir);
        const fs::path pidFile = dir.path() / "engine.pid";
        const fs::path engine = fakeEngine(dir, recordPidAndWait(pidFile));
        std::ofstream("keys.txt") << kWorkedDesign << "pa";
        const Child program = spawnChild({TORVA_HEADLESS_EXE},
                                         {"TMPDIR=" + tmp.string(), "PATH=" + engine.string() + ":" + std::getenv("PATH")},
                                         true, "keys.txt");
        EXPECT_GT(program.pid, 0);
        if (program.pid <= 0) continue;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (pidsIn(pidFile).size() < engines && std::chrono::steady_clock::now() < deadline) usleep(10000);
        EXPECT_EQ(pidsIn(pidFile).size(), engines);

        kill(program.pid, c.signal);
        const std::optional<int> status = waitChild(program.pid, std::chrono::seconds(10));
        if (!status) killChild(program.pid);
        close(program.outFd);
        EXPECT_EQ(status, 128 + c.signal);
        for (pid_t pid : pidsIn(pidFile)) {
            EXPECT_TRUE(CollectOrphans::ends(pid, std::chrono::seconds(5))) << pid;
            kill(pid, SIGKILL);  // a survivor goes with the test
            CollectOrphans::ends(pid, std::chrono::seconds(5));
        }
        if (c.folderRemoved) {
            EXPECT_TRUE(isEmptyFolder(tmp));
        }
    }
    sigaction(SIGTERM, &wasTerm, nullptr);
    sigaction(SIGHUP, &wasHup, nullptr);
}

// The marker's row at every key the band picture waits for, while the
// script moves the marker; Enter then returns.
class MarkerRowAtEveryKey : public ScriptBackend {
public:
    using ScriptBackend::ScriptBackend;
    const Screen* screen = nullptr;
    std::vector<std::string> markerRows;
    void collectKeys(KeyRing& ring, bool wait, const Framebuffer& picture) override {
        if (wait && screen) markerRows.push_back(screen->rowText(27));
        ScriptBackend::collectKeys(ring, wait, picture);
    }
};

TEST(AnalysisScreen, LeftRightHomeAndEndMoveTheMarkerFromPointToPoint) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    EnvVar tmpdir("TMPDIR", tmp.string());
    Design d = calculatedForInput(workedDesign(), 50);
    const auto sweeps = refinedSweeps({d}, engineSlots(), kPlotRight - kPlotLeft, [](const RefineProgress&) { return true; });
    ASSERT_EQ(sweeps.at(0).end, AnalysisEnd::Done) << sweeps[0].problem;
    const std::vector<BandPoint>& points = sweeps[0].points;
    const size_t last = points.size() - 1;

    MarkerRowAtEveryKey backend("{RIGHT}{RIGHT}{LEFT}{END}{RIGHT}{LEFT}{HOME}{LEFT}{UP}x\n");
    Screen screen(backend);
    backend.screen = &screen;
    AnalysisContext freeSpace;
    analysisScreen(screen, d, freeSpace);  // returns at Enter, with no key left over
    EXPECT_EQ(backend.keysLeft(), 0u);
    // Where the marker stands as each key is asked for: at the start, then
    // after each key but the last.
    const std::vector<size_t> expected = {0, 1, 2, 1, last, last, last - 1, 0, 0, 0, 0};
    ASSERT_EQ(backend.markerRows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string& row = backend.markerRows[i];
        EXPECT_NEAR(std::stod(row), points[expected[i]].F, 1e-4) << row;
    }
    EXPECT_TRUE(isEmptyFolder(tmp));
}

TEST(AnalysisScreen, EngineFailuresAreOneLine) {
    struct Case {
        const char* what;
        const char* engine;  // the stand-in's script; $4 is its output file
        const char* line;
    };
    const Case cases[] = {
        {"engine refuses the model",
         "printf '  GEOMETRY DATA CARD ERROR:\\n  CARD IS NOT   RECOGNISED.\\n' > \"$4\"\nexit 255\n",
         " nec2c failed at 14 MHz (exit status 255): CARD IS NOT RECOGNISED."},
        {"engine ends by a signal, saying nothing", "kill -9 $$\n",
         " nec2c failed at 14 MHz (ended by signal 9)"},
        {"output without the tables", "echo 'nothing here' > \"$4\"\n",
         " The output of nec2c at 14 MHz holds no input impedance and gains."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path tmp = freshTmpdir(dir);
        // The stand-in goes wrong at 14 MHz (its model's FR card); at the
        // other frequencies it waits, so the engines running beside it
        // must be stopped.
        const std::string engine = "grep -q 'FR 0 1 0 0  14 0\\.' \"$2\" || exec sleep 30\n" + std::string(c.engine);
        EnvVar path("PATH", fakeEngine(dir, engine).string() + ":" + std::getenv("PATH"));
        EnvVar tmpdir("TMPDIR", tmp.string());
        Design d = calculatedDesign(14, 30, 0.9f, 0.16f, 1, 11, 73);
        const Design before = d;
        // The run ends at the closing prompt (keys typed while the engine
        // runs are dropped, so the script has none for it).
        auto run = runScreen(analysisScreen, d, "");
        EXPECT_EQ(rows(run, 1, 3), (Rows{c.line, "", "PRESS ENTER TO CONTINUE:"}));
        EXPECT_EQ(std::memcmp(d.L, before.L, sizeof d.L), 0);
        EXPECT_TRUE(isEmptyFolder(tmp));
    }
}

// An engine's failure longer than a row is shown whole, broken between
// words, on the failure screens of the band analysis and of the pattern.
TEST(AnalysisScreen, LongEngineFailureIsWrappedNotCut) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    // The stand-in fails at 14 MHz only and waits elsewhere, so the line
    // names 14 MHz however the engines are scheduled.
    const std::string engine =
        "grep -q 'FR 0 1 0 0  14 0\\.' \"$2\" || exec sleep 30\n"
        "printf '  SEGMENT DATA ERROR: WIRE 12 RUNS INTO WIRE 13 AT ITS SECOND SEGMENT AND THE "
        "MATRIX CANNOT BE FACTORED WITH SUCH A GEOMETRY\\n' > \"$4\"\nexit 3\n";
    EnvVar path("PATH", fakeEngine(dir, engine).string() + ":" + std::getenv("PATH"));
    EnvVar tmpdir("TMPDIR", tmp.string());
    const Rows wrapped = {
        " nec2c failed at 14 MHz (exit status 3): SEGMENT DATA ERROR: WIRE 12 RUNS INTO",
        " WIRE 13 AT ITS SECOND SEGMENT AND THE MATRIX CANNOT BE FACTORED WITH SUCH A",
        " GEOMETRY",
    };
    Design d = calculatedDesign(14, 30, 0.9f, 0.16f, 1, 11, 73);
    auto band = runScreen(analysisScreen, d, "");
    EXPECT_EQ(rows(band, 1, 5), (Rows{wrapped[0], wrapped[1], wrapped[2], "", "PRESS ENTER TO CONTINUE:"}));
    auto pattern = runScreen([](Screen& s, Design& design) { patternScreen(s, design, 14); }, d, "");
    EXPECT_EQ(rows(pattern, 1, 3), wrapped);
    EXPECT_TRUE(isEmptyFolder(tmp));
}

// Designs the engine cannot take, each with the one line that names why.
struct Unfit {
    const char* what;
    void (*spoil)(Design&);
    const char* line;
};
const Unfit kUnfit[] = {
    {"lowest frequency equal to the highest", [](Design& d) { d.FH = d.F1; },
     " No NEC model: the lowest frequency must be below the highest."},
    {"highest frequency below the lowest", [](Design& d) { std::swap(d.F1, d.FH); },
     " No NEC model: the lowest frequency must be below the highest."},
    {"band one single step wide: 14 to 14 MHz in seven digits",
     [](Design& d) { d.FH = std::nextafter(d.F1, 100.0f); },
     " No NEC model: the lowest frequency must be below the highest."},
    {"lowest frequency zero", [](Design& d) { d.F1 = 0; }, " No NEC model: the lowest frequency must be above 0 MHz."},
    {"a zero boom: every element at the rear one",
     [](Design& d) { std::fill(std::begin(d.CS), std::end(d.CS), 0.0f); },
     " No NEC model: elements 1 and 2 are not spaced wider than their diameters."},
    {"elements 5 and 6 half a diameter apart, those behind and ahead as they were",
     [](Design& d) {
         const float shift = d.CS[5] - d.CS[4] - elementDiameters(d)[5] / 2;
         for (int n = 5; n <= 10; ++n) d.CS[n] -= shift;
     },
     " No NEC model: elements 5 and 6 are not spaced wider than their diameters."},
    {"element 3 length not a number", [](Design& d) { d.L[3] = NAN; },
     " No NEC model: the design holds a value that is not a finite number."},
    {"infinite highest frequency", [](Design& d) { d.FH = INFINITY; },
     " No NEC model: the design holds a value that is not a finite number."},
    {"element 4 position not a number", [](Design& d) { d.CS[3] = NAN; },
     " No NEC model: the design holds a value that is not a finite number."},
    {"infinite feeder impedance", [](Design& d) { d.ZCHAR = INFINITY; },
     " No NEC model: the design holds a value that is not a finite number."},
    {"zero length element", [](Design& d) { d.L[11] = 0; },
     " No NEC model: element lengths, diameters and feeder Z must be positive."},
};

// The band analysis (A), the pattern (P) and the feeder tuning (T) refuse
// each such design with its line before any engine starts: no engine run,
// no folder, no file.
TEST(AnalysisRefusal, EachUnfitDesignIsRefusedByBandPatternAndTuningWithItsReason) {
    struct Screen3 {
        const char* key;
        void (*open)(Screen&, Design&);
    };
    const Screen3 screens[] = {
        {"A", [](Screen& s, Design& d) {
             AnalysisContext freeSpace;
             analysisScreen(s, d, freeSpace);
         }},
        {"P", [](Screen& s, Design& d) { patternScreen(s, d, 20.35); }},
        {"T", [](Screen& s, Design& d) { feederTuningScreen(s, d, {}, AnalysisContext()); }},
    };
    for (const Unfit& c : kUnfit) {
        for (const Screen3& screen : screens) {
            SCOPED_TRACE(std::string(c.what) + ", key " + screen.key);
            TempDir dir;
            const fs::path tmp = freshTmpdir(dir);
            const fs::path runs = dir.path() / "runs";
            EnvVar path("PATH", fakeEngine(dir, countRun(runs) + "exit 1\n").string() + ":" + std::getenv("PATH"));
            EnvVar tmpdir("TMPDIR", tmp.string());
            Design d = calculatedDesign(14, 30, 0.9f, 0.16f, 1, 11, 73);
            c.spoil(d);
            const ScreenRun run = runScreen(screen.open, d, "\n");
            EXPECT_FALSE(run.exhausted);
            EXPECT_EQ(run.rows[0], c.line);
            EXPECT_FALSE(fs::exists(runs));
            EXPECT_TRUE(isEmptyFolder(tmp));
            EXPECT_EQ(size_t(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator())), 2u)
                << "a file was written";  // only the stand-in's folder and TMPDIR
        }
    }
}

// The same refusals from the main menu: the key script of a zero
// boom, and recalled parameter files of a band that does not rise, of a
// first spacing of zero, and of an element length too large for a single.
TEST(AnalysisRefusal, FromTheMainMenuNothingIsSweptAndNothingWritten) {
    struct Case {
        const char* what;
        const char* file;  // a parameter file recalled at start-up, or ""
        std::string keys;
        const char* line;
    };
    const std::string calculateAndAnalyse = toMenu('n') + "c\n\n73\nn\npa";
    const Case cases[] = {
        {"zero boom typed in", "", toMenu('n') + "d14\n30\n1\nn\nn\n12\n0\n0.001\n\nc\n\n1\nn\npa",
         " No NEC model: elements 1 and 2 are not spaced wider than their diameters."},
        {"F1 = FH", " 14 14 0.9 0.16 896.5 11 137.6 430.1 1\r\n", calculateAndAnalyse,
         " No NEC model: the lowest frequency must be below the highest."},
        {"FH below F1", " 30 14 0.9 0.16 896.5 11 137.6 430.1 1\r\n", calculateAndAnalyse,
         " No NEC model: the lowest frequency must be below the highest."},
        {"D(1) = 0", " 14 30 0.9 0.16 0 11 0 137.6 1\r\n", calculateAndAnalyse,
         " No NEC model: elements 1 and 2 are not spaced wider than their diameters."},
        {"L(1) beyond a single", " 14 30 0.9 0.16 896.5 11 137.6 1e39 1\r\n", calculateAndAnalyse,
         " No NEC model: the design holds a value that is not a finite number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path tmp = freshTmpdir(dir);
        const fs::path runs = dir.path() / "runs";
        EnvVar path("PATH", fakeEngine(dir, countRun(runs) + "exit 1\n").string() + ":" + std::getenv("PATH"));
        EnvVar tmpdir("TMPDIR", tmp.string());
        std::string file;
        if (*c.file) {
            file = (dir.path() / "D.LPA").string();
            std::ofstream(file, std::ios::binary) << c.file;
        }
        const size_t before = size_t(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()));
        const HeadlessRun r = runHeadless(c.keys, file);
        EXPECT_EQ(rows(r, 1, 3), (Rows{c.line, "", "PRESS ENTER TO CONTINUE:"}));
        EXPECT_FALSE(fs::exists(runs));
        EXPECT_TRUE(isEmptyFolder(tmp));
        EXPECT_EQ(size_t(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator())), before);
    }
}

TEST(AnalysisScreen, RefusesADesignThatIsNotCalculated) {
    Design d = calculatedDesign(14, 30, 0.9f, 0.16f, 1, 11, 73);
    d.CALCULATED = 0;
    auto run = runScreen(printViewMenu, d, "A\n");
    EXPECT_FALSE(run.exhausted);
    EXPECT_EQ(rows(run, 1, 3), (Rows{" You must calculate the design before you view it.", "",
                                     "Press 'ENTER' to return to the Main Menu.?"}));
}

}  // namespace
}  // namespace torva::testing

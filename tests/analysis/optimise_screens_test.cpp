// Key O of the band picture: the limits asked, the array optimised in the
// engine, the designs found beside the current one, and keeping the chosen
// one; its figures checked against an independently written nec2c model.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>

#include "analysis/analysis.h"
#include "analysis/optimise_screens.h"
#include "engine/searches/optimise.h"
#include "files/screens.h"
#include "format/text.h"
#include "model/feeder.h"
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

TEST(Optimise, TheLineOfChanges) {
    const Design before = workedCalculated(73);
    OptimiseLimits limits;
    limits.longestBoom = before.BL;
    const MadeDesign after = makeDesign(before, EntryWay::ElementCount, 16, before.BL, 147, limits);
    ASSERT_TRUE(after.made);
    EXPECT_EQ(changeLine(before, after.design), " TAU 0.90->0.934, elements 11->16, feeder 73->147 ohms, boom 74.7->74.7 ft");
    Design metric = before;
    metric.METRIC = "Y";
    Design metricAfter = after.design;
    metricAfter.METRIC = "Y";
    EXPECT_EQ(changeLine(metric, metricAfter), " TAU 0.90->0.934, elements 11->16, feeder 73->147 ohms, boom 22.77->22.77 m");
}

// Every design the search makes is the one parameter entry and the
// calculation make of the same values: the element-count way with the
// boom typed, and the TAU and SIGMA way, through the real screens.
TEST(Optimise, DesignsAreWhatParameterEntryAndTheCalculationMake) {
    const Design current = run("nnd14\n30\n1\ny\n.9\n.16\n\nc\n\n50\nn\n").design;
    ASSERT_EQ(current.CALCULATED, 1);
    OptimiseLimits limits;
    limits.longestBoom = current.BL;
    struct Case {
        EntryWay way;
        std::string typed;  // the entry screen's answers after the rear diameter
        float first, second;
    } cases[] = {
        {EntryWay::ElementCount, "n\nn\n16\n" + cat(formatShortest(current.BL)) + "\n", 16, current.BL},
        {EntryWay::TauSigma, "y\n.934\n.107\n", 0.934f, 0.107f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const Design entered = run("nnd14\n30\n1\n" + c.typed + "\nc\n\n110\nn\n").design;
        ASSERT_EQ(entered.CALCULATED, 1);
        const MadeDesign made = makeDesign(current, c.way, c.first, c.second, entered.ZCHAR, limits);
        ASSERT_TRUE(made.made);
        const Design& d = made.design;
        for (const auto& [a, b] : std::vector<std::pair<float, float>>{
                 {d.F1, entered.F1}, {d.FH, entered.FH}, {d.FA, entered.FA}, {d.TAU, entered.TAU},
                 {d.SIGMA, entered.SIGMA}, {d.ALPHA, entered.ALPHA}, {d.N, entered.N}, {d.BL, entered.BL},
                 {d.DIA, entered.DIA}, {d.DIAF, entered.DIAF}, {d.DIAR, entered.DIAR}, {d.ZCHAR, entered.ZCHAR},
                 {d.GAIN, entered.GAIN}, {d.FB, entered.FB}, {d.LDR, entered.LDR}, {d.LDF, entered.LDF},
                 {d.ZAF, entered.ZAF}, {d.ZAR, entered.ZAR}, {d.MSF, entered.MSF}, {d.Zin, entered.Zin},
                 {d.ENTERED, entered.ENTERED}, {d.CALCULATED, entered.CALCULATED}})
            EXPECT_EQ(a, b);
        for (int i = 1; i <= int(d.N); ++i) {
            EXPECT_EQ(d.L[i], entered.L[i]) << i;
            EXPECT_EQ(d.D[i], entered.D[i]) << i;
            EXPECT_EQ(d.CS[i - 1], entered.CS[i - 1]) << i;
        }
    }
}

// The limits: a boom no design of the band fits, a count outside the
// arrays, text that is no number, an SWR below 1: each refused with one
// line and asked again; no engine runs while they are asked.
TEST(Optimise, LimitsRefusedAndAskedAgain) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    EnvVar tmpdir("TMPDIR", tmp.string());
    Design d = workedCalculated(73);
    const std::string before = recordBytes(d);
    const auto screen = runScreen([](Screen& s, Design& design, AnalysisContext& context) { optimiseScreen(s, design, {}, context); }, d,
                                  "1\nabc\n1e308\n1,5\n\n3\n65.5\n\n0.9\n1,5\n");
    EXPECT_TRUE(screen.exhausted);
    EXPECT_TRUE(isEmptyFolder(tmp));
    std::ostringstream text;
    for (const std::string& row : screen.rows) text << row << "\n";
    const std::string shown = text.str();
    for (const char* line : {" No design of this band fits on a boom of 1.00 ft: try a longer one.",
                             // Too large for a float once in inches: not "longer than 0".
                             " Longest boom, feet (Enter for 74.7): 1e308\n"
                             " That boom is too large a number: try a shorter one.\n",
                             // Once read as 1 by the reader of parameter entry.
                             " Longest boom, feet (Enter for 74.7): 1,5\n"
                             " Please type a number, or press Enter alone for the value shown.\n",
                             " Worst SWR allowed on 50-ohm coax (Enter for 1.50): 1,5\n"
                             " Please type a number, or press Enter alone for the value shown.\n",
                             " Please type a number, or press Enter alone for the value shown.",
                             " The element count must be a whole number from 4 to 65.", " The SWR must be 1 or more.",
                             " Longest boom, feet (Enter for 74.7): ", " Most elements (Enter for 40): ",
                             " Worst SWR allowed on 50-ohm coax (Enter for 1.50): "})
        EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
    // The count refused twice, the SWR asked again after 0.9.
    EXPECT_EQ(recordBytes(d), before);
}

// Escape at any of the limits, typed text or not, returns with nothing
// done: no engine started, the design as it was.
TEST(Optimise, EscapeAtAnyLimitReturnsWithNothingDone) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    EnvVar tmpdir("TMPDIR", tmp.string());
    Design d = workedCalculated(73);
    const std::string before = recordBytes(d);
    for (const char* keys : {"{ESC}", "50{ESC}", "abc\n{ESC}", "\n{ESC}", "\n12{ESC}", "\n\n{ESC}", "\n\n\n{ESC}"}) {
        SCOPED_TRACE(keys);
        bool kept = true;
        const auto screen =
            runScreen([&](Screen& s, Design& design, AnalysisContext& context) { kept = optimiseScreen(s, design, {}, context); },
                      d, keys);
        EXPECT_FALSE(screen.exhausted);
        EXPECT_FALSE(kept);
        EXPECT_EQ(recordBytes(d), before);
        EXPECT_TRUE(isEmptyFolder(tmp));
    }
}

// At most four elements: no shape parameter entry can make of the band
// has so few, so the search analyses nothing and says why (once it said
// it had been stopped); no engine runs.
TEST(Optimise, NoDesignWithSoFewElementsIsSaid) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    EnvVar tmpdir("TMPDIR", tmp.string());
    Design d = workedCalculated(73);
    const auto screen =
        runScreen([](Screen& s, Design& design, AnalysisContext& context) { optimiseScreen(s, design, {}, context); }, d, "\n4\n\n\n");
    EXPECT_TRUE(screen.exhausted);
    EXPECT_EQ(screen.rows[0], " No design of this band with at most 4 elements fits on the boom: allow more.");
    EXPECT_EQ(screen.rows[28], " Press any key to return to the band picture.");
    EXPECT_TRUE(isEmptyFolder(tmp));
}

// A backend that keeps the screen's text when the result screen asks for
// its key, and presses Escape once the search has tried `escapeAfter`
// designs (never, for 0).
class ResultScreen : public ScriptBackend {
public:
    ResultScreen(const std::string& script, size_t escapeAfter) : ScriptBackend(script), escapeAfter_(escapeAfter) {}
    void collectKeys(KeyRing& ring, bool wait, const Framebuffer& picture) override {
        if (screen && wait && table.empty() && screen->rowText(30).rfind(" K keeps the chosen design", 0) == 0)
            table = screen->text();
        ScriptBackend::collectKeys(ring, wait, picture);
    }
    std::optional<bool> takeEscapeIfNext() override {
        if (screen && !screen->rowText(3).empty()) progressPlace = screen->rowText(3);
        if (!screen || escapeAfter_ == 0 || escaped) return false;
        std::smatch m;
        const std::string row = screen->rowText(5);
        if (std::regex_search(row, m, std::regex(R"(Designs tried +(\d+))")) && std::stoul(m[1]) >= escapeAfter_) {
            escaped = true;
            return true;
        }
        return false;
    }
    Screen* screen = nullptr;
    std::string table;
    std::string progressPlace;  // the progress screen's row 3, where the search measures
    bool escaped = false;

private:
    size_t escapeAfter_;
};

// A small array on a short boom, quick to search: 14 to 15 MHz, half an
// inch, TAU 0.85, SIGMA 0.1.
Design smallArray() { return calculatedDesign(14, 15, 0.85f, 0.1f, 0.5f, 0, 200); }

// An SWR no design reaches: the search ends with the nearest design and
// says so; any key but K leaves the design as it was.
TEST(Optimise, ImpossibleSwrEndsWithTheNearest) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    EnvVar tmpdir("TMPDIR", tmp.string());
    Design d = smallArray();
    ASSERT_EQ(modelRefusal(d), "");
    const std::vector<BandPoint> points = sweptBand(d);
    ASSERT_FALSE(points.empty());
    const std::string before = recordBytes(d);
    ResultScreen backend("\n6\n1\n\nx", 0);
    Screen screen(backend);
    backend.screen = &screen;
    EXPECT_FALSE(optimiseScreen(screen, d, points, AnalysisContext()));
    std::cout << backend.table;
    EXPECT_TRUE(isEmptyFolder(tmp));
    EXPECT_EQ(recordBytes(d), before);
    EXPECT_NE(backend.table.find(" No design is within the limits: the nearest is chosen.\n"
                                 " SWR on 50-ohm coax through the balun named, over the frequencies analysed.\n"
                                 " Measured in free space.\n\n\n K keeps"),
              std::string::npos)
        << backend.table;
    EXPECT_EQ(backend.progressPlace, " Measured in free space.");
    EXPECT_NE(backend.table.find("worst SWR 1.00"), std::string::npos) << backend.table;
    EXPECT_EQ(backend.table.find("(stopped)"), std::string::npos) << backend.table;
}

// Escape during the search: the best design found so far is shown, marked
// as stopped; no engine and no folder is left. Only screened, it is said
// to be not refined and never within the limits, and its figures to be
// from the frequencies analysed so far. The band picture was over ground:
// the progress and the result screens say the search measured there.
TEST(Optimise, EscapeShowsTheBestSoFarAndLeavesNothing) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    EnvVar tmpdir("TMPDIR", tmp.string());
    Design d = smallArray();
    const std::vector<BandPoint> points = sweptBand(d);
    ASSERT_FALSE(points.empty());
    const std::string before = recordBytes(d);
    ResultScreen backend("\n\n\n\nx", 2);
    Screen screen(backend);
    backend.screen = &screen;
    AnalysisContext over;
    ASSERT_EQ(over.takeGround(d, presetGround(kDefaultGroundPreset, feetToInches(50), false)), "");
    BandsThatMatter bands;
    ASSERT_EQ(typedBands(d, "14-14.35", bands), "");
    over.takeBands(bands);
    EXPECT_FALSE(optimiseScreen(screen, d, points, over));
    EXPECT_EQ(recordBytes(d), before);
    EXPECT_TRUE(backend.escaped);
    EXPECT_TRUE(childProcesses().empty());
    EXPECT_TRUE(isEmptyFolder(tmp));
    EXPECT_NE(backend.table.find("(stopped)"), std::string::npos) << backend.table;
    EXPECT_NE(backend.table.find("chosen"), std::string::npos) << backend.table;
    std::vector<std::string> rows;
    std::istringstream lines(backend.table);
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_TRUE(rows[24] == " Chosen, not refined: the best so far; refined, it may break the limits." ||
                rows[24] == " Chosen, not refined: none so far is within the limits; this is the nearest.")
        << rows[24];
    EXPECT_EQ(backend.table.find("within the limits,"), std::string::npos) << backend.table;
    const std::string place = " Measured over average ground (13, 0.005 S/m), h 50 ft, in 1 band.";
    EXPECT_EQ(rows[26], place);
    EXPECT_EQ(rows[27], " Stopped: the figures are from the frequencies analysed so far.");
    EXPECT_EQ(rows[28], " Each band's top raised by 1 %: a resonance just above a band counts.");
    EXPECT_EQ(backend.progressPlace, place);
}

// The figures of the result table's column `index` (0: now, 1: chosen).
struct Column {
    double tau, sigma, elements, boom, feeder, worstSwr, lowestGain, meanGain, lowestFrontToBack;
    std::string balun;
};
Column columnOf(const std::string& table, size_t index) {
    auto field = [&](const std::string& label) {
        const size_t at = table.find("\n " + label);
        EXPECT_NE(at, std::string::npos) << label;
        std::istringstream row(table.substr(at + 1 + 16, table.find('\n', at + 1) - at - 1 - 16));
        std::string value;
        for (size_t i = 0; i <= index; ++i) row >> value;
        return value;
    };
    Column c;
    c.tau = std::stod(field("TAU"));
    c.sigma = std::stod(field("SIGMA"));
    c.elements = std::stod(field("Elements"));
    c.boom = std::stod(field("Boom ft"));
    c.feeder = std::stod(field("Feeder ohms"));
    c.balun = field("Balun");
    c.worstSwr = std::stod(field("Worst SWR"));
    c.lowestGain = std::stod(field("Lowest gain dBi"));
    c.meanGain = std::stod(field("Mean gain dBi"));
    c.lowestFrontToBack = std::stod(field("Lowest F/B dB"));
    return c;
}

// The worked design optimised with the default limits and kept: the design
// is the chosen column's, the report and a NEC deck show it and the deck
// runs in nec2c; the independent model swept densely confirms the limits
// and the gain, and agrees with the figures the screen showed.
TEST(Optimise, WorkedDesignOptimisedKeptReportedAndExported) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    EnvVar tmpdir("TMPDIR", tmp.string());
    Design d = workedCalculated(73);
    const std::vector<BandPoint> points = sweptBand(d);
    ASSERT_FALSE(points.empty());
    const Design before = d;

    ResultScreen backend("\n\n\n\nk\n", 0);
    Screen screen(backend);
    backend.screen = &screen;
    ASSERT_TRUE(optimiseScreen(screen, d, points, AnalysisContext())) << screen.text();
    EXPECT_TRUE(childProcesses().empty());
    EXPECT_TRUE(isEmptyFolder(tmp));
    const std::string& table = backend.table;
    std::cout << table;
    EXPECT_NE(table.find(" Chosen: within the limits"), std::string::npos) << table;
    const Column chosen = columnOf(table, 1);
    EXPECT_EQ(cat(pat("#.###", d.TAU)), cat(pat("#.###", chosen.tau)));
    EXPECT_EQ(d.N, float(chosen.elements));
    EXPECT_EQ(d.ZCHAR, float(chosen.feeder));
    // The calculation sums the spacings again: the boom may differ from the
    // limit by the rounding of that sum.
    EXPECT_LE(d.BL, before.BL * (1 + 1e-6));
    EXPECT_EQ(d.CALCULATED, 1);
    EXPECT_EQ(d.F1, before.F1);
    EXPECT_EQ(d.FH, before.FH);
    EXPECT_EQ(d.DIAR, before.DIAR);
    EXPECT_NE(screen.text().find(changeLine(before, d)), std::string::npos) << screen.text();
    // Within the limits on the screen, and more gain than the table's design.
    EXPECT_LE(chosen.worstSwr, 1.5);
    EXPECT_GE(chosen.lowestFrontToBack, 15);
    EXPECT_GT(chosen.lowestGain, columnOf(table, 0).lowestGain);

    // The independent model.
    Balun balun = Balun::None;
    for (Balun b : kBaluns)
        if (balunName(b) == chosen.balun) balun = b;
    ASSERT_NE(balun, Balun::None) << chosen.balun;
    const HandFigures hand = handFigures(d, d.ZCHAR, balunReference(balun));
    std::cout << "independent model: worst SWR " << hand.worstSwr << " through " << chosen.balun << ", lowest gain "
              << hand.lowestGain << " dBi, lowest F/B " << hand.lowestFrontToBack << " dB over " << hand.frequencies
              << " frequencies\n";
    EXPECT_LE(hand.worstSwr, 1.5);
    EXPECT_GE(hand.lowestGain, 8.3);
    EXPECT_GE(hand.lowestFrontToBack, 15);
    EXPECT_LE(std::abs(hand.worstSwr - chosen.worstSwr), 0.1);
    EXPECT_LE(std::abs(hand.lowestGain - chosen.lowestGain), 0.3);
    EXPECT_LE(std::abs(hand.lowestFrontToBack - chosen.lowestFrontToBack), 1.5);

    // The report on LPT1 and a NEC deck show the new design.
    auto report = runScreen(printViewMenu, d, "P\n");
    EXPECT_FALSE(report.exhausted);
    const std::string lpt1 = readFile("LPT1");
    EXPECT_NE(lpt1.find(cat("Number of Elements = ", d.N)), std::string::npos) << lpt1;
    EXPECT_NE(lpt1.find(cat("Characteristic Z of Feedline = ", pat("###", d.ZCHAR), " ohms")), std::string::npos) << lpt1;
    EXPECT_NE(lpt1.find(cat("TAU = ", pat("#.##", d.TAU))), std::string::npos) << lpt1;
    const auto deck = runScreen(exportNec, d, "OPT\noptimised\nTORVA tests\nnnn14\n2\n2\n\n");
    ASSERT_FALSE(deck.exhausted);
    const std::string cards = readFile("OPT.NEC");
    size_t wires = 0;
    for (size_t at = cards.find("\nGW "); at != std::string::npos; at = cards.find("\nGW ", at + 1)) ++wires;
    EXPECT_EQ(wires, size_t(d.N)) << cards;
    const auto [status, out] = runCommand({"nec2c", "-i", "OPT.NEC", "-o", "OPT.out"});
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(readFile("OPT.out").find("ANTENNA INPUT PARAMETERS"), std::string::npos);
}

}  // namespace
}  // namespace torva

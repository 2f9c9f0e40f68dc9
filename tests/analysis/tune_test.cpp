#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <filesystem>
#include <regex>
#include <sstream>

#include "analysis/tune.h"
#include "console/text.h"
#include "report/screens.h"
#include "support/designs.h"
#include "support/engine_fixtures.h"
#include "support/hand_model.h"
#include "support/process.h"

namespace torva {
namespace {

namespace fs = std::filesystem;
using namespace testing;

BandPoint at(float F, double R, double X) {
    BandPoint p;
    p.F = F;
    p.R = R;
    p.X = X;
    return p;
}

TEST(FeederTuning, BestReferenceBalancesTheWorstPoints) {
    struct Case {
        std::vector<BandPoint> points;
        double reference, worst;
    } cases[] = {
        {{at(14, 75, 0)}, 75, 1.0},
        // 25 and 100 ohms: 50 ohms gives SWR 2 on both, anything else more on one.
        {{at(14, 25, 0), at(20, 100, 0), at(30, 60, 0)}, 50, 2.0},
        // A reactive point: |Z| = 50, SWR against 50 is 2.618 (X = R tan 45...).
        {{at(14, 50, 0), at(20, 50, 0)}, 50, 1.0},
    };
    for (const Case& c : cases) {
        const ReferenceFit fit = bestReference(c.points);
        EXPECT_NEAR(fit.reference, c.reference, 1e-6 * c.reference);
        EXPECT_NEAR(fit.worstSwr, c.worst, 1e-9);
    }
    // Negative resistance: no reference matches it.
    EXPECT_TRUE(std::isinf(bestReference({at(14, 50, 0), at(15, -3, 10)}).worstSwr));
    // The fit is no worse than any other reference tried on a reactive set.
    const std::vector<BandPoint> mixed = {at(14, 40, 30), at(18, 120, -60), at(25, 70, 10), at(30, 200, 90)};
    const ReferenceFit fit = bestReference(mixed);
    for (double r = 20; r < 400; r *= 1.01) {
        double worst = 1;
        for (const BandPoint& p : mixed) worst = std::max(worst, standingWaveRatio(p.R, p.X, r));
        EXPECT_GE(worst, fit.worstSwr - 1e-9) << r;
    }
}

TEST(FeederTuning, SearchGridAndChoice) {
    // The coarse grid: eight whole feeders from 50 to 600 ohms, each about
    // 1.43 times the last.
    const std::vector<float> coarse = coarseFeeders();
    ASSERT_EQ(coarse.size(), 8u);
    EXPECT_EQ(coarse.front(), 50.0f);
    EXPECT_EQ(coarse.back(), 600.0f);
    for (size_t i = 1; i < coarse.size(); ++i) EXPECT_NEAR(coarse[i] / coarse[i - 1], 1.426, 0.02) << coarse[i];

    auto candidate = [](float zchar, double worst, double frontToBack) {
        FeederCandidate c;
        c.ZCHAR = zchar;
        c.fit.worstSwr = worst;
        c.lowestFrontToBack = frontToBack;
        return c;
    };
    struct Case {
        std::vector<FeederCandidate> tried;
        float chosen;
        std::vector<float> finer;
    } cases[] = {
        // The lowest worst SWR wins when no other comes within 5 %.
        {{candidate(50, 11, -2), candidate(100, 2.2, 2), candidate(200, 1.6, 14), candidate(400, 2.0, 20)},
         200, {141, 283}},
        // Within 5 % of the lowest, the best front-to-back is taken.
        {{candidate(100, 1.62, 4.9), candidate(145, 1.63, 7.8), candidate(200, 1.70, 14), candidate(290, 1.85, 19)},
         200, {170, 241}},
        // Just outside 5 %: the lowest worst SWR again.
        {{candidate(100, 1.60, 4.9), candidate(200, 1.681, 14)}, 100, {141}},
        // The best at an end of the grid: one side to refine; neighbours a
        // whole ohm apart: nothing left to refine.
        {{candidate(50, 1.5, 3), candidate(71, 3, 3)}, 50, {60}},
        {{candidate(60, 1.5, 3), candidate(61, 3, 3)}, 60, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(c.tried[bestCandidate(c.tried)].ZCHAR, c.chosen);
        EXPECT_EQ(finerFeeders(c.tried), c.finer);
    }
}

// The band picture's points for the design: its refined sweep (empty, and
// the test failed, when the sweep did not finish).
std::vector<BandPoint> sweptBand(const Design& d) {
    const auto band = refinedSweeps({d}, engineSlots(), [](const RefineProgress&) { return true; });
    EXPECT_EQ(band.at(0).end, AnalysisEnd::Done) << band[0].problem;
    return band[0].end == AnalysisEnd::Done ? band[0].points : std::vector<BandPoint>{};
}

// Every field of the record, byte for byte.
std::string recordBytes(const Design& d) {
    std::string out;
    auto add = [&out](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    for (const float* f : {&d.F1, &d.FH, &d.FA, &d.TAU, &d.SIGMA, &d.ALPHA, &d.N, &d.BL, &d.DIA, &d.DIAF, &d.DIAR,
                           &d.ZCHAR, &d.GAIN, &d.FB, &d.LDR, &d.LDF, &d.ZAF, &d.ZAR, &d.MSF, &d.Zin, &d.FLDIA,
                           &d.FLSPC, &d.ENTERED, &d.CALCULATED, &d.S, &d.BLFT})
        add(f, sizeof *f);
    add(&d.FULLFORMAT, sizeof d.FULLFORMAT);
    add(d.D, sizeof d.D);
    add(d.L, sizeof d.L);
    add(d.CS, sizeof d.CS);
    for (const std::string* t : {&d.FLSQR, &d.TITLE, &d.METRIC, &d.STARTKEY, &d.SAVEKEY, &d.TAUSIGMA, &d.KNOWN})
        out += std::to_string(t->size()) + ":" + *t;
    return out;
}

// A script backend that keeps the screen's text as it was when the first
// key was asked for: the result table, before K clears it.
class FirstKeyScreen : public ScriptBackend {
public:
    using ScriptBackend::ScriptBackend;
    void collectKeys(KeyRing& ring, bool wait, const Framebuffer& picture) override {
        if (screen && wait && atFirstKey.empty()) atFirstKey = screen->text();
        ScriptBackend::collectKeys(ring, wait, picture);
    }
    Screen* screen = nullptr;
    std::string atFirstKey;
};

struct Sweep {
    std::vector<double> F, R, X, forward, back;
};

// The hand-written model with feeder zchar, swept from F1 to FH at `count`
// frequencies by one nec2c process: impedance and the gains straight ahead
// and straight back, read from the output here.
Sweep handSweep(const Design& d, float zchar, int count) {
    std::ostringstream deck;
    deck.precision(9);
    deck << handWrittenArray(d, zchar);
    deck << "FR 0 " << count << " 0 0 " << d.F1 << ' ' << (double(d.FH) - double(d.F1)) / (count - 1) << '\n';
    deck << "PT -1 0 0 0\nRP 0 1 2 1000 90 0 0 180\nEN\n";
    std::ofstream("hand.nec") << deck.str();
    auto [status, out] = runCommand({"nec2c", "-i", "hand.nec", "-o", "hand.out"});
    EXPECT_EQ(status, 0) << out;
    Sweep s;
    std::istringstream in(readFile("hand.out"));
    enum { Elsewhere, Input, Pattern } section = Elsewhere;
    for (std::string line; std::getline(in, line);) {
        if (line.find("FREQUENCY :") != std::string::npos) {
            s.F.push_back(std::stod(line.substr(line.find(':') + 1)));
            section = Elsewhere;
        } else if (line.find("ANTENNA INPUT PARAMETERS") != std::string::npos) {
            section = Input;
        } else if (line.find("RADIATION PATTERNS") != std::string::npos) {
            section = Pattern;
        } else {
            std::istringstream fields(line);
            double a, b, c, e, f, g, h, i;
            if (section == Input && fields >> a >> b >> c >> e >> f >> g >> h >> i) {
                s.R.push_back(h);
                s.X.push_back(i);
                section = Elsewhere;
            } else if (section == Pattern && fields >> a >> b >> c >> e >> f) {
                (std::abs(b) < 0.5 ? s.forward : s.back).push_back(f);
            }
        }
    }
    return s;
}

// The worked design tuned: the chosen feeder takes the worst SWR against
// its best reference to at most 1.8 and the lowest front-to-back to at least
// 8 dB, as the independent model swept at 241 frequencies confirms; K keeps
// it (ZCHAR and the formula's Zin, nothing else of the record), and the
// report on LPT1 then shows the new feeder and input impedance.
TEST(FeederTuning, WorkedDesignTunedKeptAndReported) {
    TempDir dir;
    const fs::path tmp = freshTmpdir(dir);
    EnvVar tmpdir("TMPDIR", tmp.string());
    Design d = workedCalculated(73);
    const Design before = d;
    const std::vector<BandPoint> points = sweptBand(d);
    ASSERT_FALSE(points.empty());

    FirstKeyScreen backend("k");
    Screen screen(backend);
    backend.screen = &screen;
    EXPECT_THROW(feederTuningScreen(screen, d, points), KeysExhausted);  // at the last prompt
    EXPECT_TRUE(isEmptyFolder(tmp));

    // The chosen row of the table.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(backend.atFirstKey, m,
                                  std::regex(R"(\n +(\d+) +(\d+) +(\d+\.\d\d) +(-?\d+\.\d\d) +(-?\d+\.\d) +<- chosen)")))
        << backend.atFirstKey;
    const float chosen = std::stof(m[1]);
    const double reference = std::stod(m[2]), worst = std::stod(m[3]), lowestFrontToBack = std::stod(m[5]);
    std::cout << "chosen feeder " << chosen << " ohms on " << reference << " ohms: worst SWR " << worst
              << ", lowest F/B " << lowestFrontToBack << " dB\n";
    EXPECT_LE(worst, 1.8);
    EXPECT_GE(lowestFrontToBack, 8.0);
    EXPECT_NE(backend.atFirstKey.find(" now    73"), std::string::npos);

    // The independent model with that feeder.
    const Sweep hand = handSweep(before, chosen, 241);
    ASSERT_EQ(hand.R.size(), 241u);
    ASSERT_EQ(hand.forward.size(), 241u);
    ASSERT_EQ(hand.back.size(), 241u);
    double handWorst = INFINITY, handReference = 0;
    for (double r = 20; r <= 600; r += 0.25) {
        double w = 1;
        for (size_t i = 0; i < hand.R.size(); ++i) w = std::max(w, standingWaveRatio(hand.R[i], hand.X[i], r));
        if (w < handWorst) {
            handWorst = w;
            handReference = r;
        }
    }
    double handFrontToBack = INFINITY;
    for (size_t i = 0; i < hand.forward.size(); ++i)
        handFrontToBack = std::min(handFrontToBack, hand.forward[i] - hand.back[i]);
    std::cout << "independent model: worst SWR " << handWorst << " on " << handReference << " ohms, lowest F/B "
              << handFrontToBack << " dB\n";
    EXPECT_LE(handWorst, 1.8);
    EXPECT_GE(handFrontToBack, 8.0);
    EXPECT_NEAR(handWorst, worst, 0.15);
    EXPECT_NEAR(handReference, reference, 0.1 * reference);
    EXPECT_NEAR(handFrontToBack, lowestFrontToBack, 1.5);

    // K: the new feeder and the Zin the calculation's formula gives for it;
    // everything else as it was.
    Design expected = before;
    expected.ZCHAR = chosen;
    Design formula = before;
    fillDipoleImpedances(formula);
    expected.Zin = inputImpedance(chosen, formula);
    EXPECT_EQ(recordBytes(d), recordBytes(expected));
    EXPECT_NE(screen.text().find(" Feeder impedance ZCHAR  73 -> " + std::to_string(int(chosen)) + " ohms"),
              std::string::npos)
        << screen.text();

    auto report = runScreen(printViewMenu, d, "P\n");
    EXPECT_FALSE(report.exhausted);
    const std::string lpt1 = readFile("LPT1");
    EXPECT_NE(lpt1.find(cat("Characteristic Z of Feedline = ", pat("###", chosen), " ohms")), std::string::npos) << lpt1;
    EXPECT_NE(lpt1.find(cat("Input Resistance = ", pat("###", expected.Zin), " ohms")), std::string::npos) << lpt1;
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
    EXPECT_NE(out.find(" Feeder impedance ZCHAR  73 ->"), std::string::npos) << out;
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
        if (screen && screen->rowText(4).rfind(" Step 1", 0) == 0 &&
            std::regex_match(screen->rowText(6), std::regex(R"( Best so far: +\d+ ohms, worst SWR +\d+\.\d\d on +\d+ ohms, )"
                                                             R"(lowest F/B +-?\d+\.\d dB)")))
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
};

std::vector<pid_t> children() {
    std::vector<pid_t> out;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::istringstream stat(readFile(entry.path() / "stat"));
        std::string pid, comm, state;
        pid_t parent = 0;
        if (stat >> pid >> comm >> state >> parent && parent == getpid()) out.push_back(std::stoi(pid));
    }
    return out;
}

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
    EXPECT_TRUE(children().empty());
    EXPECT_TRUE(isEmptyFolder(tmp));
    EXPECT_EQ(recordBytes(d), before);
    // What the user saw before the key: the eight feeders of the coarse
    // grid, one chosen, the run marked as stopped.
    EXPECT_EQ(screen.rowText(1).rfind(" Feeder tuning in nec2c: 8 feeders,", 0), 0u) << screen.text();
    EXPECT_NE(screen.rowText(1).find("(stopped)"), std::string::npos) << screen.rowText(1);
    EXPECT_NE(screen.text().find("<- chosen"), std::string::npos) << screen.text();
}

}  // namespace
}  // namespace torva

// torva-design as a script runs it: its refusals, its parameter file and
// cut list, and where its outputs go.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "format/paramfile.h"
#include "support/designs.h"
#include "support/engine_fixtures.h"
#include "support/process.h"
#include "support/scenario.h"

namespace torva {
namespace {

namespace fs = std::filesystem;
using testing::readFile;

using Result = testing::ProgramResult;

// Runs torva-design with the arguments in the working directory, standard
// output and error each to a file.
Result runDesign(const std::vector<std::string>& args) {
    return testing::runCapturing(TORVA_DESIGN_EXE, args, {}, std::chrono::seconds(60));
}

// The worked design's options: 14 to 30 MHz, a 1-inch rear element, TAU
// 0.9 and SIGMA 0.16, fed for a wanted input impedance of 73 ohms; `more`
// after them.
std::vector<std::string> worked(std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"--band", "14-30", "--rear", "1in", "--tau", "0.9", "--sigma", "0.16", "--zin", "73"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The same design entered by element count: twelve elements on a boom of 30
// feet.
std::vector<std::string> byCount(std::vector<std::string> more) {
    std::vector<std::string> args = {"--band", "14-30", "--rear", "1in", "--elements", "12", "--boom", "30ft"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

TEST(Design, RefusalsAreOneLineWithEntrysOrTheCalculationsStatus) {
    testing::TempDir dir;
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;  // standard error, exactly
    };
    const std::string t = "torva-design: ";
    const Case cases[] = {
        // Usage faults.
        {{}, 2, t + "no band given: --band F1-FH in MHz is needed\n"},
        {{"--band", "14"}, 2, t + "--band '14' is not a band F1-FH in MHz (14-30)\n"},
        {{"--band", "14-30"}, 2, t + "no rear element diameter given: --rear D with its unit is needed\n"},
        {{"--band", "14-30", "--rear", "1"}, 2, t + "--rear '1' needs its unit: 1m, 1mm, 1ft or 1in\n"},
        {{"--band", "14-30", "--rear", "1yd"}, 2, t + "--rear '1yd' is not a diameter above 0 with its unit (m, mm, ft or in)\n"},
        {worked({"--elements", "12", "--boom", "30ft"}), 2,
         t + "--tau and --sigma, or --elements and --boom: the two ways to a design do not go together\n"},
        {{"--band", "14-30", "--rear", "1in", "--zin", "73"}, 2,
         t + "no way to the design given: --tau and --sigma, or --elements and --boom\n"},
        {{"--band", "14-30", "--rear", "1in", "--tau", "0.9", "--zin", "73"}, 2, t + "--tau needs --sigma\n"},
        {{"--band", "14-30", "--rear", "1in", "--boom", "30ft", "--zin", "73"}, 2,
         t + "--boom and --first-spacing need --elements\n"},
        {byCount({"--zin", "73", "--boom", "30"}), 2, t + "--boom '30' needs its unit: 30m, 30mm, 30ft or 30in\n"},
        {byCount({}), 2, t + "no feeder: --zin OHMS (the wanted input impedance) or --feeder OHMS\n"},
        {byCount({"--zin", "73", "--feeder", "100"}), 2, t + "--zin and --feeder do not go together: give one\n"},
        {byCount({"--feeder", "72"}), 2, t + "--feeder '72' is not a feeder impedance from 73 to 600 ohms\n"},
        {byCount({"--feeder", "601"}), 2, t + "--feeder '601' is not a feeder impedance from 73 to 600 ohms\n"},
        {byCount({"--zin", "0"}), 2, t + "--zin '0' is not an impedance above 0 ohms\n"},
        {byCount({"--zin", "73", "--square"}), 2, t + "--square needs --tube\n"},
        {worked({"--out", "W.TXT"}), 2, t + "--out 'W.TXT' is not a parameter file (NAME.LPD or NAME.LPA)\n"},
        {worked({"--out", "-"}), 2,
         t + "--out '-' is the standard output the cut list goes to: name the cut list's file with --csv\n"},
        {worked({"--out", "W.LPD", "--csv", "W.LPD"}), 2, t + "--out and --csv both name 'W.LPD'\n"},
        {worked({"--out", "W.LPD", "--csv", "./W.LPD"}), 2, t + "--out 'W.LPD' and --csv './W.LPD' name the same file\n"},
        {worked({"W.LPD"}), 2, t + "unexpected argument 'W.LPD' (see torva-design --help)\n"},
        {worked({"--metric=yes"}), 2, t + "--metric takes no value\n"},
        {worked({"--tube"}), 2, t + "--tube needs a diameter with its unit\n"},
        // What parameter entry refuses, in its words.
        {{"--band", "0.5-30", "--rear", "1in", "--tau", "0.9", "--sigma", "0.16", "--zin", "73"}, 2,
         t + "--band '0.5-30': Enter Frequency greater than 1 MHz.\n"},
        {{"--band", "1e39-2e39", "--rear", "1in", "--tau", "0.9", "--sigma", "0.16", "--zin", "73"}, 2,
         t + "--band '1e39-2e39': Frequency is too large.\n"},
        {{"--band", "30-14", "--rear", "1in", "--tau", "0.9", "--sigma", "0.16", "--zin", "73"}, 2,
         t + "--band '30-14': Highest Frequency must be greater than lowest!!\n"},
        {{"--band", "2-40", "--rear", "1in", "--tau", "0.9", "--sigma", "0.16", "--zin", "73"}, 2,
         t + "--band '2-40': Frequency Ratio exceeds 15:1\n"},
        {{"--band", "1000-12000", "--rear", "1in", "--tau", "0.9", "--sigma", "0.16", "--zin", "73"}, 2,
         t + "--band '1000-12000': Enter Frequency < 10,000 MHz.\n"},
        {{"--band", "3e38-3.3e38", "--rear", "1in", "--tau", "0.9", "--sigma", "0.16", "--zin", "73"}, 2,
         t + "--band '3e38-3.3e38': This band is too high for any TAU.\n"},
        {{"--band", "14-30", "--rear", "0.2mm", "--tau", "0.9", "--sigma", "0.16", "--zin", "73"}, 2,
         t + "--rear '0.2mm' is too thin for an element: 0.25 mm (0.01 in) at least\n"},
        {{"--band", "14-30", "--rear", "0.009IN", "--tau", "0.9", "--sigma", "0.16", "--zin", "73"}, 2,
         t + "--rear '0.009IN' is too thin for an element: 0.25 mm (0.01 in) at least\n"},
        {{"--band", "14-30", "--rear", "9in", "--tau", "0.9", "--sigma", "0.16", "--zin", "73"}, 2,
         t + "--rear '9in': Element diameters are too large!\n"},
        {{"--band", "14-30", "--rear", "1in", "--tau", ".99", "--sigma", "0.16", "--zin", "73"}, 2,
         t + "--tau '.99' is outside .76 - .98\n"},
        {{"--band", "14-30", "--rear", "1in", "--tau", "0.9", "--sigma", "0.25", "--zin", "73"}, 2,
         t + "--sigma '0.25' is outside .01 - .20\n"},
        {{"--band", "14-30", "--rear", "1in", "--tau", "0.9x", "--sigma", "0.16", "--zin", "73"}, 2,
         t + "--tau '0.9x' is not a number\n"},
        {{"--band", "2-28", "--rear", "1in", "--tau", ".98", "--sigma", "0.16", "--zin", "73"}, 2,
         t + "--tau '.98': Number of elements exceeds 60.  Please choose a lower TAU.\n"},
        {{"--band", "14-30", "--rear", "1in", "--elements", "3", "--boom", "30ft", "--zin", "73"}, 2,
         t + "--elements '3': The number of elements must be greater than 3 and less than 65.\n"},
        {{"--band", "14-30", "--rear", "1in", "--elements", "7.5", "--boom", "30ft", "--zin", "73"}, 2,
         t + "--elements '7.5': The number of elements must be a whole number.\n"},
        {byCount({"--first-spacing", "10ft", "--zin", "73"}), 2,
         t + "--first-spacing '10ft': Initial spacing is too large.\n"},
        {{"--band", "14-30", "--rear", "1in", "--elements", "10", "--boom", "100000in", "--first-spacing", "20000.3in",
          "--zin", "73"},
         2, t + "--first-spacing '20000.3in': This initial spacing cannot be matched.\n"},
        {{"--band", "14-30", "--rear", "1in", "--elements", "10", "--boom", "3.4e38in", "--first-spacing", "100in",
          "--zin", "73"},
         2, t + "--first-spacing '100in': No spacing may match on a boom this long.\n"},
        // What the calculation refuses.
        {{"--band", "1000-2000", "--rear", "1in", "--tau", "0.9", "--sigma", "0.16", "--zin", "73"}, 1,
         t + "Front Element Diameter too large (length/diameter 5.78592, below 10): give a thinner --rear\n"},
        {worked({"--zin", "900"}), 1, t + "Feeder impedance is too high, please select a lower desired input impedance.\n"},
        {{"--band", "14-30", "--rear", "1in", "--elements", "12", "--boom", "1e-44in", "--zin", "73"}, 1,
         t + "Spacing factor MSF = 0 is not above 0: no feeder can be found.\n"},
        // A file that cannot be written, before anything is.
        {worked({"--out", "missing/W.LPD"}), 1, t + "cannot write missing/W.LPD: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const std::string& a : c.args) what += a + " ";
        const Result r = runDesign(c.args);
        EXPECT_EQ(r.status, c.status) << what;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_EQ(r.err, c.err) << what;
    }
    // Nothing was written by any of them.
    EXPECT_TRUE(testing::isEmptyFolder(dir.path()));
}

TEST(Design, HelpAndVersion) {
    testing::TempDir dir;
    for (const char* help : {"-h", "--help"}) {
        const Result r = runDesign({help});
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.out.starts_with("Usage: torva-design --band F1-FH")) << r.out;
        EXPECT_EQ(r.err, "");
    }
    for (const char* version : {"-V", "--version"}) {
        const Result r = runDesign({version});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "torva-design 3.40\n");
    }
}

// The worked design: the full parameter file the save menu writes after
// entry and the calculation for 73 ohms, and its cut list.
TEST(Design, WorkedDesignGivesTheSaveMenusFileAndItsCutList) {
    testing::TempDir dir;
    const Design expected = testing::calculatedForInput(testing::workedDesign(), 73);
    const Result r = runDesign(worked({"--out", "W.LPD"}));
    ASSERT_EQ(r.status, 0) << r.err;
    // The calculation's warning for a feeder under 120 ohms with TAU under
    // 0.92, as its screen gives it.
    EXPECT_EQ(r.err, "torva-design: warning: An anomalous resonance may occur within the frequency range: a higher "
                     "TAU, a higher feeder impedance or a rear termination avoids it.\n");
    EXPECT_EQ(readFile("W.LPD"), parameterLine(expected, true) + "\r\n");
    EXPECT_EQ(r.out,
              "Element,Length in,Distance from rear element in,Diameter in,Feedline tube in,Feedline spacing in,"
              "Square feedline tube\r\n"
              "1,430.149,0.000,1.0000,,,\r\n"
              "2,387.134,137.648,0.9000,,,\r\n"
              "3,348.420,261.530,0.8100,,,\r\n"
              "4,313.578,373.025,0.7290,,,\r\n"
              "5,282.220,473.370,0.6561,,,\r\n"
              "6,253.998,563.680,0.5905,,,\r\n"
              "7,228.599,644.960,0.5314,,,\r\n"
              "8,205.739,718.112,0.4783,,,\r\n"
              "9,185.165,783.948,0.4305,,,\r\n"
              "10,166.648,843.201,0.3874,,,\r\n"
              "11,149.984,896.528,0.3487,,,\r\n");

    // The short file, the options written with '=', the units in capitals.
    const Result s = runDesign({"--band=14-30", "--rear=1IN", "--tau=0.9", "--sigma=0.16", "--zin=73", "--out=W.lpa"});
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(readFile("W.lpa"), parameterLine(expected, false) + "\r\n");
    EXPECT_EQ(s.out, r.out);

    // The same rear element typed in millimetres (25.4 mm is a hair under
    // an inch as entry converts it) and in metric: the cut list in metres
    // and millimetres, the feedline sized for 12 mm square tube.
    const Result m = runDesign(worked({"--rear", "25.4mm", "--metric", "--tube", "12mm", "--square"}));
    ASSERT_EQ(m.status, 0) << m.err;
    const std::string header = m.out.substr(0, m.out.find("\r\n"));
    EXPECT_EQ(header, "Element,Length m,Distance from rear element m,Diameter mm,Feedline tube mm,"
                      "Feedline spacing mm,Square feedline tube");
    EXPECT_NE(m.out.find("\r\n1,10.926,0.000,25.40,12.00,"), std::string::npos) << m.out;
    EXPECT_NE(m.out.find("\r\n11,3.810,22.772,8.86,12.00,"), std::string::npos) << m.out;
    EXPECT_TRUE(m.out.ends_with(",1\r\n")) << m.out;
}

TEST(Design, OutputsGoWhereNamed) {
    testing::TempDir dir;
    const Result plain = runDesign(worked({"--out", "W.LPD"}));
    ASSERT_EQ(plain.status, 0) << plain.err;
    // The parameter file's line on standard output, the cut list in a file.
    const Result swapped = runDesign(worked({"--out", "-", "--csv=CUTS.CSV"}));
    ASSERT_EQ(swapped.status, 0) << swapped.err;
    EXPECT_EQ(swapped.out, readFile("W.LPD"));
    EXPECT_EQ(readFile("CUTS.CSV"), plain.out);
    // "-" for the cut list is standard output, as without --csv.
    const Result dash = runDesign(worked({"--csv", "-"}));
    EXPECT_EQ(dash.out, plain.out);
    EXPECT_FALSE(fs::exists("-"));
    // A warning of entry's does not stop the design and goes to standard
    // error after the command's name.
    const Result narrow = runDesign({"--band", "14-15", "--rear", "1in", "--tau", "0.9", "--sigma", "0.16", "--feeder", "200"});
    EXPECT_EQ(narrow.status, 0);
    EXPECT_EQ(narrow.err, "torva-design: warning: Narrowband designs will have less gain and higher VSWR than shown!\n");
    EXPECT_TRUE(narrow.out.starts_with("Element,")) << narrow.out;
}

}  // namespace
}  // namespace torva

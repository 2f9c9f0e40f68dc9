// torva-analyse --nec: the deck the analysis ran, rerun as a user would in
// nec2c and in xnec2c, gives the CSV table's numbers to the digits the
// engine prints, in free space and over ground.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "format/paramfile.h"
#include "support/designs.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace torva {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Whether a program of that name is on PATH.
bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        std::error_code ec;
        const fs::path candidate = fs::path(folder.empty() ? "." : folder) / program;
        if (fs::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0) return true;
    }
    return false;
}

// The tools a test needs, each on PATH; a missing one fails the test with a
// line that says how to get it (CI installs them all).
bool toolsPresent(const std::vector<std::string>& programs) {
    bool all = true;
    for (const std::string& p : programs)
        if (!onPath(p)) {
            ADD_FAILURE() << p << " is not installed (not on PATH): tools/setup.sh installs it";
            all = false;
        }
    return all;
}

std::vector<std::string> fieldsOf(const std::string& line, char separator = ' ') {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, separator);)
        if (separator != ' ' || !field.empty()) out.push_back(field);
    if (separator != ' ' && !line.empty() && line.back() == separator) out.emplace_back();
    return out;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A CSV table: the header row and the rows, comment lines ('#') skipped.
struct Table {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    // The column whose name begins with `name`; the header's size when none.
    size_t column(std::string_view name) const {
        for (size_t i = 0; i < header.size(); ++i)
            if (header[i].compare(0, name.size(), name) == 0) return i;
        ADD_FAILURE() << "no column " << name;
        return header.size();
    }
    double number(size_t row, size_t column) const {
        const std::string& cell = rows.at(row).at(column);
        EXPECT_FALSE(cell.empty()) << "row " << row << ", column " << header.at(column);
        return cell.empty() ? NAN : std::stod(cell);
    }
};

Table readTable(const std::string& text) {
    Table t;
    for (const std::string& line : linesOf(text)) {
        if (line.empty() || line[0] == '#') continue;
        if (t.header.empty()) t.header = fieldsOf(line, ',');
        else t.rows.push_back(fieldsOf(line, ','));
    }
    return t;
}

// The unit of the last digit of a number as the engine prints it:
// "7.2312E+01" gives 0.001, "6.06" 0.01.
double lastDigit(const std::string& printed) {
    const size_t point = printed.find('.');
    const size_t e = printed.find_first_of("Ee");
    const size_t decimals = point == std::string::npos ? 0 : (e == std::string::npos ? printed.size() : e) - point - 1;
    const int exponent = e == std::string::npos ? 0 : std::stoi(printed.substr(e + 1));
    return std::pow(10.0, exponent - int(decimals));
}

// The unit of the last digit the engine prints of `value`, five
// significant digits ("d.dddd E+xx").
double engineDigit(double value) { return std::pow(10.0, std::floor(std::log10(std::abs(value))) - 4); }

// One frequency of the engine's printed output, as a reader takes it off:
// the frequency and impedance as printed, and the gains the CSV table's
// columns are read from (see the deck's comment cards).
struct EngineFrequency {
    std::string mhz, R, X;
    double gain = NAN, back = NAN, takeOff = NAN;
};

bool isNumber(const std::string& text) {
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size();
}

std::vector<EngineFrequency> readEngineOutput(const std::string& output, int sourceTag, bool overGround) {
    std::vector<EngineFrequency> out;
    enum { Before, Input, Pattern } section = Before;
    struct Row {
        double theta, phi, total;
    };
    std::vector<Row> rows;
    auto finish = [&] {
        if (out.empty()) return;
        EngineFrequency& f = out.back();
        // Ahead: straight ahead in free space; over ground the strongest of
        // the vertical plane, of equals the lowest (largest theta).
        const Row* best = nullptr;
        for (const Row& r : rows)
            if (std::abs(r.phi) < 0.01 && (overGround || std::abs(r.theta - 90) < 0.01) &&
                (!best || r.total > best->total || (r.total == best->total && r.theta > best->theta)))
                best = &r;
        if (!best) return;
        f.gain = best->total;
        f.takeOff = 90 - best->theta;
        for (const Row& r : rows)
            if (std::abs(r.phi - 180) < 0.01 && std::abs(r.theta - best->theta) < 0.01) f.back = r.total;
    };
    for (const std::string& line : linesOf(output)) {
        if (line.find("--------- FREQUENCY --------") != std::string::npos) {
            finish();
            out.emplace_back();
            rows.clear();
            section = Before;
            continue;
        }
        if (out.empty()) continue;
        const std::vector<std::string> f = fieldsOf(line);
        if (line.find("FREQUENCY :") != std::string::npos && f.size() >= 3) out.back().mhz = f[2];
        if (line.find("ANTENNA INPUT PARAMETERS") != std::string::npos) section = Input;
        if (line.find("RADIATION PATTERNS") != std::string::npos) section = Pattern;
        if (section == Input && f.size() >= 8 && f[0] == std::to_string(sourceTag) && isNumber(f[6])) {
            out.back().R = f[6];
            out.back().X = f[7];
            section = Before;
        }
        if (section == Pattern && f.size() >= 8 && isNumber(f[0]) && isNumber(f[1]) && isNumber(f[4]))
            rows.push_back({std::stod(f[0]), std::stod(f[1]), std::stod(f[4])});
    }
    finish();
    return out;
}

// A small array over a narrow band, so that the engines are quick: four
// elements for 14 to 14.35 MHz on a 200-ohm feeder.
constexpr int kElements = 4;
void writeSmallDesign(const std::string& name) {
    const Design d = testing::calculatedDesign(14, 14.35f, 0.88f, 0.16f, 1, float(kElements), 200);
    std::ofstream(name, std::ios::binary) << parameterLine(d, true) << "\r\n";
}

// torva-analyse on the small design with the place's options, the CSV and
// the deck to files; the CSV table.
Table analyseWithDeck(const std::vector<std::string>& place) {
    writeSmallDesign("SMALL.LPD");
    std::vector<std::string> argv = {TORVA_ANALYSE_EXE, "--csv", "SMALL.CSV", "--nec", "SMALL.NEC"};
    argv.insert(argv.end(), place.begin(), place.end());
    argv.push_back("SMALL.LPD");
    const auto [status, out] = testing::runCommand(argv, {}, 180s);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, "");
    const Table t = readTable(testing::readFile("SMALL.CSV"));
    EXPECT_GE(t.rows.size(), 41u);
    // The deck holds one frequency card for each row.
    size_t cards = 0;
    for (const std::string& line : linesOf(testing::readFile("SMALL.NEC"))) cards += line.rfind("FR ", 0) == 0;
    EXPECT_EQ(cards, t.rows.size());
    return t;
}

struct Place {
    const char* name;
    std::vector<std::string> options;
};
const Place kPlaces[] = {
    {"free space", {}},
    {"average ground at 10 m", {"--ground", "average", "--height", "10m"}},
    {"perfect ground at 8 m, elements vertical", {"--ground", "perfect", "--height", "8m", "--vertical"}},
};

TEST(AnalyseNecDeck, Nec2cOnTheDeckGivesTheCsvFigures) {
    if (!toolsPresent({"nec2c"})) return;
    for (const Place& place : kPlaces) {
        SCOPED_TRACE(place.name);
        testing::TempDir dir;
        const Table t = analyseWithDeck(place.options);
        const auto [status, out] = testing::runCommand({"nec2c", "-i", "SMALL.NEC", "-o", "SMALL.OUT"}, {}, 180s);
        ASSERT_EQ(status, 0) << out;
        const bool overGround = !place.options.empty();
        const std::vector<EngineFrequency> engine =
            readEngineOutput(testing::readFile("SMALL.OUT"), kElements, overGround);
        ASSERT_EQ(engine.size(), t.rows.size());
        const size_t mhz = t.column("MHz"), R = t.column("R ohms"), X = t.column("X ohms"), gain = t.column("Gain dBi"),
                     fb = t.column("Front-to-back dB");
        const size_t takeOff = overGround ? t.column("Take-off") : 0;
        // The largest difference of each figure, in units of the engine's
        // last printed digit: within half of one is the printed precision.
        double worst[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < engine.size(); ++i) {
            const EngineFrequency& e = engine[i];
            SCOPED_TRACE(t.rows[i][mhz]);
            ASSERT_FALSE(e.mhz.empty() || e.R.empty() || std::isnan(e.gain) || std::isnan(e.back));
            EXPECT_LE(std::abs(t.number(i, mhz) - std::stod(e.mhz)), lastDigit(e.mhz) / 2 * (1 + 1e-9));
            const double digitR = lastDigit(e.R), digitX = lastDigit(e.X);
            const double diffs[4] = {std::abs(t.number(i, R) - std::stod(e.R)) / digitR,
                                     std::abs(t.number(i, X) - std::stod(e.X)) / digitX,
                                     std::abs(t.number(i, gain) - e.gain) / 0.01,
                                     std::abs(t.number(i, fb) - (e.gain - e.back)) / 0.01};
            for (size_t k = 0; k < 4; ++k) {
                EXPECT_LE(diffs[k], 0.5 + 1e-6) << "figure " << k;
                worst[k] = std::max(worst[k], diffs[k]);
            }
            if (overGround) {
                EXPECT_EQ(t.number(i, takeOff), e.takeOff);
            }
        }
        std::cout << "[ measured ] " << place.name << ", " << engine.size()
                  << " frequencies: largest differences in the engine's last digit: R " << worst[0] << ", X "
                  << worst[1] << ", gain " << worst[2] << ", F/B " << worst[3] << "\n";
    }
}

// The start of xnec2c's configuration, as it writes it, with the frequency
// plots' window open: only then does its batch mode run the frequency loop
// (and end); without it xnec2c waits for a click that never comes.
std::string xnec2cConfiguration(const fs::path& folder) {
    std::string conf = "# Xnec2c configuration file\n#\n# Application Vesrsion\nxnec2c 4.4.12\n"
                       "# Current Working Directory\n" + folder.string() + "/\n"
                       "# Main Window Size, in pixels\n600,400\n# Main Window Position (root x and y)\n50,50\n";
    for (const char* toggle : {"Currents toggle button", "Charges toggle button", "Polarization menu total",
                               "Polarization menu horizontal", "Polarization menu vertical",
                               "Polarization menu right hand", "Polarization menu left hand"})
        conf += std::string("# Main Window ") + toggle + " state\n0\n";
    conf += "# Main Window Frequency loop start state\n1\n# Main Window Rotate spinbutton state\n45\n"
            "# Main Window Incline spinbutton state\n45\n# Main Window Zoom spinbutton state\n100\n"
            "# Radiation Pattern Window Size, in pixels\n0,0\n"
            "# Radiation Pattern Window Position (root x and y)\n0,0\n"
            "# Radiation Pattern Window Gain toggle button state\n0\n"
            "# Radiation Pattern Window EH toggle button state\n0\n"
            "# Radiation Pattern Window Menu E-field state\n1\n# Radiation Pattern Window Menu H-field state\n1\n"
            "# Radiation Pattern Window Menu Poynting vector state\n0\n"
            "# Radiation Pattern Window Zoom spinbutton state\n100\n"
            "# Frequency Plots Window Size, in pixels\n600,400\n"
            "# Frequency Plots Window Position (root x and y)\n10,10\n";
    return conf;
}

TEST(AnalyseNecDeck, Xnec2cOnTheDeckGivesTheCsvImpedances) {
    if (!toolsPresent({"nec2c", "xnec2c", "Xvfb", "xdpyinfo"})) return;
    testing::Xvfb x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    for (const Place& place : {kPlaces[0], kPlaces[1]}) {
        SCOPED_TRACE(place.name);
        testing::TempDir dir;
        const Table t = analyseWithDeck(place.options);
        // xnec2c keeps its settings in the home folder: a private one.
        const fs::path home = dir.path() / "home";
        fs::create_directories(home / ".xnec2c");
        std::ofstream(home / ".xnec2c" / "xnec2c.conf") << xnec2cConfiguration(dir.path());
        const auto [status, out] =
            testing::runCommand({"xnec2c", "-j0", "--batch", "--write-csv", "XNEC2C.CSV", "-i", "SMALL.NEC"},
                                {"DISPLAY=" + x.display(), "HOME=" + home.string()}, 180s);
        ASSERT_EQ(status, 0) << "xnec2c did not end its batch run\n" << out;
        const Table xt = readTable(testing::readFile("XNEC2C.CSV"));
        ASSERT_EQ(xt.rows.size(), t.rows.size());
        const size_t mhz = t.column("MHz"), R = t.column("R ohms"), X = t.column("X ohms");
        const size_t xmhz = xt.column("mhz"), xR = xt.column("zreal"), xX = xt.column("zimag");
        double worst[2] = {0, 0};
        for (size_t i = 0; i < t.rows.size(); ++i) {
            SCOPED_TRACE(t.rows[i][mhz]);
            EXPECT_NEAR(xt.number(i, xmhz), t.number(i, mhz), 1e-9 * t.number(i, mhz));
            // The CSV holds the engine's printed five digits, so xnec2c's
            // full-precision value lies within half the last of them; the
            // hundredth of a digit beyond allows for xnec2c's own solution
            // of a value that falls on a rounding boundary.
            const double r = t.number(i, R), xv = t.number(i, X);
            const double diffs[2] = {std::abs(xt.number(i, xR) - r) / engineDigit(r),
                                     std::abs(xt.number(i, xX) - xv) / engineDigit(xv)};
            for (size_t k = 0; k < 2; ++k) {
                EXPECT_LE(diffs[k], 0.51) << (k == 0 ? "R" : "X");
                worst[k] = std::max(worst[k], diffs[k]);
            }
        }
        std::cout << "[ measured ] xnec2c, " << place.name << ", " << t.rows.size()
                  << " frequencies: largest differences in the engine's last digit: R " << worst[0] << ", X "
                  << worst[1] << "\n";
    }
}

}  // namespace
}  // namespace torva

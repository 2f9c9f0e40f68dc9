// The analysis model's checks and segmentation: which designs the engine
// can take, and how many segments each element gets.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/nec/deck.h"
#include "engine/nec/ground.h"
#include "model/array.h"
#include "support/designs.h"

namespace torva::testing {
namespace {

TEST(AnalysisRefusal, TheCheckPassesWhatTheEngineCanTake) {
    const Design worked = calculatedDesign(14, 30, 0.9f, 0.16f, 1, 11, 73);
    EXPECT_EQ(modelRefusal(worked), "");
    // Element 6 moved to the first place (in single steps) where it stands
    // farther from element 5 than element 5's diameter, the larger of the
    // two; one step nearer it is not.
    Design close = worked;
    const double dia5 = elementDiameters(close)[5];
    float at = close.CS[4];
    while (!(double(at) - double(close.CS[4]) > dia5)) at = std::nextafter(at, 1e9f);
    close.CS[5] = at;
    EXPECT_EQ(modelRefusal(close), "");
    close.CS[5] = std::nextafter(at, 0.0f);
    ASSERT_LE(double(close.CS[5]) - double(close.CS[4]), dia5);
    EXPECT_EQ(modelRefusal(close), "No NEC model: elements 5 and 6 are not spaced wider than their diameters.");
    // A count the arrays cannot hold, for the screens that are not behind
    // the element count guard.
    Design many = worked;
    many.N = 66;
    EXPECT_EQ(modelRefusal(many), "No NEC model: the element count must be a whole number from 1 to 65.");
}

TEST(AnalysisModel, SegmentsAreOddAboutTenPerHalfWavelengthAndBounded) {
    // The worked design: segments of about 19.7 inches (a twentieth of the
    // wavelength at 30 MHz), the nearest odd count, at least five.
    EXPECT_EQ(modelSegments(calculatedDesign(14, 30, 0.9f, 0.16f, 1, 11, 73)),
              (std::vector<int>{21, 19, 17, 15, 15, 13, 11, 11, 9, 9, 7}));
    // Thirty elements where the band needs fifteen: the elements beyond
    // the shortest one the band needs still get five.
    const auto many = modelSegments(calculatedDesign(14, 30, 0.93f, 0.17f, 1, 30, 200));
    EXPECT_EQ(many.front(), 21);
    EXPECT_EQ(many.back(), 5);
    // 65 elements over 1.8 to 30 MHz would need well over a thousand
    // segments at that density; the model is held to a thousand.
    const auto wide = modelSegments(calculatedDesign(1.8f, 30, 0.96f, 0.18f, 2, 65, 200));
    int total = 0;
    for (int s : wide) {
        EXPECT_EQ(s % 2, 1);
        EXPECT_GE(s, 5);
        total += s;
    }
    EXPECT_LE(total, 1000);
    EXPECT_GE(total, 900);
}

// The array's response model: the band analysis's wires, no feeder lines,
// and at each frequency every element driven in turn at its centre (1 V)
// with a nanovolt on every other centre, each group followed by the gains
// ahead and behind.
TEST(AnalysisModel, ResponseModelDrivesEachElementInTurn) {
    const Design d = calculatedDesign(14, 30, 0.9f, 0.16f, 1, 3, 73);
    const std::vector<int> segments = {21, 19, 17};
    const std::string band = analysisModel(d, segments, {14});
    const std::string response = responseModel(d, segments, {14, 15});
    // The same wires, up to the free-space card.
    const std::string wires = band.substr(band.find("GW"), band.find("GE 0\n") - band.find("GW"));
    EXPECT_NE(response.find(wires), std::string::npos) << response;
    EXPECT_EQ(response.find("TL"), std::string::npos);
    const std::string perFrequency = "PT -1 0 0 0\n"
                                     "EX 0  1  11 0 1. 0.\nEX 0  2  10 0 1.E-9 0.\nEX 0  3  9 0 1.E-9 0.\n"
                                     "RP 0 1 2 1000 90. 0. 0. 180.\n"
                                     "EX 0  1  11 0 1.E-9 0.\nEX 0  2  10 0 1. 0.\nEX 0  3  9 0 1.E-9 0.\n"
                                     "RP 0 1 2 1000 90. 0. 0. 180.\n"
                                     "EX 0  1  11 0 1.E-9 0.\nEX 0  2  10 0 1.E-9 0.\nEX 0  3  9 0 1. 0.\n"
                                     "RP 0 1 2 1000 90. 0. 0. 180.\n";
    const size_t tail = response.find("FR 0 1 0 0  14 0.\n");
    ASSERT_NE(tail, std::string::npos) << response;
    EXPECT_EQ(response.substr(tail), "FR 0 1 0 0  14 0.\n" + perFrequency + "FR 0 1 0 0  15 0.\n" + perFrequency + "EN\n");
}


// The deck a user reruns: comment cards, then the band analysis's own cards
// with every frequency once, rising, less the PT cards a NEC front end
// refuses.
TEST(AnalysisDeck, TheBandAnalysisCardsUnderCommentsThatFitACard) {
    const Design d = calculatedDesign(14, 30, 0.9f, 0.16f, 1, 11, 73);
    // The last place is long to say: it is cut to fit the cards.
    for (const Ground& ground : {Ground(), presetGround(kDefaultGroundPreset, 600, false), perfectGround(600, true),
                                 typedGround(12.34567f, 0.001234567f, 14814.81f, true)}) {
        SCOPED_TRACE(groundPlace(d, ground));
        const std::string deck = bandAnalysisDeck(d, {15, 14, 15, 14.5}, ground);
        std::string cards;
        std::istringstream model(analysisModel(d, modelSegments(d), {14, 14.5, 15}, ground));
        for (std::string line; std::getline(model, line);)
            if (line != "PT -1 0 0 0") cards += line + "\n";
        const size_t end = deck.find("\nCE\n");
        ASSERT_NE(end, std::string::npos) << deck;
        EXPECT_EQ(deck.substr(end + 1), cards.substr(cards.find("\nCE\n") + 1));
        // Before it, comment cards only, each within a card's 80 columns.
        std::istringstream comments(deck.substr(0, end + 1));
        int count = 0;
        for (std::string line; std::getline(comments, line); ++count) {
            EXPECT_EQ(line.rfind("CM ", 0), 0u) << line;
            EXPECT_LE(line.size(), 80u) << line;
        }
        EXPECT_GE(count, 15);
        EXPECT_NE(deck.find("CM Frequencies: one FR card for each row of the CSV table, 3 in all\n"),
                  std::string::npos)
            << deck;
    }
}


// The comment says what the model holds and how the CSV table's columns are
// read off the engine's output, free space and over ground.
TEST(AnalysisDeck, CommentSaysHowTheTableIsRead) {
    const Design d = calculatedDesign(14, 30, 0.9f, 0.16f, 1, 11, 73);
    const std::string freeSpace = bandAnalysisDeck(d, {14, 15});
    const std::string wholeComment =
        "CM The deck the analysis ran, to rerun in nec2c or another NEC-2 engine\n"
        "CM Band 14 to 30 MHz, 11 elements, TAU 0.9, SIGMA 0.16\n"
        "CM Analysed in free space\n"
        "CM Wires: GW 1 the rear element to GW 11 the front, in inches (GS to metres),\n"
        "CM   along Y, each at X its distance from the rear element; 7 to 21 segments\n"
        "CM   each, an odd count so the feeder and the source meet the centre segment\n"
        "CM Source: EX, 1 V on the centre segment of the front element (tag 11)\n"
        "CM Feeder: TL, a crossed line of 73 ohms (written negative) between\n"
        "CM   neighbouring centres, as long as the centres are apart\n"
        "CM Frequencies: one FR card for each row of the CSV table, 2 in all\n"
        "CM   (the analysis itself asked for no current tables, PT -1, after each)\n"
        "CM The CSV table's columns, read off the output at each frequency:\n"
        "CM   R ohms, X ohms: the impedance of the input parameters, tag 11\n"
        "CM   Gain dBi: the total gain at theta 90, phi 0 (straight ahead)\n"
        "CM   Front-to-back dB: that gain less the total gain at theta 90, phi 180\n"
        "CM   Gains to hundredths; the SWR columns are worked out from R and X;\n"
        "CM   a frequency the engine cannot solve leaves its row empty\n"
        "CE\n";
    const size_t second = freeSpace.find('\n') + 1;
    EXPECT_EQ(freeSpace.substr(0, second).rfind("CM TORVA ", 0), 0u) << freeSpace;
    EXPECT_EQ(freeSpace.substr(second, wholeComment.size()), wholeComment);

    const std::string overGround = bandAnalysisDeck(d, {14}, presetGround(kDefaultGroundPreset, 600, true));
    for (const char* line : {"CM Analysed over average ground (13, 0.005 S/m) at 50 ft, elements vertical\n",
                             "CM Ground: GM turns the elements upright and lifts the boom to its height;\n"
                             "CM   GN 2 real ground by the Sommerfeld-Norton method\n",
                             "CM   Gain dBi: the largest total gain of the first pattern (phi 0, ahead),\n"
                             "CM     of equals the one lowest over the ground; elevation = 90 - theta\n"
                             "CM   Front-to-back dB: that gain less the total gain of the second pattern\n"
                             "CM     (phi 180, behind) at the same theta\n"
                             "CM   Take-off angle degrees: the elevation of that gain\n"})
        EXPECT_NE(overGround.find(line), std::string::npos) << line << overGround;
    EXPECT_NE(bandAnalysisDeck(d, {14}, perfectGround(600, false))
                  .find("CM Ground: GM lifts the array to the boom's height;\nCM   GN 1 perfect ground\n"),
              std::string::npos);
}

}  // namespace
}  // namespace torva::testing

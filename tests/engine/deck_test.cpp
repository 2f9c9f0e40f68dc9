// The analysis model's checks and segmentation: which designs the engine
// can take, and how many segments each element gets.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/nec/deck.h"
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

}  // namespace
}  // namespace torva::testing

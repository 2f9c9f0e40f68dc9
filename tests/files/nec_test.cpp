// The NEC deck export: its dialogue, its checks and the deck byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include "files/necdeck.h"
#include "files/screens.h"
#include "support/designs.h"
#include "support/readback.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

// Answers to the first three questions: file name without extension, comment line and CE text,
// each closed by Enter. The scripts below append the Y/N keys directly after it, because those
// questions take a single key without Enter.
const std::string kHead = "FOUR\nFour element test\nTester 2026\n";

// The comment cards and the element wires of the deck of the four-element
// array with SIGMA 0.05 (first spacing 40 inches) and a 123-ohm feeder.
const std::string kFourElementCards = crlf({
    "CM  Created by TORVA 3.4",
    "CM  Four element test",
    "CM  F1 =  14 MHz, FH =  30 MHz, Num elements =  4",
    "CM  TAU =  0.9 SIGMA = 0.05 L/D =  266.6667",
    "CM  Input Z =  78 ohms, Feeder Z =  123 ohms",
    "CE  Tester 2026",
    "GW 1  17 0.000    -200.000 0.000  0.000   200.000 0.000    0.750",
    "GW 2 15   40.000   -180.000 0.000    40.000  180.000 0.000    0.675",
    "GW 3 13   76.000   -162.000 0.000    76.000  162.000 0.000    0.607",
    "GW 4 11  108.400   -145.800 0.000   108.400  145.800 0.000    0.547",
});

TEST(NecExport, FreeSpaceDeckOfFourElements) {
    TempDir dir;
    Design d = fourElements(0.05f, 123);
    const Design before = d;
    // N picks the NEC export in the save menu. The keys nnn then decline termination, vertical
    // polarization and ground, and the last bare newline answers the continue prompt, so the
    // script is used up exactly.
    const auto run = runScreen(saveMenu, d, "N" + kHead + "nnn14\n0.5\n33\n\n");
    EXPECT_FALSE(run.exhausted);
    // Segment counts fall by two per element to 11 at the front (17, 15, 13, 11), so the centre
    // segments are 9, 8, 7 and 6. The TL cards join those centres, and EX feeds segment 6 of tag
    // 4. A negative impedance is NEC's notation for a crossed line. FR appears twice because NEC
    // does not repeat a finished frequency sweep for a second RP card.
    EXPECT_EQ(readFile("FOUR.NEC"), kFourElementCards + crlf({
                                        "GS 0 0 0.0254",
                                        "GE 0 0 0. ",
                                        "EX 0 4 6 00 1. 0.",
                                        "FR 0  33 0 0  14 0.5",
                                        "TL 1 9 2 8  -123 0. 0. 0. 0. 0.",
                                        "TL 2 8 3 7  -123 0. 0. 0. 0. 0.",
                                        "TL 3 7 4 6  -123 0. 0. 0. 0. 0.",
                                        "RP 0 1 360 1510 90. 0. 0. 1. 0. 0.",
                                        "FR 0  33 0 0  14 0.5",
                                        "RP 0 360 1 1510 -90. 0. 1. 1. 0. 0.",
                                        "EN",
                                    }));
    // The export changes nothing in the design, the running diameter included.
    EXPECT_EQ(d.DIAR, before.DIAR);
    // The key typed at the menu stays in the design, so this also shows that the menu took the N
    // branch.
    EXPECT_EQ(d.SAVEKEY, "N");
}

TEST(NecExport, TerminationVerticalAndGroundDeckWithItsDialogue) {
    TempDir dir;
    Design d = fourElements(0.05f, 123);
    // After y20 for the termination, yy accepts vertical polarization and ground, and 30 is the
    // height in feet. The ground constants and the zenith angle are asked for only because ground
    // was accepted.
    const auto run = runScreen(exportNec, d, kHead + "y20\nyy30\n13\n0.005\n60\n14\n0.5\n33\n\n");
    EXPECT_FALSE(run.exhausted);
    // Rows count from 1 here, while run.rows is indexed from 0. The Y/N keys are not echoed,
    // unlike the typed values. The recommended count covers F1 to FH with both ends included: (30
    // - 14) / 0.5 + 1 = 33.
    EXPECT_EQ(rows(run, 1, 21), (std::vector<std::string>{
                                    "Saving Design as NEC input file (spaces separating data)",
                                    "",
                                    "Enter NEC file name ( with no extension ):    FOUR",
                                    "",
                                    "Enter short description (Comment Line 1):  Four element test",
                                    "Enter name and date (CE):  Tester 2026",
                                    "Add rear termination to antenna? (Y/N)",
                                    "Enter distance between short and rear element (inches):20",
                                    "Change polarization to Vertical? (Y/N)",
                                    "Place antenna above ground? (Y/N)",
                                    "Enter antenna height above ground in feet:  30",
                                    "Enter ground relative dielectric constant: (ave.=13) 13",
                                    "Enter ground conductivity: (ave.=0.005) 0.005",
                                    "Enter angle from zenith for phi (azimuth) pattern: 60",
                                    "Enter Start Freq. (MHz) for NEC model:  14",
                                    "Enter Freq. Increment (MHz):  0.5",
                                    "Recommended number of frequencies for full range is  33",
                                    "Enter Number of Frequencies: 33",
                                    "",
                                    "PRESS ENTER TO CONTINUE:",
                                    "",
                                }));
    // The shorting wire is a twentieth of the 400-inch rear element, hence 10 inches to each side;
    // that it equals the 20 inches typed is coincidence. The 90-degree rotation must come before
    // the lift of 30 feet = 360 inches, or it would swing the height sideways. Both precede GS,
    // which turns inches into metres. The TL card to tag 100 puts a conductance of 1000 across
    // that end, in effect a short. Over ground the elevation cut has 181 points instead of 360.
    EXPECT_EQ(readFile("FOUR.NEC"), kFourElementCards + crlf({
                                        "GW 100 3 -20  -10.000 0.000  -20.000  10.000 0.000    0.750",
                                        "GM 0 0 90 0 0 0 0 0",
                                        "GM 0 0 0 0 0 0 0 360",
                                        "GS 0 0 0.0254",
                                        "GE 1 0 0. ",
                                        "EX 0 4 6 00 1. 0.",
                                        "FR 0  33 0 0  14 0.5",
                                        "TL 1 9 2 8  -123 0. 0. 0. 0. 0.",
                                        "TL 2 8 3 7  -123 0. 0. 0. 0. 0.",
                                        "TL 3 7 4 6  -123 0. 0. 0. 0. 0.",
                                        "TL 100 2 1  9 123 0. 1000. 0. 0. 0.",
                                        "GN 0 0 0 0 13 5.e-003",
                                        "RP 0 1 360 1510 60 0. 0. 1. 0. 0.",
                                        "FR 0  33 0 0  14 0.5",
                                        "RP 0 181 1 1510 -90. 0. 1. 1. 0. 0.",
                                        "EN",
                                    }));
    // The ground is decided anew by every export.
    runScreen(exportNec, d, kHead + "nnn14\n0.5\n33\n\n");
    // Six comment cards and four wires fill indexes 0 to 9 and GS is 10, so GE is 11 when there is
    // no termination or GM card.
    EXPECT_EQ(crlfLines(readFile("FOUR.NEC"))[11], "GE 0 0 0. ");
}

TEST(NecExport, TerminationDistanceIsCheckedUntilItFits) {
    TempDir dir;
    Design d = fourElements(0.05f, 123);  // L(1)/4 = 100 inches
    // The x, Enter and arrow keys ahead of y must leave the first question waiting, without a row
    // of their own. Text that is no number is refused with the same line as a distance that is too
    // small.
    const auto run = runScreen(exportNec, d, kHead + "x\n{UP}y0.4\n0\nabc\n100.01\n100\nnn14\n0.5\n33\n\n");
    EXPECT_FALSE(run.exhausted);
    EXPECT_EQ(rows(run, 7, 18), (std::vector<std::string>{
                                    "Add rear termination to antenna? (Y/N)",
                                    "Enter distance between short and rear element (inches):0.4",
                                    "Short distance must be positive and greater than 0.5 inch.",
                                    "Enter distance between short and rear element (inches):0",
                                    "Short distance must be positive and greater than 0.5 inch.",
                                    "Enter distance between short and rear element (inches):abc",
                                    "Short distance must be positive and greater than 0.5 inch.",
                                    "Enter distance between short and rear element (inches):100.01",
                                    "Short should be less than one-eigth wavelength at F(1).",
                                    "Enter distance between short and rear element (inches):100",
                                    "Change polarization to Vertical? (Y/N)",
                                    "Place antenna above ground? (Y/N)",
                                }));
    const auto lines = crlfLines(readFile("FOUR.NEC"));
    // The first wire end carries the distance in the default number format and the second uses a
    // three-decimal pattern, so the same value looks different on one card.
    EXPECT_EQ(lines[10], "GW 100 3 -100  -10.000 0.000 -100.000  10.000 0.000    0.750");
    // The lower limit itself is accepted, as 100 was at the upper end.
    runScreen(exportNec, d, kHead + "y0.5\nnn14\n0.5\n33\n\n");
    EXPECT_EQ(crlfLines(readFile("FOUR.NEC"))[10], "GW 100 3 -0.5  -10.000 0.000   -0.500  10.000 0.000    0.750");
}

// An increment of 0 leaves the recommended count without a value, yet the dialogue goes on and
// writes the deck with the count typed.
TEST(NecExport, RecommendedCountWithoutAStep) {
    TempDir dir;
    Design d = fourElements(0.05f, 123);
    const auto run = runScreen(exportNec, d, kHead + "nnn14\n0\n1\n\n");
    EXPECT_EQ(run.rows[11], "Recommended number of frequencies for full range is undefined (increment 0)");
    EXPECT_EQ(crlfLines(readFile("FOUR.NEC"))[13], "FR 0  1 0 0  14 0");

    // A step too small for the count to stay finite is still a step: the
    // count is shown through its pattern, not called an increment of 0.
    const auto tiny = runScreen(exportNec, d, kHead + "nnn14\n1e-40\n1\n\n");
    // 16 / 1e-40 is about 1.6e41, beyond the single-precision maximum of about 3.4e38, so the
    // count becomes infinite.
    EXPECT_EQ(tiny.rows[11], "Recommended number of frequencies for full range is  inf");
}

// Cards whose layout would put a number straight after another one get a
// blank between the two; every other byte stays as laid out.
TEST(NecDeck, NoCardJoinsTwoNumbers) {
    const Design worked = workedCalculated(274);
    // Calling necDeck directly bypasses the dialogue's checks, which allows negative values such
    // as a count of -3. A minus sign takes the place where a positive number shows a blank, so
    // these values test the separation.
    NecAnswers a;
    a.ground = true;
    a.HGT = -2;
    a.EPSR = -13;
    a.SIGG = -0.005f;
    a.THETA = -30;
    a.FSTART = 14;
    a.FSTEP = -0.5f;
    a.NFREQ = -3;
    const auto lines = crlfLines(necDeck(worked, a));
    // 6 comment cards, 11 wires, GM, GS, GE, EX, FR, 10 TL cards, GN, RP, FR, RP and EN make 37.
    // The indexes below depend on this order.
    ASSERT_EQ(lines.size(), 37u);
    // The height is converted from feet to inches: -2 * 12 = -24.
    EXPECT_EQ(lines[17], "GM 0 0 0 0 0 0 0 -24");
    EXPECT_EQ(lines[21], "FR 0 -3 0 0  14 -0.5");
    EXPECT_EQ(lines[32], "GN 0 0 0 0 -13 -5.e-003");
    EXPECT_EQ(lines[33], "RP 0 1 360 1510 -30 0. 0. 1. 0. 0.");
    EXPECT_EQ(lines[34], "FR 0 -3 0 0  14 -0.5");

    // A boom of more than 10000 inches (160 to 2 MHz, fifteen elements).
    const auto boom = crlfLines(necDeck(calculatedDesign(1.8f, 2, 0.95f, 0.18f, 2, 15, 200), NecAnswers{}));
    // Wire n stands at index n + 5. Element 11 is the last one below 10000 inches; from element 12
    // on, the fifth digit uses up the room that kept the position apart from the segment count.
    EXPECT_EQ(boom[16], "GW 11 19 9665.753  -1001.567 0.000  9665.753 1001.567 0.000    0.599");
    EXPECT_EQ(boom[17], "GW 12 17 10386.881   -951.489 0.000 10386.881  951.489 0.000    0.569");
    EXPECT_EQ(boom[20], "GW 15 11 12341.049   -815.783 0.000 12341.049  815.783 0.000    0.488");
}

TEST(NecDeck, ThinWireRadiusNeverShowsAsZero) {
    // Rear diameter 0.01 inch, TAU 0.8: from element 9 on the radius is
    // below 0.0005 inch.
    const auto lines = crlfLines(necDeck(calculatedDesign(14, 30, 0.8f, 0.1f, 0.01f, 12, 300), NecAnswers{}));
    // The radius of element n is 0.005 * 0.8^(n-1): about 0.00105 for element 8, which still fits
    // three decimals, and 0.00084 for element 9, which is written in exponent form.
    EXPECT_EQ(lines[13], "GW 8 19  339.940    -45.104 0.000   339.940   45.104 0.000    0.001");
    EXPECT_EQ(lines[14], "GW 9 17  357.982    -36.083 0.000   357.982   36.083 0.000  8.388609858229756e-004");
    // About 0.00043, which three decimals would round to 0.000. NEC reads a zero radius on a GW
    // card as the sign of a tapered wire described on a following card.
    EXPECT_EQ(lines[17], "GW 12 11  393.199    -18.475 0.000   393.199   18.475 0.000  4.29496867582202e-004");
}

TEST(NecExport, FileThatCannotBeWrittenIsReported) {
    TempDir dir;
    Design d = fourElements(0.05f, 123);
    // The folder does not exist, and this shows only when the file is written, after all questions
    // have been answered. The final Enter is still needed for the continue prompt.
    const auto run = runScreen(exportNec, d, "nofolder/DECK\nx\ny\nnnn14\n0.5\n33\n\n");
    EXPECT_FALSE(run.exhausted);
    EXPECT_EQ(rows(run, 13, 16), (std::vector<std::string>{
                                     "Enter Number of Frequencies: 33",
                                     " Could not write nofolder/DECK.NEC: No such file or directory",
                                     "",
                                     "PRESS ENTER TO CONTINUE:",
                                 }));
    // A failed export must not create the missing folder either.
    EXPECT_FALSE(fs::exists("nofolder"));
}

TEST(NecExport, RefusesADesignWhoseCountIsNotWhole) {
    TempDir dir;
    Design d = workedCalculated(274);
    d.N = 11.5f;
    // A single Enter is enough: the count is checked before the first question, so only the
    // continue prompt reads input.
    const auto run = runScreen(exportNec, d, "\n");
    EXPECT_FALSE(run.exhausted);
    // Searching backwards from position 0 can match only at the start of the row, which makes this
    // a prefix test.
    EXPECT_EQ(run.rows[0].rfind(" Element count = 11.5 is not a whole number", 0), 0u) << run.rows[0];
    EXPECT_EQ(rows(run, 2, 3), (std::vector<std::string>{"", "PRESS ENTER TO CONTINUE:"}));
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 0);
}

// A value too wide for its pattern is written whole in the double default
// format, in a comment card as on a wire card: no deck holds the overflow
// marker.
TEST(NecDeck, ValueTooWideForItsPatternIsWrittenWhole) {
    Design d = fourElements(0.05f, 123);
    // Set after the calculation, so only the printed figure changes and the wires stay those of
    // the four-element deck.
    d.Zin = 1234.5f;
    NecAnswers a;
    // The dialogue would refuse 1200 for this design, whose limit is 400 / 4 = 100 inches, so the
    // answers are filled in directly.
    a.SHORTD = 1200;
    const auto lines = crlfLines(necDeck(d, a));
    EXPECT_EQ(lines[4], "CM  Input Z =  1234.5 ohms, Feeder Z =  123 ohms");
    // The pattern for the second end has room for -100.000 but not for -1200.000, so both ends
    // show the plain -1200.
    EXPECT_EQ(lines[10], "GW 100 3 -1200  -10.000 0.000 -1200  10.000 0.000    0.750");
}

}  // namespace
}  // namespace torva::testing

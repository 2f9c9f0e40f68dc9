/*
 * Shows the built-in help as a run of fixed text screens. A small helper clears the screen, prints
 * one list of rows and holds it until the prompt is answered; four such pages are followed by a
 * closing screen with its own prompt. The pages serve both the opening question and the main
 * menu's help key. Which way they end depends on the STARTKEY field of the design record, so the
 * opening screen has to store the answer before calling in here.
 */
#include "shell/program.h"

#include <string>

#include "version.h"

namespace torva {

namespace {

constexpr const char* kPagePrompt = " HIT ENTER TO CONTINUE WITH INSTRUCTIONS:";

// The rows are printed in list order from a cleared screen, with the prompt directly after the
// last one. A page therefore has room for 29 rows at most on the 30-row screen, and a row for 80
// characters.
void page(Screen& s, std::initializer_list<const char*> rows) {
    s.clear();
    for (const char* row : rows) s.print(row);
    // Used only to hold the page: the answer that comes back is dropped.
    s.askText(kPagePrompt);
}

}  // namespace

// Runs the pages strictly forward, with no way back to an earlier one. The design record is
// touched only at the very end, by the metric question, so with an opening answer of N a look at
// the help changes nothing in it.
void instructionPages(Screen& s, Design& d) {
    // The row list below holds a bare pointer into this string, so it must live and stay unchanged
    // until page() has returned.
    const std::string thisIs = std::string(" This is TORVA v. ") + kVersion;
    page(s, {
        "",
        thisIs.c_str(),
        " Written by the TORVA developers, released December 2026.",
        "    ",
        " This program helps to create the LPDA antenna geometry from   ",
        " variables which you input.  After the geometry is created,    ",
        " you may save the design in several formats.   The  *.LPD",
        " format is only for use within this program. The *.ANT formats",
        " are used in the NW, MN and AO programs by their authors. The *.NEC format is",
        " used in NEC-2, GNEC, EZNEC, 4NEC2 and NEC-4 codes. The *.N4W format ",
        " is used in NEC4WIN95. These programs may be used to calculate and",
        " analyze the complete antenna performance.",
        "  ",
        " 1.  To begin, you must either recall a previously saved geometry file ",
        "     or create a new geometry from the input prompts.  You may recall ",
        "     *.LPA or *.LPD files which were created by TORVA.  You may",
        "     edit any of the parameters.",
        " 2.  After recalling and/or editing the geometry file, the next step is to ",
        "     calculate the design.",
        " 3.  After calculation, you may save the design to the *.LPD format",
        "     or export the design to *.ANT, *.NEC or *.N4W formats.",
        "     You may also print the design to a connected printer.",
        "  ",
        "",
    });
    s.print("");
    // The ranges and figures on this page are plain text and nothing here checks them against the
    // calculation. If the 1.3 factor or the accepted range of TAU changes elsewhere, these rows
    // have to be edited by hand.
    page(s, {
        " ",
        " To create a new geometry, you must enter the lowest frequency   ",
        " of operation, the highest frequency of operation, the rear element",
        " diameter, and optionally, TAU and SIGMA. To  ensure adequate frequency  ",
        " coverage, TORVA calculates the shortest element based on 1.3 times   ",
        " the required highest frequency.  ",
        "  ",
        "  ",
        " If you choose to base your design on 'TAU' and 'SIGMA', choose   ",
        " a value of 'TAU' in the range of 0.80 to 0.96.     ",
        "  ",
        "  ",
        " TAU = 0.80 - 0.85:     F/B= 10 - 14 dB     Gain= 5.3 - 7 dBi   ",
        " TAU = 0.85 - 0.90:     F/B= 14 - 20 dB     Gain= 5.8 - 8 dBi   ",
        " TAU = 0.90 - 0.93:     F/B= 20 - 25 dB     Gain= 6.6 - 9 dBi   ",
        " TAU = 0.93 - 0.96:     F/B= 25 - 35 dB     Gain= 7.2 - 10 dBi  ",
        "    ",
        " The gain figures follow the published design curves for log-periodic",
        " dipole arrays in a standard antenna engineering reference book, as also",
        " reproduced in an amateur-radio antenna handbook. L/D is assumed to be 125.",
        " For maximum gain for a given 'TAU', choose the 'Optimum SIGMA'. ",
        " This will result in very wide element spacings and a long boom.",
        " Lower values of SIGMA will produce lower gain figures.  ",
        "  ",
    });
    // Worked through with the page's own formulas: 14 to 30 MHz and TAU 0.9 give FA = 1.3 * 30 =
    // 39 MHz, LOG(14/39)/LOG(0.9) + 1 = 10.72, which CINT rounds to 11 elements. The optimum SIGMA
    // for that TAU is 0.243 * 0.9 - 0.051 = 0.168.
    page(s, {
        " ASSUMPTIONS:",
        "   ",
        " TAU = L(2) / L(1) = D(2) / D(1)  ",
        " SIGMA = D(1) / (2 * L(1)) ",
        " Optimum SIGMA = 0.243 * TAU - 0.051  ",
        "   ",
        " Number of Elements = CINT(LOG(F1/FA)/LOG(TAU)+1) ",
        "                   where F1 = Lowest Frequency ",
        "                    and  FA = 1.3 * Highest Frequency",
        "  ",
        " Maximum elements = 65,  Maximum Frequency =  10,000 MHz",
        " Minimum Feeder Z = 73 ohms, Minimum Frequency = 1 MHz",
        " ",
        " For narrowband designs (less than 1/4 octave), the gain ",
        " will be less and the VSWR will be higher than normal. ",
        " For antennas with a frequency range greater than 3:1, the ",
        " feeder impedance should be greater than 150 ohms.  ",
        " A utility is included to help determine the geometry of ",
        " the transposed feedline which feeds the dipole elements. ",
        " This is required when saving in the AO format. ",
        " ",
        " ",
        " ",
    });
    // The fullest page: its 27 rows and the prompt take 28 of the 30 text rows, so two more notes
    // fit before older ones must go. The version numbers are typed in, whereas the first page
    // takes its number from kVersion; a new release needs both brought up to date.
    page(s, {
        " VERSION NOTES",
        " ",
        " 3.40  TORVA runs as one 640 x 480 window, an 80 x 30 text screen with",
        "       line graphics, driven from the keyboard as before.",
        "       The element count of a design is always a whole number; a",
        "       fractional count is asked again at entry and refused when it",
        "       comes from a parameter file.",
        "       The known-design solve stops after a bounded number of passes",
        "       and asks for the initial spacing again when it cannot match it.",
        "       Files are written whole or not at all: a failed save is shown with",
        "       the file name and the reason, and an older file of that name is kept.",
        "       A recall whose file cannot be opened says so and leaves the",
        "       design in memory as it was.",
        "       A report to a printer that cannot be reached is reported.",
        "       NEC decks keep a blank between numbers that would otherwise touch,",
        "       and never carry a wire radius of zero. Parameter files put a blank",
        "       before a negative value, so every file reads back as it was written.",
        "       Key A of the print / view menu (not listed) analyses the calculated",
        "       array in the NEC-2 engine nec2c, if installed: SWR, gain and F/B.",
        " ",
        " 3.30  Exports to the NEC4WIN95 (.N4W) and NW (.ANT) formats.",
        " 3.20  AO export with the two-tube transposed feedline.",
        " 3.10  Feedline geometry utility for round and square tubing.",
        " 3.00  Known-design evaluation from element count and boom length.",
        " ",
        " Page 5 ends the instructions.",
        " ",
    });
    // This closing screen is the fifth page that the notes above announce. It does not go through
    // page() because its prompt differs.
    s.clear();
    s.print("   ");
    s.askText(" PRESS ONLY 'ENTER' TO CONTINUE FROM MAIN MENU:");
    // With Y at the opening question the metric question was put off until the pages had been
    // read, so it is asked here; with N it was already asked. The answer stays in the record, so
    // while it holds Y, calling the help from the main menu also ends in the metric question and
    // overwrites METRIC.
    if (isYes(d.STARTKEY)) metricQuestion(s, d);
}

}  // namespace torva

/*
 * Turns an analysed band into two texts, a CSV table and a one-port S11 listing, and runs the
 * dialogue that saves them under one base name. Both text builders sort their own copy of the
 * points through the same helper, so their rows follow the same order, and neither touches the
 * screen or the disk. The dialogue does both: it writes the CSV first and tries the S1P only once
 * that has succeeded.
 */
#include "analysis/results_file.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "analysis/tune.h"
#include "console/channel.h"
#include "console/text.h"
#include "version.h"

namespace torva {

namespace {

// The Touchstone file's reference impedance, ohms.
constexpr double kTouchstoneReference = 50;

// The rows of the band picture the save dialogue uses.
constexpr int kFirstDialogueRow = 28;

// The points in ascending frequency, as the files list them.
std::vector<BandPoint> ascending(std::vector<BandPoint> points) {
    // Points of equal frequency keep the order they came in. The caller's vector is untouched, as
    // the parameter is a copy.
    std::stable_sort(points.begin(), points.end(), [](const BandPoint& a, const BandPoint& b) { return a.F < b.F; });
    return points;
}

// The design's title without the blanks around it.
std::string trimmedTitle(const Design& d) {
    // Only spaces count as blanks. "  LPDA " gives first 2 and last 5, so 4 characters are kept; a
    // title of spaces alone gives an empty string.
    const size_t first = d.TITLE.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return d.TITLE.substr(first, d.TITLE.find_last_not_of(' ') - first + 1);
}

// Blanks the dialogue's rows, pixels too. The last cell of the bottom row
// stays: printing into it would scroll the picture.
void blankDialogueRows(Screen& s) {
    for (int row = kFirstDialogueRow; row <= kRows; ++row) {
        s.locate(row, 1);
        s.print(std::string(size_t(row < kRows ? kColumns : kColumns - 1), ' '), false);
    }
    // The cursor goes back to the top dialogue row, so the caller's next print starts there.
    s.locate(kFirstDialogueRow, 1);
}

}  // namespace

std::string bandResultsCsv(const Design& d, const std::vector<BandPoint>& points) {
    std::string text = "MHz,R ohms,X ohms,";
    text += "SWR against Zin (" + (zinKnown(d) ? formatShortest(d.Zin) + " ohms" : std::string("unknown")) + ")";
    // The last column: on 50-ohm coax through the balun that suits the band
    // best, as the band picture's second curve.
    const Balun balun = bestBalun(points).balun;
    // One balun is chosen from the whole band, so every row's last column has the same reference
    // and the heading can name it.
    const double coax = double(balunReference(balun));
    text += ",SWR against 50 ohms,Gain dBi,Front-to-back dB,SWR on 50-ohm coax through a " + balunName(balun) +
            " balun\r\n";
    for (const BandPoint& p : ascending(points)) {
        text += formatShortest(p.F) + ',' + formatShortest(p.R) + ',' + formatShortest(p.X) + ',';
        // With Zin unknown the cell stays empty, but the commas around it are still written, so
        // the later columns stay under their headings.
        if (zinKnown(d)) text += formatShortest(standingWaveRatio(p.R, p.X, double(d.Zin)));
        text += ',' + formatShortest(standingWaveRatio(p.R, p.X, 50.0)) + ',' + formatShortest(p.gain) + ',' +
                formatShortest(p.frontToBack()) + ',' + formatShortest(standingWaveRatio(p.R, p.X, coax)) + "\r\n";
    }
    return text;
}

std::string bandResultsTouchstone(const Design& d, const std::vector<BandPoint>& points) {
    std::string text = std::string("! TORVA ") + kVersion +
                       " band analysis of a log-periodic dipole array, NEC-2 (nec2c) in free space\r\n";
    if (const std::string title = trimmedTitle(d); !title.empty()) text += "! Design: " + title + "\r\n";
    text += cat("! Band", d.F1, " to", d.FH, " MHz,", d.N, " elements, TAU", d.TAU, ", SIGMA", d.SIGMA) + "\r\n";
    text += cat("! Feeder Z", d.ZCHAR, " ohms, Zin") + (zinKnown(d) ? cat(d.Zin, " ohms") : " unknown") + "\r\n";
    text += "! S11 at the feed point, referred to 50 ohms\r\n";
    // The loop below must match this line: MHz, then S11 as real and imaginary parts, with the
    // same 50 ohms as kTouchstoneReference.
    text += "# MHZ S RI R 50\r\n";
    for (const BandPoint& p : ascending(points)) {
        const std::complex<double> z(p.R, p.X);
        // A resistive 75 ohms gives 25 / 125 = 0.2, and exactly 50 ohms gives 0.
        const std::complex<double> s11 = (z - kTouchstoneReference) / (z + kTouchstoneReference);
        text += formatShortest(p.F) + ' ' + formatShortest(s11.real()) + ' ' + formatShortest(s11.imag()) + "\r\n";
    }
    return text;
}

void saveBandResults(Screen& s, const Design& d, const std::vector<BandPoint>& points) {
    blankDialogueRows(s);
    s.print(" Save the results as <name>.CSV (spreadsheet) and <name>.S1P (Touchstone).");
    const std::string base = s.askText(" Enter file name (with no extension):   ");
    // Clears the prompt and the typed name before the outcome is printed.
    blankDialogueRows(s);
    if (base.empty()) {
        s.print(" No file name given: nothing saved.");
    } else {
        const std::string csv = base + ".CSV", touchstone = base + ".S1P";
        std::string reason;
        if (!writeFileAtomically(csv, bandResultsCsv(d, points), reason)) {
            s.print(fileFailureLine(csv, reason));
            s.print(" Nothing saved.");
        } else if (!writeFileAtomically(touchstone, bandResultsTouchstone(d, points), reason)) {
            // The CSV is already on disk here and is not removed, so the message names both files.
            s.print(fileFailureLine(touchstone, reason));
            s.print(" " + csv + " was written, " + touchstone + " was not.");
        } else {
            s.print(" Results saved to " + csv + " and " + touchstone);
        }
    }
    // Every outcome reaches this call, the empty name and both failures included.
    anyKeyReturnsToBandPicture(s);
}

}  // namespace torva

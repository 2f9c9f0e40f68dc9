#include "analysis/save_results.h"

#include "analysis/analysis.h"
#include "console/channel.h"
#include "format/text.h"

namespace torva {

namespace {

// The rows of the band picture the save dialogue uses: those below the
// plots, so that the curves stay in view whatever the name typed.
constexpr int kFirstDialogueRow = 26;

// A file name as the dialogue's messages show it: a long one keeps its
// beginning and its end around "...", so that every message stays on the
// dialogue's rows.
std::string shownName(const std::string& name) {
    constexpr size_t kLongest = 27, kHead = 12;
    if (name.size() <= kLongest) return name;
    return name.substr(0, kHead) + "..." + name.substr(name.size() - (kLongest - kHead - 3));
}

// Blanks the dialogue's rows, pixels too. The last cell of the bottom row
// stays: printing into it would scroll the picture.
void blankDialogueRows(Screen& s) {
    for (int row = kFirstDialogueRow; row <= kRows; ++row) {
        s.locate(row, 1);
        s.print(std::string(size_t(row < kRows ? kColumns : kColumns - 1), ' '), false);
    }
    s.locate(kFirstDialogueRow, 1);
}

}  // namespace

void saveBandResults(Screen& s, const Design& d, const std::vector<BandPoint>& points, const Ground& ground,
                     const BandsThatMatter& bands) {
    blankDialogueRows(s);
    s.print(" Save the results as <name>.CSV (spreadsheet) and <name>.S1P (Touchstone).");
    const std::string base = s.askTextBelow(" Enter file name (with no extension):   ");
    blankDialogueRows(s);
    if (base.empty()) {
        s.print(" No file name given: nothing saved.");
    } else {
        const std::string csv = base + ".CSV", touchstone = base + ".S1P";
        std::string reason;
        if (!writeFileAtomically(csv, bandResultsCsv(d, points, ground, bands), reason)) {
            s.print(fileFailureLine(shownName(csv), reason));
            s.print(" Nothing saved.");
        } else if (!writeFileAtomically(touchstone, bandResultsTouchstone(d, points, ground, bands), reason)) {
            s.print(fileFailureLine(shownName(touchstone), reason));
            s.print(" " + shownName(csv) + " was written, " + shownName(touchstone) + " was not.");
        } else {
            s.print(" Results saved to " + shownName(csv) + " and " + shownName(touchstone));
            if (const size_t left = leftOutOfTouchstone(points); left > 0)
                s.print(cat(" Left out of the S1P file:", float(left), left == 1 ? " frequency" : " frequencies",
                            " the engine could not solve."));
        }
    }
    anyKeyReturnsToBandPicture(s);
}

}  // namespace torva

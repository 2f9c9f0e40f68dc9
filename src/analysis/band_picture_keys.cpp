#include "analysis/analysis.h"
#include "analysis/optimise_screens.h"
#include "analysis/pattern_screen.h"
#include "analysis/save_results.h"
#include "analysis/smith_chart.h"
#include "analysis/tuning_screens.h"
#include "analysis/screens.h"
#include "console/keys.h"
#include "design/guard.h"

namespace torva {

void printProblem(Screen& screen, const std::string& problem) {
    // Rows end one column short of the screen's edge, so that no row leaves
    // a pending line end that would scroll the screen.
    const size_t width = size_t(kColumns) - 1;
    std::string rest = engineRow(problem);
    while (rest.size() > width) {
        size_t cut = rest.rfind(' ', width);
        // A word longer than a row (a long file name) is cut where the row ends.
        const bool betweenWords = cut != std::string::npos && cut > 0;
        if (!betweenWords) cut = width;
        screen.print(rest.substr(0, cut));
        rest = " " + rest.substr(betweenWords ? cut + 1 : cut);
    }
    screen.print(rest);
}

bool markerKey(const Key& key, size_t& marker, size_t last) {
    if (key.size() != 2 || key[0] != '\0') return false;
    switch (key[1]) {
    case keycode::kLeft:
        if (marker > 0) --marker;
        break;
    case keycode::kRight:
        if (marker < last) ++marker;
        break;
    case keycode::kHome:
        marker = 0;
        break;
    case keycode::kEnd:
        marker = last;
        break;
    default:
        break;
    }
    return true;
}

void anyKeyReturnsToBandPicture(Screen& screen) {
    screen.print(" Press any key to return to the band picture.", false);
    screen.waitKey();
}

bool refuseUnmodelled(Screen& s, const Design& d) {
    const std::string refusal = modelRefusal(d);
    if (refusal.empty()) return false;
    s.clear();
    s.locate(1, 1);
    s.print(engineRow(refusal), false);
    s.locate(29, 1);
    anyKeyReturnsToBandPicture(s);
    return true;
}

bool searchShowsNothing(Screen& s, AnalysisEnd end, const std::string& problem, bool found,
                        const std::string& nothingLine) {
    if (end != AnalysisEnd::Failed && found) return false;
    s.clear();
    s.locate(1, 1);
    if (end == AnalysisEnd::Failed) printProblem(s, problem);
    else s.print(nothingLine, false);
    s.locate(29, 1);
    anyKeyReturnsToBandPicture(s);
    return true;
}

namespace {

// What the run chose for another design and had to change for this one
// (`line`; nothing when it stays), said before the band is analysed, with
// the key that chooses again.
void sayWhatChanged(Screen& screen, const std::string& line, const std::string& chooseAgain) {
    if (line.empty()) return;
    screen.clear();
    printProblem(screen, line);
    screen.print(chooseAgain);
    screen.print(" ");
    screen.continuePrompt();
}

// The band picture with its marker and keys, the band analysed where the
// context places the array (and over ground its free-space twin beside
// it); false when it returns to the main menu, true when key G or H changed
// where the array is analysed or key B the bands that matter.
bool bandPicture(Screen& screen, Design& design, AnalysisContext& context, const std::vector<BandPoint>& points,
                 const std::vector<BandPoint>& freeSpace, bool stopped) {
    // Where the points were analysed; key G changing it returns at once.
    const Ground ground = context.ground();
    const BandsThatMatter bands = context.bands();
    // The band picture with its marker, which starts at the lowest
    // frequency and moves from point to point.
    const size_t last = points.size() - 1;
    size_t marker = 0;
    bool redraw = true;
    for (;;) {
        if (redraw && ground.overGround())
            drawGroundBandAnalysis(screen, design, ground, points, freeSpace, marker, stopped, bands);
        else if (redraw)
            drawBandAnalysis(screen, design, points, marker, stopped, bands);
        const Key key = screen.waitKey();
        const size_t was = marker;
        if (markerKey(key, marker, last)) {
            redraw = marker != was;
            continue;
        }
        redraw = false;
        switch (key.empty() ? '\0' : key[0]) {
        case kEnter:
            return false;
        // Each of these is a screen of its own that returns here; the band
        // picture is drawn again after it.
        case 'P':
        case 'p':
            // A frequency the engine could not solve has no pattern; the
            // marker row says so.
            if (!points[marker].solved()) break;
            if (ground.overGround()) groundPatternScreen(screen, design, ground, points[marker]);
            else patternScreen(screen, design, points[marker].F);
            redraw = true;
            break;
        case 'Z':
        case 'z':
            smithChartScreen(screen, design, points, marker);
            redraw = true;
            break;
        case 'S':
        case 's':
            saveBandResults(screen, design, points, ground, bands);
            redraw = true;
            break;
        // The feeder tuned in the engine: kept, the design has a new feeder
        // and the band picture no longer shows it, so back to the main menu.
        case 'T':
        case 't':
            if (feederTuningScreen(screen, design, points, context)) return false;
            redraw = true;
            break;
        // The array optimised in the engine where the band picture analyses
        // it: kept, it is another design.
        case 'O':
        case 'o':
            if (optimiseScreen(screen, design, points, context)) return false;
            redraw = true;
            break;
        // Where the array is analysed: a new choice analyses the band again.
        case 'G':
        case 'g':
            if (groundScreen(screen, design, context)) return true;
            redraw = true;
            break;
        // The boom's height scanned: hung at another, the band is analysed
        // again there.
        case 'H':
        case 'h':
            if (heightScanScreen(screen, design, context)) return true;
            redraw = true;
            break;
        // The bands that matter: a new choice analyses the band again.
        case 'B':
        case 'b':
            if (bandsScreen(screen, design, context)) return true;
            redraw = true;
            break;
        default:
            break;
        }
    }
}

}  // namespace

void analysisScreen(Screen& screen, Design& design, AnalysisContext& context) {
    screen.clear();
    if (refuseUntilCalculated(screen, design) || refuseUnfitElementCount(screen, design)) return;
    // A ground the design cannot stand over (another design since, with
    // longer elements) gives way to free space; bands that matter chosen for
    // another band are taken again within this one's (the amateur bands
    // within it, typed ranges clipped to it).
    if (modelRefusal(design).empty())
        sayWhatChanged(screen, context.keepFor(design),
                       " The band is analysed in free space; key G of the band picture chooses again.");
    sayWhatChanged(screen, context.keepBandsFor(design), " Key B of the band picture chooses them again.");
    // Analysed again each time key G changes where or key B the bands.
    for (;;) {
        std::vector<BandPoint> freeSpace;
        const BandAnalysis band = analyseBand(screen, design, context, freeSpace);
        // Stopped before the even sweep was finished, there is no band to show
        // (a picture of part of it would draw its gaps as curves and sum up the
        // band from part of it): back to the main menu. Stopped while refining,
        // the even sweep and the midpoints finished make the band picture,
        // marked as stopped.
        const bool stopped = band.end == AnalysisEnd::Stopped;
        if (stopped && band.points.size() < bandPictureGrid(design, context.bands()).size()) return;
        if (band.end == AnalysisEnd::Failed) {
            screen.clear();
            printProblem(screen, band.problem);
            screen.print(" ");
            if (!context.ground().overGround()) {
                screen.continuePrompt();
                return;
            }
            // Over ground the ground may be why: key G, which the band
            // picture offers, is offered here too, or no analysis could
            // ever get back to it.
            screen.print(" G chooses where the array is analysed; any other key returns to the main menu.", false);
            const Key key = screen.waitKey();
            if ((key == "G" || key == "g") && groundScreen(screen, design, context)) continue;
            return;
        }
        const std::vector<BandPoint>& points = band.points;
        if (points.empty()) return;
        if (!bandPicture(screen, design, context, points, freeSpace, stopped)) return;
    }
}

}  // namespace torva

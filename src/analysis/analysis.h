#pragma once
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/band_drawing.h"
#include "console/screen.h"
#include "engine/figures/band.h"
#include "engine/nec/context.h"
#include "engine/nec/deck.h"
#include "engine/figures/figures.h"
#include "engine/nec/output.h"
#include "engine/processes/pool.h"
#include "engine/processes/refine.h"
#include "engine/figures/reflection.h"
#include "format/text.h"
#include "model/design.h"

// The band analysis on the screen: its progress, the band picture and the
// pieces the screens opened from it share.

namespace torva {

// The band picture's frequency scale runs from pixel column kPlotLeft (F1)
// to kPlotRight (FH); a refined sweep for it splits no interval narrower
// than one pixel.
inline constexpr int kPlotLeft = 84;
inline constexpr int kPlotRight = kPlotLeft + kBandPictureColumns;

// The refined sweep of the design where the context places it, with a
// progress bar on the screen, one engine per online processor; Escape stops
// it (the points found so far are kept), other keys are dropped. Over
// ground, its free-space twin is swept beside it, and its points, once that
// sweep is complete, are put in `freeSpaceTwin` (emptied otherwise).
BandAnalysis analyseBand(Screen& screen, const Design& design, const AnalysisContext& context,
                         std::vector<BandPoint>& freeSpaceTwin);

// Key G of the band picture: where the context analyses the array, which
// stays for the rest of the run: free space, perfect ground or real ground
// (a preset or typed constants, Enter alone for the average ground's shown
// in the question), horizontal or vertical elements, the boom's height in
// the design's display unit; every refusal one line and asked again,
// Escape at any question keeps the choice as it was. True when the choice
// changed.
bool groundScreen(Screen& screen, const Design& design, AnalysisContext& context);

// Key B of the band picture: the bands that matter, which stay for the
// rest of the run: the whole band, the amateur bands within it, or ranges
// the user types (a refusal is one line and asked again); Escape keeps them
// as they were. True when they changed.
bool bandsScreen(Screen& screen, const Design& design, AnalysisContext& context);

// Key H of the band picture: the boom's height scanned over the context's
// ground (defaultHeightRange), with a progress screen that Escape stops
// (the heights finished so far are shown), then the scan's picture with a
// marker that Left / Right, Home / End and B (the best height) move. K
// hangs the boom at the marker's height for the analyses that follow and
// answers true; any other key returns false with the place as it was. In
// free space it says in one line that a ground is needed.
bool heightScanScreen(Screen& screen, const Design& design, AnalysisContext& context);

// A progress screen's bar: it fills the area from pixel (left, top) to
// (right, bottom) from the left as the work goes on, inside a frame two
// pixels outside that area, and it only grows.
class ProgressBar {
public:
    ProgressBar(int left, int top, int right, int bottom) : left_(left), top_(top), right_(right), bottom_(bottom) {}

    void drawFrame(Screen& screen) const;

    // The bar filled to `share` of its width (held to 0..1), drawn on from
    // where it stands; a smaller share than before leaves it as it is.
    void fillTo(Screen& screen, double share);

    // The last pixel column filled; left - 1 while the bar is empty.
    int filledTo() const { return filled_; }

private:
    int left_, top_, right_, bottom_;
    int filled_ = left_ - 1;
};

// The seconds a piece of work still takes: `unitsLeft` units at `perUnit_s`
// each, less `since_s`, the time since the last unit finished (the next one
// is that far along already); never below zero.
double secondsLeft(double perUnit_s, double unitsLeft, double since_s);

// A progress screen's time-left row: " Time left: estimating" until an
// estimate is known, then the estimate in whole seconds, rounded up.
std::string timeLeftRow(std::optional<double> left_s);

// A progress screen's line of text on `row`, cut to the row and padded with
// blanks over what the row showed before.
void writeProgressRow(Screen& screen, int row, const std::string& text);

// A marker moved by an extended key: Left and Right one point, Home and
// End to the first and the last (index `last`); any other extended key
// leaves it. False for a key that is not an extended one.
bool markerKey(const Key& key, size_t& marker, size_t last);

// The end of a screen opened from the band picture: " Press any key to
// return to the band picture." at the cursor, then one key.
void anyKeyReturnsToBandPicture(Screen& screen);

// A search's progress screen (the feeder tuning, the optimiser): its title
// on row 2, where it measures on row 3 and what Escape does on row 14, a
// bar on rows 9 and 10 that only grows, the time left on row 12; the
// search's own rows between.
class SearchProgressScreen {
public:
    SearchProgressScreen(Screen& screen, const std::string& title, const std::string& placeLine,
                         const std::string& escapeLine);

protected:
    // A row of the search's own, cut to the row and blanked past its text.
    void write(int row, const std::string& text);
    // The bar filled to `share` of the search (0 to 1), the time left by
    // the time the share done took, and the screen shown.
    void finish(double share);

private:
    Screen& screen_;
    std::chrono::steady_clock::time_point started_;
    ProgressBar bar_{40, 128, 599, 159};
};

// The beginning of a search opened from the band picture (the feeder
// tuning, the optimiser): a design the engine cannot model is refused with
// its one line, and a key returns. True when refused.
bool refuseUnmodelled(Screen& screen, const Design& design);

// The end of a search that has nothing to show: its failure's line, or
// `nothingLine` when it was stopped before anything was finished, and a
// key returns. True when so.
bool searchShowsNothing(Screen& screen, AnalysisEnd end, const std::string& problem, bool found,
                        const std::string& nothingLine);

// The watch of a search with a progress screen: Escape stops it; the
// progress screen is drawn at the first report, with `placeLine` saying
// where the search measures, and shows every one.
template <class ProgressScreen, class Progress>
auto progressOnScreen(Screen& screen, std::optional<ProgressScreen>& progress, std::string placeLine) {
    return [&screen, &progress, placeLine](const Progress& p) {
        if (screen.escapePressed()) return false;
        if (!progress) progress.emplace(screen, placeLine);
        progress->show(p);
        return true;
    };
}

// The engine's words (a failure, a refusal) as a row of the screen: the
// screen's blank in front of them; no words stay none.
inline std::string engineRow(const std::string& line) { return line.empty() ? line : " " + line; }

// The end of a row that says where a search measures: "." for the whole
// band, ", in the 5 bands that matter." otherwise.
std::string bandsTail(const BandsThatMatter& bands);

// `head` and bandsTail, the bands said shorter (", in 5 bands.") when the
// whole would not fit the row, and cut to the row as oneRow does.
std::string withBandsTail(const std::string& head, const BandsThatMatter& bands);

// The row of a search's place: `lead`, the place, bandsTail; said shorter
// (groundPlaceShort, then withBandsTail) until it fits the row.
std::string placeRow(const std::string& lead, const Design& design, const Ground& ground,
                     const BandsThatMatter& bands);

// A line cut to one row of the screen.
std::string oneRow(std::string line);

// A row that names where the array is analysed: `lead`, the place
// (groundPlace), `tail`; the place said shorter (groundPlaceShort) when the
// whole would not fit the row, and cut to the row as oneRow does.
std::string rowWithPlace(const std::string& lead, const Design& design, const Ground& ground,
                         const std::string& tail = "");

// The line that says what went wrong (an engine's failure names its
// frequency, its exit status and the engine's own words), at the cursor,
// after the screen's blank, broken between words over as many rows as it
// needs; each row after the first begins with a blank, as the program's
// lines do.
void printProblem(Screen& screen, const std::string& problem);

// A value in a sentence: one blank, then its text without the padding of
// its format ("worst SWR 2.22", "F/B -11.3", "SWR 142.32").
std::string spaced(const std::string& text);
inline std::string spaced(const Patterned& value) { return spaced(cat(value)); }

// A value in a row whose columns stay put: its text as its format pads it,
// with one blank more when the value fills the format's width (a wide or
// negative value would otherwise touch the label before it).
std::string aligned(std::string text);
inline std::string aligned(const Patterned& value) { return aligned(cat(value)); }

// A number as an axis or grid label: the default format without its
// leading blank.
std::string axisLabel(double value);

// One SWR curve over the band: the points against a reference impedance,
// in a colour of the palette; points analysed only in bands that matter
// are joined within each band alone.
struct SwrCurve {
    const std::vector<BandPoint>* points;
    double reference;  // ohms
    int colour;
    const BandsThatMatter* within = nullptr;  // none: analysed over the whole band
};

// A panel of SWR curves over the band, F1 to FH, with its heading on text
// row `headingRow`; the panel takes that row and the six below it.
void drawSwrPanel(Screen& screen, const Design& design, int headingRow, const std::string& heading,
                  const std::vector<SwrCurve>& curves);

// One forward gain curve over the band, in a colour of the palette; as
// SwrCurve, joined within each band alone when analysed only in bands.
struct GainCurve {
    const std::vector<BandPoint>* points;
    int colour;
    const BandsThatMatter* within = nullptr;  // none: analysed over the whole band
};

// A panel of forward gain curves over the band, F1 to FH, with its heading
// on text row `headingRow`; the panel takes that row and the six below it.
void drawGainPanel(Screen& screen, const Design& design, int headingRow, const std::string& heading,
                   const std::vector<GainCurve>& curves);

}  // namespace torva

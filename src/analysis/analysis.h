#pragma once
#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "console/text.h"
#include "model/design.h"

namespace torva {

// What the NEC-2 engine found for the array at one frequency of the band.
struct BandPoint {
    double F = 0;      // frequency, MHz, as analysisFrequency gives it
    double R = 0;      // input resistance at the source, ohms
    double X = 0;      // input reactance at the source, ohms
    double gain = 0;   // power gain towards the front element, dBi
    double back = 0;   // power gain towards the rear, dBi
    double frontToBack() const { return gain - back; }
};

// The band is analysed at this many frequencies, F1 to FH inclusive, to
// begin with; a refined sweep adds midpoints where the curves change fast,
// up to this many frequencies in all.
inline constexpr int kSweepFrequencies = 41;
inline constexpr size_t kMostFrequencies = 241;

// The band picture's frequency scale runs from pixel column kPlotLeft (F1)
// to kPlotRight (FH).
inline constexpr int kPlotLeft = 84;
inline constexpr int kPlotRight = 604;

// A frequency of the analysis, MHz: the value rounded (half away from zero)
// to seven significant digits, as many as the design's single values hold
// and the screens show. Every frequency is computed once, in double, and
// taken through this, so the model sent to the engine, the marker and the
// result files all write the same text for it ("20.35", never "20.349998").
double analysisFrequency(double mhz);

// The band's ends as frequencies of the analysis.
double lowestFrequency(const Design& design);
double highestFrequency(const Design& design);

// `count` frequencies evenly spread from F1 to FH inclusive (one: F1), in
// rising order; a band too narrow for `count` different frequencies gives
// fewer, never one twice.
std::vector<double> sweepFrequencies(const Design& design, int count);

// Why the array cannot be analysed, as the one line the analysis screens
// show; empty when it can. Refused: an element count the arrays cannot
// hold, a value that is not a finite number, a band whose lowest frequency
// is not below its highest, an element length or diameter, feeder
// impedance or TAU that is not positive (a zero length wire sends the
// engine into an endless loop), and two neighbouring elements no farther
// apart than either one's diameter (wires that touch or overlap give the
// engine nonsense to solve). The band analysis, the pattern and the feeder
// tuning all ask this before any engine starts.
std::string modelRefusal(const Design& design);

// Segments of each element (index 0 = element 1) for the analysis model:
// about ten per half wavelength at FH, an odd count so the feeder and the
// source meet the element's centre segment, at least five per element.
std::vector<int> modelSegments(const Design& design);

// The free-space NEC-2 model of the array at the frequencies given, one
// after the other: the elements as the NEC deck export writes them (inches
// scaled to metres, radii shrinking by TAU), the crossed feeder lines of
// ZCHAR between the centre segments, the source at the centre of the front
// element, and for each frequency the gains straight ahead of the front
// element and straight behind the rear one.
std::string analysisModel(const Design& design, const std::vector<int>& segments,
                          const std::vector<double>& frequencies);

// The input impedance and the two gains from the engine's output (of one
// frequency) for a model whose source is on wire `sourceTag`; nothing when
// they are not all there as numbers.
std::optional<BandPoint> readEngineOutput(std::string_view output, int sourceTag, double frequency);

// The points of an output of several frequencies, in the model's order: one
// for each frequency's tables, up to the first frequency whose tables are
// missing or hold no impedance and gains (a short list says where the
// engine stopped).
std::vector<BandPoint> readEngineOutputs(std::string_view output, int sourceTag,
                                         const std::vector<double>& frequencies);

// Standing wave ratio of the load R + jX on a line of impedance z0.
double standingWaveRatio(double R, double X, double z0);

// The SWR a refined sweep watches: against the design's Zin, or against
// 50 ohms when Zin is unknown.
double sweepReference(const Design& design);

// The next frequencies of a refined sweep, from the points found so far (in
// frequency order): the midpoint of every pair of neighbours whose SWR
// against the sweep's reference differs by more than 0.3, whose gain differs
// by more than 0.5 dB or whose front-to-back differs by more than 3 dB, and
// that are at least `narrowest` MHz apart, and whose midpoint as a
// frequency of the analysis lies strictly between them. When there are more
// than `room`, those of the largest change go first. In ascending order.
std::vector<double> refinementFrequencies(const Design& design, const std::vector<BandPoint>& points, size_t room,
                                         double narrowest);

// One pixel of the band picture's frequency scale, MHz: a refined sweep
// splits no interval narrower than this.
double onePixel(const Design& design);

// How an analysis ended.
enum class AnalysisEnd {
    Done,          // every frequency analysed
    Stopped,       // the user pressed Escape
    Failed,        // see `problem`
};

struct BandAnalysis {
    AnalysisEnd end = AnalysisEnd::Done;
    std::vector<BandPoint> points;  // one per frequency analysed
    std::string problem;            // the one line that says what went wrong
};

// Where a sweep stands while the engines run.
struct SweepProgress {
    size_t done = 0;     // frequencies finished
    size_t running = 0;  // engines at work
    size_t first = 0;    // index of the lowest frequency an engine works on
    size_t last = 0;     // index of the highest one
};

// Looks at a sweep once a round: before every wait for the engines, which
// lasts at most 30 ms and ends as soon as one of them finishes. Returning
// false stops the sweep.
using SweepWatch = std::function<bool(const SweepProgress&)>;

// How many engines run at once on this machine: one per online processor.
unsigned engineSlots();

// The most frequencies one engine process analyses, one after the other.
inline constexpr size_t kFrequenciesPerRun = 4;

// Runs the engine over the frequencies in a private temporary folder that
// is removed afterwards, however the sweep ends: up to `engines` child
// processes at once (at least one, never more than there are frequencies),
// each on a few consecutive frequencies (at most kFrequenciesPerRun) with
// its own model and output files, started in frequency order as others
// finish. The points come back in frequency order whatever order the
// engines finish in, the same as one engine at a time would give. An engine
// that fails stops the others, and the problem line names the first of its
// frequencies that it left without tables; a watch that returns false
// stops them all.
BandAnalysis runEngines(const Design& design, const std::vector<double>& frequencies, unsigned engines,
                        const SweepWatch& watch);

// Where refined sweeps stand, summed over the designs being swept.
struct RefineProgress {
    size_t done = 0;           // frequencies finished
    size_t total = 0;          // frequencies known so far; grows as midpoints are added
    size_t expected = 0;       // frequencies the whole analysis is expected to take (see refinedSweeps)
    bool refining = false;     // some sweep still at work is past its first, even frequencies
    size_t designsDone = 0;    // designs whose sweep is complete
    size_t designAtWork = 0;   // the lowest design index still being swept
    SweepProgress engines;     // that design's finished frequencies and engines at work
                               // (indices into its frequencies in the order they were found)
    // Beside the above:
    size_t added = 0;          // midpoints added to the even frequencies so far
    size_t running = 0;        // engines at work on all the designs
    double lowest = 0;         // MHz, the lowest and highest frequency the engines work
    double highest = 0;        // on for designAtWork (0 while none does)
    // One entry a design: its points in frequency order once its sweep is
    // complete, otherwise null. Valid only during the watch's call.
    std::vector<const std::vector<BandPoint>*> complete;
};
using RefineWatch = std::function<bool(const RefineProgress&)>;

// Refined sweeps of one or more designs (one array with other feeders),
// sharing up to `engines` engine processes: each design starts from
// kSweepFrequencies even frequencies, then takes rounds of
// refinementFrequencies (no interval narrower than onePixel) until no
// interval qualifies or kMostFrequencies of its frequencies are done. One
// analysis per design, points in frequency order. An engine that fails
// stops every sweep (each then ends Failed with the problem); a watch that
// returns false stops them all (Stopped). Either way the points found so
// far are kept, and a design whose sweep was already complete ends Done.
// The watch's expected total counts, for a sweep still at work, its
// frequencies known so far and twice the round at work again (a round's
// midpoints can make at most twice as many intervals change fast), never
// more than kMostFrequencies; for a complete sweep, its frequencies.
std::vector<BandAnalysis> refinedSweeps(const std::vector<Design>& designs, unsigned engines,
                                        const RefineWatch& watch);

// How much of an analysis its progress bar shows done, 0 to 1: finished
// frequencies against the expected total, and never less than `shown`, the
// share shown at the report before, so that the bar never goes back when the
// refinement adds more midpoints than expected (it waits for them instead).
double progressShare(const RefineProgress& progress, double shown);

// The refined sweep of the design with a progress bar on the screen, one
// engine per online processor; Escape stops it (the points found so far are
// kept), other keys are dropped.
BandAnalysis analyseBand(Screen& screen, const Design& design);

// The frame of a progress screen's bar, two pixels outside the area from
// (left, top) to (right, bottom) that the bar fills.
void drawBarFrame(Screen& screen, int left, int top, int right, int bottom);

// A progress screen's line of text on `row`, cut to the row and padded with
// blanks over what the row showed before.
void writeProgressRow(Screen& screen, int row, const std::string& text);

// The end of a screen opened from the band picture: " Press any key to
// return to the band picture." at the cursor, then one key.
void anyKeyReturnsToBandPicture(Screen& screen);

// A line cut to one row of the screen.
std::string oneRow(std::string line);

// The line that says what went wrong (an engine's failure names its
// frequency, its exit status and the engine's own words), at the cursor,
// broken between words over as many rows as it needs; each row after the
// first begins with a blank, as the program's lines do.
void printProblem(Screen& screen, const std::string& problem);

// A value in a sentence: one blank, then its pattern's text without the
// pattern's padding ("worst SWR 2.22", "F/B -11.3", "SWR 142.32").
std::string spaced(const Patterned& value);

// A value in a row whose columns stay put: its pattern's text, with one
// blank more when the value fills the pattern's width (a wide or negative
// value would otherwise touch the label before it).
std::string aligned(const Patterned& value);

// A number as an axis or grid label: the default format without its
// leading blank.
std::string axisLabel(double value);

// One SWR curve over the band: the points against a reference impedance,
// in a colour of the palette.
struct SwrCurve {
    const std::vector<BandPoint>* points;
    double reference;  // ohms
    int colour;
};

// A panel of SWR curves over the band, F1 to FH, with its heading on text
// row `headingRow`; the panel takes that row and the six below it.
void drawSwrPanel(Screen& screen, const Design& design, int headingRow, const std::string& heading,
                  const std::vector<SwrCurve>& curves);

// The picture of an analysed band: SWR, forward gain against the table
// estimate, and front-to-back over frequency, with the summary line; the
// marker, a vertical line through the three panels at points[marker], with
// one row of what the engine found there; and the row naming the keys.
// A sweep the user stopped says so in the headline.
void drawBandAnalysis(Screen& screen, const Design& design, const std::vector<BandPoint>& points, size_t marker,
                      bool stopped = false);

// ---- Single engine runs on models of their own (the radiation pattern) ----

// The NEC-2 model of the array, shared by the band analysis and the
// pattern: the comment, the wires, free space, the source, the crossed
// feeder lines; then for each frequency its card, no current tables and the
// pattern cards given (each ending in a line feed); then the end card.
std::string arrayModel(const Design& design, const std::vector<int>& segments, const std::vector<double>& frequencies,
                       std::string_view comment, std::string_view patternCards);

// One engine run of a model at one frequency.
struct EngineRun {
    AnalysisEnd end = AnalysisEnd::Done;
    std::string output;   // the engine's output, when Done
    std::string problem;  // the one line that says what went wrong, when Failed
};

// Runs the engine once on `model` in a private temporary folder that is
// removed afterwards, however the run ends. `keepGoing` is asked before
// every wait for the engine, which lasts at most 30 ms and ends as soon as
// it finishes; false stops the engine (Stopped). Failures are one line, as
// the band analysis reports them, naming `frequency`.
EngineRun runEngineOnce(const std::string& model, double frequency, const std::function<bool()>& keepGoing);

// ---- The design's input impedance as a reference ----
// True when the design's Zin can serve as a reference impedance: a positive
// finite number (a design whose feeder was never chosen has none).
inline bool zinKnown(const Design& design) { return std::isfinite(design.Zin) && design.Zin > 0; }

}  // namespace torva

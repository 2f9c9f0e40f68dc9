#pragma once
#include <string>
#include <vector>

#include "engine/figures/band.h"
#include "engine/figures/figures.h"
#include "engine/processes/refine.h"
#include "model/design.h"

// The bands that matter: the stretches of F1 to FH the antenna is used on
// (an amateur station's bands, say), over which the figures, the feeder
// tuning and the optimiser measure it. The whole band, F1 to FH, unless the
// user chooses otherwise.

namespace torva {

// A stretch of the band, MHz, its ends frequencies of the analysis
// (analysisFrequency), low below high.
struct FrequencyRange {
    double low = 0;
    double high = 0;
    bool operator==(const FrequencyRange& o) const { return low == o.low && high == o.high; }
};

// How the user chose the bands: kept so that another design (a recall, a
// new calculation) takes the amateur bands within its own band again.
enum class BandChoice { Whole, Amateur, Typed };

struct BandsThatMatter {
    BandChoice choice = BandChoice::Whole;
    // In rising order, apart from each other, within F1 to FH; empty for
    // the whole band (also when the choice covers all of it).
    std::vector<FrequencyRange> ranges;

    bool whole() const { return ranges.empty(); }
    // True when `mhz` lies in one of the bands (always for the whole band).
    bool holds(double mhz) const;
    // True when both frequencies lie in one band (always for the whole band).
    bool oneBandHolds(double a, double b) const;
    bool operator==(const BandsThatMatter& o) const { return choice == o.choice && ranges == o.ranges; }
};

// The amateur bands the program knows, MHz, in rising order: the HF bands
// and the VHF/UHF bands in the part all three ITU regions share (the table
// in docs/bands.md says where the regions differ).
const std::vector<FrequencyRange>& amateurBandTable();

// The amateur bands within the design's F1 to FH, clipped to it; "" or the
// one line why there are none ("No amateur band lies within 31 to 49 MHz.").
std::string amateurBands(const Design& design, BandsThatMatter& out);

// Ranges the user typed, "14-14.35,21-21.45" (blanks allowed, MHz): each
// clipped to F1 to FH, overlapping ones joined; "" or the one line why the
// text is refused: a piece that is no range, a range whose ends are the
// wrong way round, or one that lies wholly outside F1 to FH.
std::string typedBands(const Design& design, const std::string& text, BandsThatMatter& out);

// The bands as they stand for another design: the amateur bands within its
// band, or the typed ranges clipped to it (the whole band when none is
// left). "" when nothing changed, or the one line that tells the user what
// the bands are now.
std::string keepBandsFor(const Design& design, BandsThatMatter& bands);

// The bands the optimiser measures a design over: each band that matters
// with its upper edge raised by kResonanceGuard of its frequency, then
// clipped to F1 to FH and joined where they meet (the whole band stays the
// whole band). A feeder resonance of a closely spaced array can sit just
// above a band, where the search, which seeks out such designs, puts it;
// the engine's model of the array places its narrow resonances some
// tenths of a percent too high (a model of finer segments finds each of
// them lower, never higher), so without the guard it could be inside the
// band in the antenna built. One just below a band moves away from it.
inline constexpr double kResonanceGuard = 0.01;
BandsThatMatter guardedBands(const Design& design, const BandsThatMatter& bands);

// The bands in words: "14-14.35, 18.068-18.168 MHz", or "the whole band".
std::string bandsText(const BandsThatMatter& bands);

// The frequencies of a first, even sweep: for the whole band `count` even
// frequencies from F1 to FH (sweepFrequencies); for bands, each band's edges
// and even steps inside it, the step being the bands' total width over
// count - 1 but never above 0.025 MHz times (kSweepFrequencies - 1) /
// (count - 1), so that kSweepFrequencies give at least every 0.025 MHz.
// In rising order, none twice.
inline constexpr double kBandStep_MHz = 0.025;
std::vector<double> bandGrid(const Design& design, const BandsThatMatter& bands, int count);

// The frequencies of a screen, `count` spread over the bands: for the whole
// band bandGrid's, for bands each band's edges and even steps inside it of
// the bands' total width over count - 1, however wide that is. A screen
// ranks designs whose figures change smoothly; the close sweeps come after.
std::vector<double> screenGrid(const Design& design, const BandsThatMatter& bands, int count);

// The band picture's first sweep: bandGrid of kSweepFrequencies, and for
// bands beside it the whole band's kSweepFrequencies even frequencies that
// lie between the bands, so that the picture shows the array there too
// (those are never refined).
std::vector<double> bandPictureGrid(const Design& design, const BandsThatMatter& bands);

// How many frequencies a refined sweep from `first` frequencies may reach,
// when `most` is the limit of a sweep from `even` even frequencies of the
// whole band: that limit, or for bands as many more than `first` as the
// whole band's sweep may add.
size_t mostFrequencies(const BandsThatMatter& bands, size_t first, int even, size_t most);

// The narrowest interval a refined sweep splits: one column of a plot of
// `columns` columns over the band (oneColumn), or for bands over the
// bands' total width.
double narrowestSplit(const Design& design, const BandsThatMatter& bands, int columns);

// The index ranges of `points` (in frequency order) that lie in one band
// each: [begin, end) pairs; for the whole band one range of all of them.
struct PointRun {
    size_t begin, end;
};
std::vector<PointRun> runsInBands(const std::vector<double>& frequencies, const BandsThatMatter& bands);
std::vector<PointRun> runsInBands(const std::vector<BandPoint>& points, const BandsThatMatter& bands);

// The intervals a refined sweep splits (refinementSplits), looked for in
// each band alone: an interval between two bands, or beside a frequency
// between them, is never split.
std::vector<Split> splitsInBands(const Design& design, const BandsThatMatter& bands,
                                 const std::vector<BandPoint>& points, double narrowest, bool realGround);

// The figures (bandFigures) of the points that lie in the bands: the
// lowest gain and front-to-back over them, and the mean gain of each band
// weighed by the stretch of it its points span, so that the gaps between
// the bands count for nothing.
BandFigures figuresInBands(const std::vector<BandPoint>& points, const BandsThatMatter& bands);

// The points that lie in the bands, in their order.
std::vector<BandPoint> inBands(const std::vector<BandPoint>& points, const BandsThatMatter& bands);

}  // namespace torva

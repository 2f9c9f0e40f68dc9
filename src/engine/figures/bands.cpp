/*
 * Turns a choice of frequency ranges into sweep frequencies, point runs, splits and figures for
 * one design. New or changed ranges go through clipped, which leaves them sorted and apart, as the
 * grid and run functions need. An empty list stands for the whole band, so the functions that
 * sweep or measure test whole() first and hand over to the whole-band routines. The points of a
 * sweep come back through runsInBands, which cuts them into one stretch per band for splitsInBands
 * and figuresInBands; they must be in rising order of frequency.
 */
#include "engine/figures/bands.h"

#include <algorithm>
#include <cmath>

#include "format/readers.h"
#include "format/text.h"

namespace torva {

namespace {

// A frequency as the lines of this module write it: its seven digits,
// without the blank a positive number prints with.
std::string mhz(double f) {
    std::string text = formatDefault(float(f));
    if (!text.empty() && text.front() == ' ') text.erase(0, 1);
    return text;
}

std::string bandText(double low, double high) { return cat(mhz(low), "-", mhz(high)); }

std::string designBand(const Design& d) { return cat(mhz(lowestFrequency(d)), " to ", mhz(highestFrequency(d)), " MHz"); }

// The ranges clipped to F1 to FH, those left sorted and joined where they
// touch or overlap; a list that covers the whole band becomes none.
std::vector<FrequencyRange> clipped(const Design& d, std::vector<FrequencyRange> ranges) {
    const double F1 = lowestFrequency(d), FH = highestFrequency(d);
    std::vector<FrequencyRange> inside;
    for (FrequencyRange r : ranges) {
        // Rounding comes after clipping, so the test below judges the final ends. With F1 at 14,
        // the range 7-7.2 becomes low 14, high 7.2 and is dropped.
        r.low = analysisFrequency(std::max(r.low, F1));
        r.high = analysisFrequency(std::min(r.high, FH));
        if (r.high > r.low) inside.push_back(r);
    }
    std::sort(inside.begin(), inside.end(), [](const FrequencyRange& a, const FrequencyRange& b) { return a.low < b.low; });
    std::vector<FrequencyRange> joined;
    for (const FrequencyRange& r : inside) {
        // Sorted by low end, a range can only meet the last one joined. The maximum matters when
        // one range contains the next: 14-14.35 followed by 14.1-14.2 must still end at 14.35.
        if (!joined.empty() && r.low <= joined.back().high) joined.back().high = std::max(joined.back().high, r.high);
        else joined.push_back(r);
    }
    if (joined.size() == 1 && joined[0].low <= F1 && joined[0].high >= FH) joined.clear();
    return joined;
}

// Even steps from low to high, both included, no step above `step`.
void evenSteps(double low, double high, double step, std::vector<double>& out) {
    // The 1e-9 absorbs rounding in the division: a quotient of 14.0000000001 gives 14 intervals,
    // not 15. A range narrower than the step still gets one interval, and so both its edges.
    const int intervals = std::max(1, int(std::ceil((high - low) / step - 1e-9)));
    for (int i = 0; i <= intervals; ++i) {
        // The last frequency is taken from high itself, so that rounding in the product cannot
        // miss the edge.
        const double f = analysisFrequency(i == intervals ? high : low + (high - low) * i / intervals);
        // Drops a step that rounds to the same frequency as the one before. As out is shared
        // between calls, ranges must be passed in rising order, or a lower one would lose its
        // frequencies here.
        if (out.empty() || f > out.back()) out.push_back(f);
    }
}

// Counts each stretch once only because the ranges do not overlap. It is 0 for the whole band, so
// callers deal with that case before they use the width as a step.
double totalWidth(const BandsThatMatter& bands) {
    double width = 0;
    for (const FrequencyRange& r : bands.ranges) width += r.high - r.low;
    return width;
}

}  // namespace

bool BandsThatMatter::holds(double f) const {
    if (ranges.empty()) return true;
    return std::any_of(ranges.begin(), ranges.end(), [f](const FrequencyRange& r) { return f >= r.low && f <= r.high; });
}

bool BandsThatMatter::oneBandHolds(double a, double b) const {
    if (ranges.empty()) return true;
    // With 14-14.35 and 21-21.45, the pair 14.2 and 21.2 fails although holds is true of each. The
    // two may come in either order.
    return std::any_of(ranges.begin(), ranges.end(), [a, b](const FrequencyRange& r) {
        return std::min(a, b) >= r.low && std::max(a, b) <= r.high;
    });
}

const std::vector<FrequencyRange>& amateurBandTable() {
    static const std::vector<FrequencyRange> table = {
        {1.81, 1.85},     {3.5, 3.8},     {5.3515, 5.3665}, {7.0, 7.2},     {10.1, 10.15},
        {14.0, 14.35},    {18.068, 18.168}, {21.0, 21.45},  {24.89, 24.99}, {28.0, 29.7},
        {50.0, 52.0},     {144.0, 146.0}, {430.0, 440.0},   {1240.0, 1300.0},
    };
    return table;
}

std::string amateurBands(const Design& d, BandsThatMatter& out) {
    std::vector<FrequencyRange> within;
    const double F1 = lowestFrequency(d), FH = highestFrequency(d);
    for (const FrequencyRange& r : amateurBandTable())
        if (r.high > F1 && r.low < FH) within.push_back(r);
    // Returns before out is written, so a refusal leaves the caller's bands as they were.
    if (within.empty()) return cat("No amateur band lies within ", designBand(d), ".");
    out.choice = BandChoice::Amateur;
    // A band that covers the design's whole range leaves this list empty while the choice stays
    // Amateur, so keepBandsFor still consults the table for the next design.
    out.ranges = clipped(d, within);
    return "";
}

std::string typedBands(const Design& d, const std::string& text, BandsThatMatter& out) {
    const std::string example = "type ranges in MHz as 14-14.35,21-21.45";
    std::vector<FrequencyRange> ranges;
    size_t start = 0;
    // One piece per turn, up to the next comma. The first refused piece ends the call with out
    // untouched. Empty text or a trailing comma yields a piece without a dash, which is refused
    // too.
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const size_t dash = piece.find('-');
        // Without a dash both stay empty. Both layers of each optional must hold a value before
        // the number is read.
        std::optional<std::optional<double>> low, high;
        if (dash != std::string::npos) {
            low = typedValue(std::string_view(piece).substr(0, dash));
            high = typedValue(std::string_view(piece).substr(dash + 1));
        }
        const size_t first = piece.find_first_not_of(" \t"), last = piece.find_last_not_of(" \t");
        const std::string shown = first == std::string::npos ? piece : piece.substr(first, last - first + 1);
        if (!low || !*low || !high || !*high || !(**low > 0))
            return cat("\"", shown, "\" is not a range: ", example, ".");
        if (!(**high > **low)) return cat("\"", shown, "\" is not a range: its lower end comes first.");
        const double F1 = lowestFrequency(d), FH = highestFrequency(d);
        if (!(**high > F1 && **low < FH))
            return cat(bandText(**low, **high), " MHz lies outside the band, ", designBand(d), ".");
        // What lies inside must hold two frequencies of the analysis (seven
        // digits), or clipping would drop it and leave the whole band.
        if (!(analysisFrequency(std::min(**high, FH)) > analysisFrequency(std::max(**low, F1))))
            return cat("\"", shown, "\" is not a range: within the band its ends are one frequency to seven digits.");
        ranges.push_back({**low, **high});
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    out.choice = BandChoice::Typed;
    out.ranges = clipped(d, ranges);
    return "";
}

BandsThatMatter guardedBands(const Design& d, const BandsThatMatter& bands) {
    if (bands.whole()) return bands;
    std::vector<FrequencyRange> wider;
    for (const FrequencyRange& r : bands.ranges)
        wider.push_back({r.low, r.high * (1 + kResonanceGuard)});
    BandsThatMatter out = bands;
    out.ranges = clipped(d, wider);
    return out;
}

std::string keepBandsFor(const Design& d, BandsThatMatter& bands) {
    const BandsThatMatter before = bands;
    switch (bands.choice) {
    case BandChoice::Whole:
        return "";
    case BandChoice::Amateur:
        // Starts again from the table, so a band the previous design cut off returns when this one
        // reaches it. Typed ranges are instead clipped from what is left of them.
        if (!amateurBands(d, bands).empty()) bands = BandsThatMatter();
        break;
    case BandChoice::Typed:
        bands.ranges = clipped(d, bands.ranges);
        if (bands.ranges.empty()) bands = BandsThatMatter();
        break;
    }
    if (bands == before) return "";
    if (bands.choice == BandChoice::Whole)
        return cat("None of the bands that matter lies within ", designBand(d), ": the whole band matters now.");
    return cat("The bands that matter, within ", designBand(d), ", are now ", bandsText(bands), ".");
}

std::string bandsText(const BandsThatMatter& bands) {
    if (bands.whole()) return "the whole band";
    std::string text;
    for (const FrequencyRange& r : bands.ranges) text += (text.empty() ? "" : ", ") + bandText(r.low, r.high);
    return text + " MHz";
}

std::vector<double> bandGrid(const Design& d, const BandsThatMatter& bands, int count) {
    if (bands.whole()) return sweepFrequencies(d, count);
    const int intervals = std::max(1, count - 1);
    // For kSweepFrequencies the cap is exactly 0.025 MHz, so 14-14.35 gets at least 14 intervals;
    // half the intervals double the cap.
    const double step = std::min(totalWidth(bands) / intervals, kBandStep_MHz * (kSweepFrequencies - 1) / intervals);
    std::vector<double> out;
    for (const FrequencyRange& r : bands.ranges) evenSteps(r.low, r.high, step, out);
    return out;
}

std::vector<double> screenGrid(const Design& d, const BandsThatMatter& bands, int count) {
    if (bands.whole()) return sweepFrequencies(d, count);
    std::vector<double> out;
    // The result can exceed count, as each band rounds its intervals up and has both edges. For
    // 14-14.35 and 21-21.45 with count 9 the step is 0.1, giving 5 and 6 frequencies.
    const double step = totalWidth(bands) / std::max(1, count - 1);
    for (const FrequencyRange& r : bands.ranges) evenSteps(r.low, r.high, step, out);
    return out;
}

std::vector<double> bandPictureGrid(const Design& d, const BandsThatMatter& bands) {
    std::vector<double> out = bandGrid(d, bands, kSweepFrequencies);
    if (bands.whole()) return out;
    for (const double f : sweepFrequencies(d, kSweepFrequencies))
        if (!bands.holds(f)) out.push_back(f);
    // The frequencies between the bands were appended at the end, and runsInBands searches by
    // halving, which needs rising order.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

size_t mostFrequencies(const BandsThatMatter& bands, size_t first, int even, size_t most) {
    if (bands.whole()) return most;
    // The test keeps the unsigned subtraction from wrapping. With first 60, even 41 and most 201
    // the limit is 220; when even reaches most, nothing may be added to first.
    return first + (most > size_t(even) ? most - size_t(even) : 0);
}

double narrowestSplit(const Design& d, const BandsThatMatter& bands, int columns) {
    if (bands.whole()) return oneColumn(d, columns);
    return totalWidth(bands) / double(columns);
}

std::vector<PointRun> runsInBands(const std::vector<double>& f, const BandsThatMatter& bands) {
    if (bands.whole()) return {{0, f.size()}};
    std::vector<PointRun> runs;
    for (const FrequencyRange& r : bands.ranges) {
        // Points on either edge belong to the band: for 13.9, 14, 14.2, 14.35, 14.5 and the band
        // 14-14.35 the run is [1, 4).
        const size_t begin = size_t(std::lower_bound(f.begin(), f.end(), r.low) - f.begin());
        const size_t end = size_t(std::upper_bound(f.begin(), f.end(), r.high) - f.begin());
        // A band without points gives no run, so runs do not match bands by index, and
        // figuresInBands can take the first and last point of each run.
        if (end > begin) runs.push_back({begin, end});
    }
    return runs;
}

std::vector<PointRun> runsInBands(const std::vector<BandPoint>& points, const BandsThatMatter& bands) {
    std::vector<double> f;
    f.reserve(points.size());
    for (const BandPoint& p : points) f.push_back(p.F);
    return runsInBands(f, bands);
}

std::vector<Split> splitsInBands(const Design& d, const BandsThatMatter& bands, const std::vector<BandPoint>& points,
                                 double narrowest, bool realGround) {
    if (bands.whole()) return refinementSplits(d, points, narrowest, realGround);
    std::vector<Split> out;
    for (const PointRun& run : runsInBands(points, bands)) {
        // Copied out alone, so that refinementSplits sees no neighbour across a gap.
        const std::vector<BandPoint> inside(points.begin() + ptrdiff_t(run.begin), points.begin() + ptrdiff_t(run.end));
        const std::vector<Split> more = refinementSplits(d, inside, narrowest, realGround);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

BandFigures figuresInBands(const std::vector<BandPoint>& points, const BandsThatMatter& bands) {
    if (bands.whole()) return bandFigures(points);
    // The two lowest figures stand as they are; the mean would count the gaps between bands, so it
    // is replaced below.
    BandFigures f = bandFigures(inBands(points, bands));
    double area = 0, span = 0, sum = 0;
    size_t runs = 0;
    for (const PointRun& run : runsInBands(points, bands)) {
        const std::vector<BandPoint> inside(points.begin() + ptrdiff_t(run.begin), points.begin() + ptrdiff_t(run.end));
        const BandFigures one = bandFigures(inside);
        // The width is that of the points, not of the band, so a single point weighs nothing.
        // Means of 6 dBi over 0.35 MHz and 8 dBi over 0.45 MHz give 5.7 / 0.8 = 7.125 dBi.
        const double width = inside.back().F - inside.front().F;
        area += one.meanGain * width;
        span += width;
        sum += one.meanGain;
        ++runs;
    }
    // When each run is a single point there is no span to weigh by, and the runs count alike.
    f.meanGain = span > 0 ? area / span : runs > 0 ? sum / double(runs) : 0;
    return f;
}

std::vector<BandPoint> inBands(const std::vector<BandPoint>& points, const BandsThatMatter& bands) {
    if (bands.whole()) return points;
    std::vector<BandPoint> out;
    for (const BandPoint& p : points)
        if (bands.holds(p.F)) out.push_back(p);
    return out;
}

}  // namespace torva

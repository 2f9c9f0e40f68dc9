/*
 * Sweeps a design over its ground at a series of boom heights and narrows in on the one whose
 * weakest band has the most gain. scanHeights drives this: evenHeights gives the first round,
 * heightFigures reduces each finished sweep to one height's figures, and heightsAround picks the
 * next round until it comes back empty. The list of heights is put back in rising order after
 * every round, because heightsAround takes neighbours in the list as neighbours in height. The
 * band centres go into the swept frequencies exactly as bandCentres gives them, since
 * heightFigures finds them again by equality.
 */
#include "engine/searches/height_scan.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/figures/figures.h"
#include "model/units.h"

namespace torva {

namespace {

double wavelength_in(double mhz) { return 299.792458 / mhz * double(kInchesPerMetre); }

// The heights of the first round: even steps from the lowest to the
// highest, both included, no step above the coarse one.
std::vector<float> evenHeights(const HeightRange& range, double step_in) {
    const double span = range.to_in - range.from_in;
    // A span of 100 with a step of 30 gives 4 intervals of 25. The small subtraction keeps
    // rounding from adding an interval when the step divides the span exactly, and the minimum of
    // 1 keeps the division below from being by zero.
    const int intervals = std::max(1, int(std::ceil(span / step_in - 1e-9)));
    std::vector<float> heights;
    for (int i = 0; i <= intervals; ++i) {
        const float h = float(i == intervals ? range.to_in : range.from_in + span * i / intervals);
        // Neighbouring heights can round to the same float, so only a strictly higher one is kept.
        if (heights.empty() || h > heights.back()) heights.push_back(h);
    }
    return heights;
}

// True when a is the better height: more lowest gain, of equals the lower.
bool better(const HeightPoint& a, const HeightPoint& b) {
    // Two unsolved heights both have a gain that is not a number, so neither is better than the
    // other, and std::sort gets a consistent order with them last.
    if (a.solved() != b.solved()) return a.solved();
    if (a.lowestGain != b.lowestGain) return a.lowestGain > b.lowestGain;
    return a.height_in < b.height_in;
}

}  // namespace

double coarseHeightStep(const Design& d) { return wavelength_in(highestFrequency(d)) / 10.0; }
double finestHeightStep(const Design& d) { return wavelength_in(highestFrequency(d)) / 40.0; }

HeightRange defaultHeightRange(const Design& d, bool vertical) {
    const double lowest = lowestBoomHeight(d, vertical) + finestHeightStep(d);
    HeightRange range;
    range.from_in = std::max(wavelength_in(lowestFrequency(d)) / 4.0, lowest);
    // The second term keeps the range from being empty or reversed when the ground's lowest height
    // lies above two wavelengths.
    range.to_in = std::max(2.0 * wavelength_in(lowestFrequency(d)), range.from_in + coarseHeightStep(d));
    return range;
}

std::string heightRangeRefusal(const Design& d, const Ground& ground, double from_in, double to_in) {
    Ground at = ground;
    for (const double h : {from_in, to_in}) {
        at.height_in = float(h);
        if (std::string refusal = groundRefusal(d, at); !refusal.empty()) return refusal;
    }
    // Compared as floats because the heights are swept as floats: two ends that differ only as
    // doubles would be one height. The negated test also refuses an end that is not a number.
    if (!(float(from_in) < float(to_in))) return "The lowest height of the scan must be below its highest.";
    return "";
}

std::vector<FrequencyRange> scannedBands(const Design& d, const BandsThatMatter& bands) {
    if (bands.whole()) return {{lowestFrequency(d), highestFrequency(d)}};
    return bands.ranges;
}

std::vector<double> bandCentres(const Design& d, const BandsThatMatter& bands) {
    std::vector<double> centres;
    for (const FrequencyRange& r : scannedBands(d, bands)) centres.push_back(analysisFrequency((r.low + r.high) / 2.0));
    return centres;
}

std::vector<double> heightScanFrequencies(const Design& d, const BandsThatMatter& bands) {
    std::vector<double> frequencies = bandGrid(d, bands, kHeightScanEvenFrequencies);
    for (const double centre : bandCentres(d, bands)) frequencies.push_back(centre);
    std::sort(frequencies.begin(), frequencies.end());
    // std::unique drops only adjacent equals, so the sort must come first. A centre may already be
    // on the grid.
    frequencies.erase(std::unique(frequencies.begin(), frequencies.end()), frequencies.end());
    return frequencies;
}

HeightPoint heightFigures(float height_in, const std::vector<BandPoint>& points,
                          const std::vector<FrequencyRange>& ranges, const std::vector<double>& centres) {
    HeightPoint h;
    h.height_in = height_in;
    h.unsolved = unsolvedFrequencies(points).size();
    for (const FrequencyRange& r : ranges) {
        double lowest = INFINITY;
        for (const BandPoint& p : points) {
            if (p.F < r.low || p.F > r.high) continue;
            // One unsolved frequency spoils the whole band rather than being passed over, as the
            // band's true lowest gain is then unknown. Both edges count, so a point on an edge
            // shared by two bands is measured in both.
            lowest = p.solved() ? std::min(lowest, p.gain) : NAN;
            if (std::isnan(lowest)) break;
        }
        // A band without a point is still at infinity here and is stored as not a number.
        h.bandLowest.push_back(std::isfinite(lowest) ? lowest : NAN);
    }
    if (h.unsolved == 0 && !h.bandLowest.empty())
        h.lowestGain = *std::min_element(h.bandLowest.begin(), h.bandLowest.end());
    for (const double centre : centres) {
        const auto at = std::find_if(points.begin(), points.end(), [centre](const BandPoint& p) { return p.F == centre; });
        // Something is stored even for a centre not found or unsolved, so that takeOff keeps the
        // same indexes as centres.
        h.takeOff.push_back(at != points.end() && at->solved() ? at->takeOff : NAN);
    }
    return h;
}

size_t bestHeight(const std::vector<HeightPoint>& heights) {
    size_t best = std::string::npos;
    for (size_t i = 0; i < heights.size(); ++i)
        if (heights[i].solved() && (best == std::string::npos || better(heights[i], heights[best]))) best = i;
    return best;
}

std::vector<float> heightsAround(const std::vector<HeightPoint>& heights, double finest_in) {
    // Indexes are sorted instead of the heights themselves, so that i - 1 and i + 1 still mean the
    // next height down and up.
    std::vector<size_t> order(heights.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return better(heights[a], heights[b]); });
    std::vector<float> more;
    for (size_t k = 0; k < order.size() && k < kRefinedAround; ++k) {
        const size_t i = order[k];
        // Unsolved heights sort last, so the first one met ends the search. With none solved the
        // result is empty, which ends the scan.
        if (!heights[i].solved()) break;
        for (const size_t j : {i - 1, i + 1}) {
            if (j >= heights.size()) continue;  // past either end (i - 1 wraps round at 0)
            const double a = heights[std::min(i, j)].height_in, b = heights[std::max(i, j)].height_in;
            // An interval of a tenth of a wavelength is halved to a twentieth and then a fortieth,
            // where it stops. The tolerance keeps float rounding from causing one more halving.
            if (b - a <= finest_in * (1 + 1e-6)) continue;
            const float mid = float((a + b) / 2.0);
            // A midpoint that rounds to either end has already been scanned, and would be swept
            // again.
            if (mid > float(a) && mid < float(b)) more.push_back(mid);
        }
    }
    std::sort(more.begin(), more.end());
    // Two of the best heights that are neighbours both propose the midpoint between them.
    more.erase(std::unique(more.begin(), more.end()), more.end());
    return more;
}

HeightScan scanHeights(const Design& d, const Ground& ground, const BandsThatMatter& bands, const HeightRange& range,
                       unsigned engines, const HeightScanWatch& watch, const HeightSweeper& sweep) {
    HeightScan scan;
    scan.bands = scannedBands(d, bands);
    scan.centres = bandCentres(d, bands);
    const std::vector<double> frequencies = heightScanFrequencies(d, bands);
    scan.frequencies = frequencies.size();
    const double finest = finestHeightStep(d);
    std::vector<float> round = evenHeights(range, coarseHeightStep(d));
    // The rounds around the best halve the steps there down to the finest:
    // twice, each adding at most two heights beside each of the best few.
    const size_t roundsAhead = 2, perRound = 2 * kRefinedAround;
    HeightScanProgress progress;
    progress.heightsKnown = round.size();
    while (!round.empty()) {
        std::vector<Ground> grounds(round.size(), ground);
        for (size_t i = 0; i < round.size(); ++i) grounds[i].height_in = round[i];
        const size_t before = scan.heights.size();
        // An estimate of the final count, allowing for rounds still to come: a first round of 20
        // heights expects 20 + 2 * 6 = 32. It can grow from round to round, so the share is held
        // at its highest value below.
        const size_t expected = std::max(progress.heightsKnown, before + round.size() + roundsAhead * perRound);
        const std::vector<BandAnalysis> swept =
            sweep(d, grounds, frequencies, engines, [&](size_t done, size_t) {
                progress.solutionsDone = scan.engineSolutions + done;
                const double share = double(before * frequencies.size() + done) / double(expected * frequencies.size());
                progress.share = std::max(progress.share, std::min(share, 1.0));
                return watch(progress);
            });
        AnalysisEnd end = AnalysisEnd::Done;
        // Results are matched to heights by position, so the sweeper must return them in the order
        // of the grounds. The first sweep that did not finish sets the end and the problem, while
        // finished ones after it are still kept.
        for (size_t i = 0; i < swept.size(); ++i) {
            if (swept[i].end != AnalysisEnd::Done) {
                if (end == AnalysisEnd::Done) {
                    end = swept[i].end;
                    scan.problem = swept[i].problem;
                }
                continue;
            }
            scan.engineSolutions += swept[i].points.size();
            scan.heights.push_back(heightFigures(round[i], swept[i].points, scan.bands, scan.centres));
        }
        std::sort(scan.heights.begin(), scan.heights.end(),
                  [](const HeightPoint& a, const HeightPoint& b) { return a.height_in < b.height_in; });
        // Found only after the sort, which moves the heights and would leave an earlier index
        // pointing at another one.
        scan.best = bestHeight(scan.heights);
        progress.heightsDone = scan.heights.size();
        // Points into scan.heights, which the next round's additions may reallocate. It is set
        // again before the watch is next called, so a watch must not keep it between calls.
        progress.best = scan.best == std::string::npos ? nullptr : &scan.heights[scan.best];
        if (end != AnalysisEnd::Done) {
            scan.end = end;
            return scan;
        }
        round = heightsAround(scan.heights, finest);
        progress.heightsKnown = scan.heights.size() + round.size();
    }
    if (scan.best == std::string::npos) {
        scan.end = AnalysisEnd::Failed;
        scan.problem = "nec2c could not solve the array at any height of the scan.";
    }
    return scan;
}

}  // namespace torva

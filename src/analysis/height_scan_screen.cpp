#include <optional>

#include "analysis/analysis.h"
#include "analysis/band_drawing.h"
#include "analysis/plot.h"
#include "engine/searches/height_scan.h"
#include "format/text.h"
#include "model/units.h"

// Key H of the band picture over ground: the boom's height scanned in the
// engine, its progress, the scan's picture with its marker, and hanging the
// boom at the height the marker shows.

namespace torva {

namespace {

// The progress screen: the heights finished, the best so far, a bar and the
// time left.
class HeightScanProgressScreen : SearchProgressScreen {
public:
    HeightScanProgressScreen(Screen& screen, const std::string& placeLine, LengthUnit unit)
        : SearchProgressScreen(screen, " Scanning the boom's height in the NEC-2 engine nec2c", placeLine,
                               " Esc stops the scan and shows the heights finished so far."),
          unit_(unit) {}

    void show(const HeightScanProgress& p) {
        write(4, cat(" Heights finished", float(p.heightsDone), " of", float(p.heightsKnown),
                     " (more are added around the best), engine solutions", float(p.solutionsDone)));
        if (p.best)
            write(6, cat(" Best so far: ", scanHeightText(unit_, p.best->height_in),
                         ", lowest gain at the take-off angle", spaced(fitted("###.##", p.best->lowestGain)), " dBi"));
        else
            write(6, " Best so far: none finished yet");
        finish(p.share);
    }

private:
    LengthUnit unit_;
};

// One line and a key back to the band picture.
void sayAndReturn(Screen& s, const std::string& line) {
    s.clear();
    s.locate(1, 1);
    printProblem(s, line);
    s.locate(29, 1);
    anyKeyReturnsToBandPicture(s);
}

}  // namespace

bool heightScanScreen(Screen& s, const Design& d, AnalysisContext& context) {
    if (refuseUnmodelled(s, d)) return false;
    const Ground ground = context.ground();
    if (!ground.overGround()) {
        sayAndReturn(s, "In free space there is no height to scan: key G chooses a ground.");
        return false;
    }
    const HeightRange range = defaultHeightRange(d, ground.vertical);
    if (const std::string refusal = heightRangeRefusal(d, ground, range.from_in, range.to_in); !refusal.empty()) {
        sayAndReturn(s, refusal);
        return false;
    }
    const BandsThatMatter bands = context.bands();
    const LengthUnit unit = heightUnit(d, ground);
    std::optional<HeightScanProgressScreen> progress;
    const std::string place = withBandsTail(cat(" Over ", groundWithoutHeight(ground).substr(5)), bands);
    const HeightScan scan = scanHeights(d, ground, bands, range, engineSlots(), [&](const HeightScanProgress& p) {
        if (s.escapePressed()) return false;
        if (!progress) progress.emplace(s, place, unit);
        progress->show(p);
        return true;
    });
    if (searchShowsNothing(s, scan.end, scan.problem, !scan.heights.empty(),
                           " The scan was stopped before any height was analysed."))
        return false;

    const bool stopped = scan.end == AnalysisEnd::Stopped;
    const size_t last = scan.heights.size() - 1;
    size_t marker = scan.best < scan.heights.size() ? scan.best : 0;
    bool redraw = true;
    for (;;) {
        if (redraw) drawHeightScan(s, d, ground, bands, scan, range, marker, stopped);
        const Key key = s.waitKey();
        const size_t was = marker;
        if (markerKey(key, marker, last)) {
            redraw = marker != was;
            continue;
        }
        if ((key == "B" || key == "b") && scan.best < scan.heights.size()) {
            marker = scan.best;
            redraw = marker != was;
            continue;
        }
        if (key != "K" && key != "k") return false;
        // The boom hung at the marker's height: the band picture analyses
        // the array there.
        Ground there = ground;
        there.height_in = scan.heights[marker].height_in;
        if (const std::string refusal = context.takeGround(d, there); !refusal.empty()) {
            sayAndReturn(s, refusal);
            return false;
        }
        return true;
    }
}

}  // namespace torva

// torva-analyse: a design file in, the band's numbers out, for scripts and
// studies. The parameter file is recalled and the array calculated as the
// program's own keys do it, then analysed in the NEC-2 engine over its band
// with the same refined sweep; the results are the text of the band
// picture's saved files.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "analyse/command_line.h"
#include "analyse/options.h"
#include "analyse/tables.h"
#include "analysis/band_drawing.h"
#include "console/backend_script.h"
#include "console/picture.h"
#include "console/screen.h"
#include "engine/figures/band.h"
#include "engine/nec/context.h"
#include "engine/nec/deck.h"
#include "engine/figures/figures.h"
#include "engine/figures/pattern.h"
#include "engine/searches/optimise.h"
#include "engine/searches/optimise_search.h"
#include "engine/processes/pool.h"
#include "engine/processes/process.h"
#include "engine/processes/refine.h"
#include "engine/figures/results_text.h"
#include "engine/searches/tune.h"
#include "engine/searches/height_scan.h"
#include "format/file_write.h"
#include "format/paramfile.h"
#include "format/text.h"
#include "model/calculation.h"
#include "model/design.h"
#include "model/feeder.h"
#include "model/units.h"

namespace torva {
namespace {

constexpr const char* kName = "torva-analyse";

// The one line that says why the program ends without results.
int failure(const std::string& line) {
    std::cerr << kName << ": " << line << '\n';
    return 1;
}

// A number as its format pads it for a screen's columns, without the
// leading blanks.
std::string trimmed(const std::string& line) {
    const size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : line.substr(first);
}

// Progress on one line of standard error, rewritten in place, and only when
// standard error is a terminal: a script that keeps it gets its failure
// lines alone.
class TerminalProgress {
public:
    TerminalProgress() : shown_(isatty(STDERR_FILENO) == 1), started_(std::chrono::steady_clock::now()) {}
    ~TerminalProgress() { clear(); }
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    void show(const std::string& whole) {
        if (!shown_) return;
        // A line wider than the terminal would wrap, and the carriage return
        // would then rewrite only its last part: it is cut to fit.
        std::string text = whole;
        winsize size{};
        if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 && text.size() >= size.ws_col)
            text.resize(size_t(size.ws_col) - 1);
        if (text == line_) return;
        std::string out = "\r" + text;
        if (text.size() < line_.size()) out += std::string(line_.size() - text.size(), ' ');
        std::cerr << out << std::flush;
        line_ = text;
    }
    void clear() {
        if (!shown_ || line_.empty()) return;
        std::cerr << '\r' << std::string(line_.size(), ' ') << '\r' << std::flush;
        line_.clear();
    }

    // The time left, from the time the work has taken so far and the share
    // of it done (0 to 1): "estimating time left" until some is done, then
    // "40 s left" or, past two minutes, "3 min left".
    std::string timeLeft(double share) const {
        if (!(share > 0)) return "estimating time left";
        const double elapsed_s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        const double left_s = elapsed_s * (1.0 - std::min(share, 1.0)) / share;
        if (left_s > 120) return trimmed(cat(float(std::ceil(left_s / 60)), " min left"));
        return trimmed(cat(float(std::ceil(left_s)), " s left"));
    }

private:
    bool shown_;
    std::chrono::steady_clock::time_point started_;
    std::string line_;
};

// The array calculated as the calculation screens do it, the feeder being
// the file's (when the calculation would offer to keep it) or the one the
// feeder search finds for the wanted input impedance. With the tuning to
// choose the feeder, the file may have none. Nothing, or the one line why
// not.
std::optional<std::string> calculate(Design& d, const AnalyseOptions& o) {
    const std::string file = o.designFile + ": ";
    const Calculation c = calculateArray(d, o.zin ? FeederRule::search(*o.zin) : FeederRule::keep());
    const Design& done = c.design;
    if (c.refusal == CalculationRefusal::ElementCount)
        return file + cat("element count =", d.N, " is not a whole number from 1 to 65");
    // A TAU of 0 or less leaves every element after the rear without length,
    // which the front element's length/diameter would only hint at; a file's
    // field that is no number (nan) reads as 0. Said before anything the
    // calculation found.
    if (!(d.TAU > 0))
        return file + cat("TAU =", d.TAU, " is not above 0: the elements after the rear would have no length",
                          " (a value in the file that is no number, such as nan, reads as 0)");
    switch (c.refusal) {
    case CalculationRefusal::None:
    case CalculationRefusal::ElementCount: break;
    case CalculationRefusal::FrontElementTooThick:
        return file + cat("front element diameter too large (length/diameter", done.LDF, ", below 10)");
    case CalculationRefusal::NoSpacingFactor:
        return file + cat("spacing factor MSF =", done.MSF, " is not above 0: no feeder can be found");
    case CalculationRefusal::FrontDipoleImpedance:
        return file + cat("front dipole impedance ZAF =", done.ZAF, " ohms: no feeder can be found");
    case CalculationRefusal::NoFeeder:
        return cat("no feeder up to 600 ohms gives an input impedance of", *o.zin, " ohms: give a lower one with --zin");
    }
    // Without --zin the file's feeder is kept as the calculation screen
    // would offer to keep it. The optimisation compares its designs with
    // this one, which needs its feeder; the tuning chooses its own.
    if (!o.zin && !o.tune && !feederToKeep(d.ZCHAR))
        return file + cat("no feeder impedance above 72 ohms (ZCHAR =", d.ZCHAR,
                          "): give the wanted input impedance with --zin OHMS",
                          o.optimise ? "" : ", or tune the feeder with --tune");
    d = done;
    return std::nullopt;
}

// The refined sweep of the design over `engines` engines; the points, or
// the one line why not.
std::optional<std::string> analyse(const Design& d, unsigned engines, std::vector<BandPoint>& points,
                                   const Ground& ground = Ground(), std::vector<BandPoint>* freeSpace = nullptr,
                                   const BandsThatMatter& bands = BandsThatMatter()) {
    TerminalProgress progress;
    const RefineWatch watch = [&](const RefineProgress& p) {
        // Frequencies done against those known so far; the refinement may
        // add more, which the time left counts as it expects them.
        const double expected = double(std::max(p.expected, p.total));
        progress.show(cat("Analysing in nec2c:", float(p.done), " of", float(p.total), " frequencies done",
                          p.refining ? " (refining)" : "", ", ",
                          progress.timeLeft(expected > 0 ? double(p.done) / expected : 0.0)));
        return true;
    };
    // Over ground the band picture draws the free-space gain beside the
    // gain at the take-off angle: its twin is swept with it when asked for.
    std::vector<BandAnalysis> sweeps;
    if (freeSpace && ground.overGround()) {
        BandWithTwin both = refinedSweepWithFreeSpaceTwin(d, ground, engines, kBandPictureColumns, watch, bands);
        sweeps.push_back(std::move(both.overGround));
        if (both.freeSpace.end == AnalysisEnd::Done) *freeSpace = std::move(both.freeSpace.points);
    } else {
        sweeps = refinedSweeps({d}, engines, kBandPictureColumns, watch, ground, bands);
    }
    BandAnalysis& band = sweeps.front();
    if (band.end == AnalysisEnd::Failed) return band.problem;
    if (band.end == AnalysisEnd::Stopped) return std::string("the analysis was stopped");
    points = std::move(band.points);
    return std::nullopt;
}

// Where the tuning's and the optimisation's tables go as text: standard
// output when the band's CSV goes to a file, standard error when standard
// output carries the CSV or another file named "-".
bool standardOutputTaken(const AnalyseOptions& o) {
    if (o.csvFile.empty()) return true;
    for (const std::string* file : {&o.csvFile, &o.s1pFile, &o.necFile, &o.outFile, &o.tableFile, &o.pngFile})
        if (isStandardOutput(*file)) return true;
    return false;
}
std::ostream& tableStream(const AnalyseOptions& o) { return standardOutputTaken(o) ? std::cerr : std::cout; }

// The feeder tuned in the engine, the array given the chosen feeder and
// analysed with it as the band picture analyses it after K, so that the
// files are those a design file holding that feeder gives; or the one line
// why not. (The tuning measures its feeders on a sweep they share, solving
// each feeder's lines outside the engine; the files hold the engine's own
// figures for the array with its feeder.)
std::optional<std::string> tune(Design& d, const AnalyseOptions& o, unsigned engines, std::vector<BandPoint>& points,
                                const AnalysisContext& where, std::string& tableCsv,
                                std::vector<BandPoint>* freeSpace) {
    const Ground& ground = where.ground();
    FeederTuning tuning;
    {
        TerminalProgress progress;
        tuning = tuneFeeder(d, engines, kBandPictureColumns, [&](const TuneProgress& t) {
            // The time left by the frequencies the tuning is now expected to
            // take: it may end sooner.
            const double share = t.frequenciesExpected > 0
                                     ? double(t.frequenciesDone) / double(t.frequenciesExpected) : 0.0;
            progress.show(cat("Tuning the feeder in nec2c: step", float(t.step + 1), " of up to", float(t.steps),
                              ", feeders finished", float(t.candidatesDone), " of", float(t.candidatesKnown),
                              ", trying", pat("####", t.lowestFeeder), " to", pat("####", t.highestFeeder), " ohms, ",
                              progress.timeLeft(share)));
            return true;
        }, ground, where.bands());
    }
    if (tuning.end == AnalysisEnd::Failed) return tuning.problem;
    if (tuning.end == AnalysisEnd::Stopped || tuning.candidates.empty())
        return std::string("the feeder tuning was stopped");
    tableStream(o) << tuningTable(tuning) << std::flush;
    tableCsv = tuningTableCsv(tuning);
    d = withFeeder(d, tuning.candidates[tuning.chosen].ZCHAR);
    return analyse(d, engines, points, ground, freeSpace, where.bands());
}

// The array optimised in the engine within the limits asked for (the band
// picture's defaults otherwise), the designs compared listed on standard
// error and the chosen one made the design and analysed as the band
// picture analyses it; or the one line why not.
std::optional<std::string> optimise(Design& d, const AnalyseOptions& opts, unsigned engines,
                                    std::vector<BandPoint>& points, const AnalysisContext& where,
                                    std::string& tableCsv, std::vector<BandPoint>* freeSpace) {
    const BandsThatMatter& bands = where.bands();
    OptimiseLimits limits;
    limits.longestBoom = opts.boom_in.value_or(d.BL);
    limits.mostElements = opts.mostElements.value_or(kDefaultMostElements);
    limits.worstSwr = opts.worstSwr.value_or(kDefaultWorstSwr);
    limits.lowestFrontToBack = opts.lowestFrontToBack.value_or(kDefaultLowestFrontToBack);
    if (const std::string refusal = boomRefusal(d, limits.longestBoom, opts.boomUnit); !refusal.empty())
        return refusal;
    const LengthUnit unit = boomUnit(d, opts.boomUnit);

    Optimisation found;
    {
        TerminalProgress progress;
        found = optimiseOver(d, limits, where.ground(), bands, engines, kBandPictureColumns, [&](const OptimiseProgress& p) {
            std::string line = cat("Optimising in nec2c: step", float(p.step), " of", float(p.steps), ",",
                                   float(p.tried), " tried,", float(std::lround(double(p.share1000) / 10.0)), " %, ",
                                   progress.timeLeft(double(p.share1000) / 1000.0));
            if (const OptimiseCandidate* b = p.best) {
                const double worst = b->balun.worstSwr;
                line += cat("; best TAU", pat("##.###", b->design.TAU), ", SIGMA", pat("##.###", b->design.SIGMA), ",",
                            b->design.N, " elements, boom ", trimmed(boomText(unit, b->design.BL)), " ",
                            lengthUnitName(unit), ", feeder", b->design.ZCHAR, " ohms, worst SWR ",
                            std::isfinite(worst) ? trimmed(cat(pat("###.##", worst))) : std::string("none"),
                            ", lowest gain", pat("###.##", b->lowestGain), " dBi, lowest F/B",
                            pat("###.#", b->lowestFrontToBack), " dB");
            }
            progress.show(line);
            return true;
        });
    }
    if (found.end == AnalysisEnd::Failed) return found.problem;
    if (found.end == AnalysisEnd::Stopped) return std::string("the optimisation was stopped");
    if (found.best.empty())
        return noDesignFits(limits) + ": allow more with --elements";

    // The design as recalled, measured as the search measures its own on
    // the band picture's refined sweep over the bands and their guards, for
    // the table.
    const BandsThatMatter measured = guardedBands(d, bands);
    std::vector<BandPoint> recalled;
    if (auto fault = analyse(d, engines, recalled, where.ground(), nullptr, measured)) return fault;
    const EntryWay way = d.TAUSIGMA == "N" ? EntryWay::ElementCount : EntryWay::TauSigma;
    const OptimiseCandidate now = measureCandidate(d, way, inBands(recalled, measured), limits, measured);
    tableStream(opts) << optimisationTable(found, now, unit) << std::flush;
    tableCsv = optimisationTableCsv(found, now);
    d = found.best.front().design;
    return analyse(d, engines, points, where.ground(), freeSpace, bands);
}

// The pattern of the design at `mhz` over `ground` as CSV; or the one line
// why not. Over ground the engine runs twice: once for the elevation
// through the boom, whose strongest forward direction is the take-off
// angle, and once more for the azimuth at that angle.
std::optional<std::string> pattern(const Design& d, double mhz, const Ground& ground, std::string& csv) {
    TerminalProgress progress;
    progress.show(trimmed(cat("Computing the pattern at", mhz, " MHz in nec2c")));
    const auto keepGoing = [] { return true; };
    PatternAnalysis found = analysePattern(d, ground, mhz, NAN, keepGoing);
    if (found.end == AnalysisEnd::Done && ground.overGround() && found.overGroundFigures.takeOff != 0)
        found = analysePattern(d, ground, mhz, found.overGroundFigures.takeOff, keepGoing);
    if (found.end == AnalysisEnd::Failed) return found.problem;
    if (found.end == AnalysisEnd::Stopped) return std::string("the pattern was stopped");
    csv = patternCsv(mhz, found, ground);
    return std::nullopt;
}

// The boom's height scanned over the context's ground and bands; or the
// one line why not. Heights with a frequency the engine could not solve
// are named on standard error.
std::optional<std::string> scanHeight(const Design& d, const HeightRange& range, const AnalysisContext& where,
                                      unsigned engines, HeightScan& scan) {
    // A design the tuning or the optimisation chose stands over the ground
    // anew.
    if (const std::string refusal = heightRangeRefusal(d, where.ground(), range.from_in, range.to_in); !refusal.empty())
        return "--height-scan: " + refusal;
    {
        TerminalProgress progress;
        scan = scanHeights(d, where.ground(), where.bands(), range, engines, [&](const HeightScanProgress& p) {
            progress.show(cat("Scanning the height in nec2c:", float(p.heightsDone), " of", float(p.heightsKnown),
                              " heights done, ", progress.timeLeft(p.share)));
            return true;
        });
    }
    if (scan.end == AnalysisEnd::Failed) return scan.problem;
    if (scan.end == AnalysisEnd::Stopped) return std::string("the height scan was stopped");
    size_t unsolved = 0;
    for (const HeightPoint& h : scan.heights) unsolved += h.solved() ? 0 : 1;
    if (unsolved > 0)
        std::cerr << kName << ": " << unsolved << (unsolved == 1 ? " height" : " heights")
                  << " with a frequency the engine could not solve (empty in the CSV)\n" << std::flush;
    return std::nullopt;
}

// The band picture as the window first shows it (the marker at the lowest
// frequency), drawn on a screen of its own, as PNG bytes; false with
// libpng's reason.
bool bandPicturePng(const Design& d, const AnalysisContext& where, const std::vector<BandPoint>& points,
                    const std::vector<BandPoint>& freeSpace, std::string& png, std::string& reason) {
    ScriptBackend backend("");
    Screen screen(backend);
    const Ground& ground = where.ground();
    if (ground.overGround())
        drawGroundBandAnalysis(screen, d, ground, points, freeSpace, 0, false, where.bands());
    else
        drawBandAnalysis(screen, d, points, 0, false, where.bands());
    return encodePng(screen.picture(), png, reason);
}

// The height scan's picture as the window first shows it (the marker at
// the best height), as PNG bytes; false with libpng's reason.
bool heightScanPng(const Design& d, const AnalysisContext& where, const HeightScan& scan, const HeightRange& range,
                   std::string& png, std::string& reason) {
    ScriptBackend backend("");
    Screen screen(backend);
    drawHeightScan(screen, d, where.ground(), where.bands(), scan, range, scan.best);
    return encodePng(screen.picture(), png, reason);
}

// The frequencies of the points, as the band analysis found them.
std::vector<double> frequenciesOf(const std::vector<BandPoint>& points) {
    std::vector<double> frequencies;
    for (const BandPoint& p : points) frequencies.push_back(p.F);
    return frequencies;
}

// What a failure line adds about the files written before it: " (A was
// written)", " (A and B were written)", or nothing; an empty name is a file
// not asked for.
std::string writtenBefore(const std::vector<std::string>& names) {
    std::vector<std::string> written;
    for (const std::string& n : names)
        if (!n.empty()) written.push_back(n);
    if (written.empty()) return "";
    if (written.size() == 1) return " (" + written[0] + " was written)";
    std::string list = written[0];
    for (size_t i = 1; i < written.size(); ++i) list += (i + 1 == written.size() ? " and " : ", ") + written[i];
    return " (" + list + " were written)";
}

int run(const AnalyseOptions& o) {
    Design d;
    std::string reason;
    // Every file asked for could be written, before any work: a folder
    // missing or closed, a file the user may not write, a directory or a
    // device that takes no file in the way.
    for (const std::string* file : {&o.csvFile, &o.s1pFile, &o.necFile, &o.outFile, &o.tableFile, &o.pngFile})
        if (const std::string refusal = file->empty() || isStandardOutput(*file) ? "" : outputRefusal(*file);
            !refusal.empty())
            return failure("cannot write " + *file + ": " + refusal);
    switch (readDesignFile(d, o.designFile, reason)) {
    case DesignFileRead::Read: break;
    case DesignFileRead::Unreadable: return failure("cannot read " + o.designFile + ": " + reason);
    case DesignFileRead::NotParameterFile: return failure(o.designFile + " is not a parameter file: " + reason);
    }
    if (auto fault = calculate(d, o)) return failure(*fault);

    const unsigned engines = o.jobs > 0 ? o.jobs : engineSlots();
    std::vector<BandPoint> points;
    // Where the band is analysed: a ground the array cannot stand over (a
    // height that puts an element on the ground) is refused before any
    // engine starts.
    AnalysisContext where;
    // The heights scanned are heights the ground takes, before any engine
    // starts.
    if (o.heightScan)
        if (const std::string refusal = heightRangeRefusal(d, o.ground, o.heightScan->from_in, o.heightScan->to_in);
            !refusal.empty())
            return failure(o.designFile + ": --height-scan: " + refusal);
    if (const std::string refusal = where.takeGround(d, o.ground); !refusal.empty())
        return failure(o.designFile + ": " + refusal);
    // The bands that matter, within the design's band.
    if (!o.bands.empty()) {
        BandsThatMatter bands;
        const std::string refusal = o.bands == "amateur" ? amateurBands(d, bands) : typedBands(d, o.bands, bands);
        if (!refusal.empty()) return failure(o.designFile + ": --bands: " + refusal);
        where.takeBands(bands);
    }
    // The pattern is asked for within the band the design is made for.
    if (o.patternMHz && !(*o.patternMHz >= lowestFrequency(d) && *o.patternMHz <= highestFrequency(d)))
        return failure(o.designFile + ": " +
                       trimmed(cat("--pattern", *o.patternMHz, " MHz is outside the band,", lowestFrequency(d), " to",
                                   highestFrequency(d), " MHz")));
    std::string tableCsv;
    std::vector<BandPoint> freeSpace;  // over ground, for the band picture
    std::vector<BandPoint>* twin = o.pngFile.empty() || o.heightScan ? nullptr : &freeSpace;
    // The band is swept unless only the pattern or the height scan is asked
    // for.
    const bool bandPictureOnly = !o.pngFile.empty() && !o.heightScan;
    if ((!o.patternMHz && !o.heightScan) || o.optimise || o.tune || bandPictureOnly) {
        if (auto fault = o.optimise ? optimise(d, o, engines, points, where, tableCsv, twin)
                         : o.tune   ? tune(d, o, engines, points, where, tableCsv, twin)
                                    : analyse(d, engines, points, where.ground(), twin, where.bands()))
            return failure(*fault);
    }
    std::string csv;
    HeightScan scan;
    if (o.patternMHz) {
        if (auto fault = pattern(d, *o.patternMHz, where.ground(), csv)) return failure(*fault);
    } else if (o.heightScan) {
        if (auto fault = scanHeight(d, *o.heightScan, where, engines, scan)) return failure(*fault);
        csv = heightScanCsv(scan);
    } else {
        // Frequencies the engine could not solve are no results: the
        // figures and the Touchstone file leave them out, the CSV keeps
        // their rows empty; standard error names them.
        if (const std::string unsolved = unsolvedNote(points); !unsolved.empty())
            std::cerr << kName << ": " << unsolved << " (left out of the S1P file, empty in the CSV)\n" << std::flush;
        csv = bandResultsCsv(d, points, where.ground(), where.bands());
    }

    // The files first, each replaced whole or not at all; standard output
    // gets its text (the CSV table unless another output is named "-")
    // only when every file is written.
    struct Output {
        std::string name;
        std::string what;  // as a failure on standard output says it
        std::string bytes;
    };
    std::vector<Output> outputs;
    outputs.push_back({o.csvFile.empty() ? "-" : o.csvFile,
                       o.patternMHz ? "the pattern's CSV" : o.heightScan ? "the height scan's CSV" : "the CSV", csv});
    if (!o.s1pFile.empty())
        outputs.push_back({o.s1pFile, "the Touchstone file", bandResultsTouchstone(d, points, where.ground(), where.bands())});
    // The deck holds every frequency the CSV table lists, analysed where the
    // table was.
    if (!o.necFile.empty())
        outputs.push_back({o.necFile, "the NEC deck", bandAnalysisDeck(d, frequenciesOf(points), where.ground())});
    if (!o.outFile.empty())
        outputs.push_back({o.outFile, "the parameter file",
                           parameterLine(d, parameterFileKind(o.outFile) != ParameterFileKind::Short) + "\r\n"});
    if (!o.tableFile.empty()) outputs.push_back({o.tableFile, "the table", tableCsv});
    if (!o.pngFile.empty()) {
        std::string png;
        if (o.heightScan ? !heightScanPng(d, where, scan, *o.heightScan, png, reason)
                         : !bandPicturePng(d, where, points, freeSpace, png, reason))
            return failure("cannot write " + o.pngFile + ": " + reason);
        outputs.push_back({o.pngFile, o.heightScan ? "the height scan's picture" : "the band picture", std::move(png)});
    }
    std::vector<std::string> written;
    const Output* standardOutput = nullptr;
    for (const Output& out : outputs) {
        if (isStandardOutput(out.name)) {
            standardOutput = &out;
            continue;
        }
        if (!writeFileAtomically(out.name, out.bytes, reason))
            return failure("cannot write " + out.name + ": " + reason + writtenBefore(written));
        written.push_back(out.name);
    }
    if (standardOutput && !writeStandardOutput(standardOutput->bytes, reason))
        return failure("cannot write " + standardOutput->what + " to standard output: " + reason);
    // The tuning's or the optimisation's table went to standard output.
    if (!standardOutputTaken(o) && !(std::cout << std::flush))
        return failure("cannot write the table to standard output" + writtenBefore(written));
    return 0;
}

}  // namespace
}  // namespace torva

int main(int argc, char** argv) {
    const torva::AnalyseOptions options = torva::parseAnalyseOptions(argc, argv);
    if (auto status = torva::answerAnalyseOptions(options)) return *status;
    // SIGTERM, SIGHUP and SIGINT stop and collect the engines and remove
    // their folder before the program ends by that signal.
    torva::endOnSignals();
    return torva::run(options);
}

// torva-analyse: a design file in, the band's numbers out, for scripts and
// studies. The parameter file is recalled and the array calculated as the
// program's own keys do it, then analysed in the NEC-2 engine over its band
// with the same refined sweep; the results are the text of the band
// picture's saved files.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "analyse/options.h"
#include "engine/figures/band.h"
#include "engine/nec/context.h"
#include "engine/nec/deck.h"
#include "engine/figures/figures.h"
#include "engine/searches/optimise.h"
#include "engine/searches/optimise_search.h"
#include "engine/processes/pool.h"
#include "engine/processes/process.h"
#include "engine/processes/refine.h"
#include "engine/figures/results_text.h"
#include "engine/searches/tune.h"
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
    TerminalProgress() : shown_(isatty(STDERR_FILENO) == 1) {}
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

private:
    bool shown_;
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
                                   const Ground& ground = Ground()) {
    TerminalProgress progress;
    double share = 0;
    std::vector<BandAnalysis> sweeps = refinedSweeps({d}, engines, kBandPictureColumns, [&](const RefineProgress& p) {
        share = progressShare(p, share);
        progress.show(cat("Analysing in nec2c: frequencies done", float(p.done), " of", float(p.total), " (",
                          pat("###", 100.0 * share), " %)"));
        return true;
    }, {ground});
    BandAnalysis& band = sweeps.front();
    if (band.end == AnalysisEnd::Failed) return band.problem;
    if (band.end == AnalysisEnd::Stopped) return std::string("the analysis was stopped");
    points = std::move(band.points);
    return std::nullopt;
}

// The candidates of a feeder tuning as a table for standard error, the
// chosen one marked.
std::string candidatesTable(const FeederTuning& tuning) {
    std::string table = cat("Feeder tuning in nec2c:", float(tuning.candidates.size()), " feeders,",
                            float(tuning.engineRuns), " frequencies analysed\n");
    table += "  Feeder ohms  Zin ohms  Balun  Worst SWR  Lowest gain dBi  Lowest F/B dB\n";
    for (size_t i = 0; i < tuning.candidates.size(); ++i) {
        const FeederCandidate& c = tuning.candidates[i];
        const double worst = c.balun.worstSwr;
        table += cat("        ", pat("#####", c.ZCHAR), "     ", pat("#####", c.Zin), "    ", balunName(c.balun.balun),
                     "     ", std::isfinite(worst) ? cat(pat("###.##", worst)) : std::string("  none"),
                     "           ", pat("###.##", c.lowestGain), "          ", pat("###.#", c.lowestFrontToBack),
                     i == tuning.chosen ? "  <- chosen" : "", "\n");
    }
    return table;
}

// The feeder tuned in the engine, the array given the chosen feeder and
// analysed with it as the band picture analyses it after K, so that the
// files are those a design file holding that feeder gives; or the one line
// why not. (The tuning measures its feeders on a sweep they share, solving
// each feeder's lines outside the engine; the files hold the engine's own
// figures for the array with its feeder.)
std::optional<std::string> tune(Design& d, unsigned engines, std::vector<BandPoint>& points, const Ground& ground) {
    FeederTuning tuning;
    {
        TerminalProgress progress;
        tuning = tuneFeeder(d, engines, kBandPictureColumns, [&](const TuneProgress& t) {
            progress.show(cat("Tuning the feeder in nec2c: step", float(t.step + 1), " of up to", float(t.steps),
                              ", feeders finished", float(t.candidatesDone), " of", float(t.candidatesKnown),
                              ", trying", pat("####", t.lowestFeeder), " to", pat("####", t.highestFeeder), " ohms"));
            return true;
        }, ground);
    }
    if (tuning.end == AnalysisEnd::Failed) return tuning.problem;
    if (tuning.end == AnalysisEnd::Stopped || tuning.candidates.empty())
        return std::string("the feeder tuning was stopped");
    std::cerr << candidatesTable(tuning) << std::flush;
    d = withFeeder(d, tuning.candidates[tuning.chosen].ZCHAR);
    return analyse(d, engines, points, ground);
}

// A boom length as the design's display gives it: metres, or feet.
std::string boomText(const Design& display, float boom_in) {
    return metricDisplay(display) ? cat(pat("#####.##", inchesToMetres(boom_in)))
                                  : cat(pat("######.#", inchesToFeet(boom_in)));
}

// The text with blanks before it to fill `width` columns.
std::string rightAligned(const std::string& text, size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// One design of the optimisation's table: its label, shape, feeder and
// figures over the band.
std::string optimisedRow(const std::string& label, const OptimiseCandidate& c, const Design& display, bool chosen) {
    const Design& d = c.design;
    const double worst = c.balun.worstSwr;
    return cat(rightAligned(label, 8), " ", pat("##.###", d.TAU), " ", pat("##.###", d.SIGMA), "      ",
               pat("####", d.N), " ", boomText(display, d.BL), "        ", pat("#####", d.ZCHAR), "    ",
               balunName(c.balun.balun), "    ", std::isfinite(worst) ? cat(pat("####.##", worst)) : std::string("   none"),
               "          ", pat("####.##", c.lowestGain), "        ", pat("####.##", c.meanGain), "         ",
               pat("#####.#", c.lowestFrontToBack), chosen ? "  <- chosen" : "", "\n");
}

// The optimisation's designs as a table for standard error: the best few,
// the chosen first and marked, then the design as recalled.
std::string optimisedTable(const Optimisation& o, const OptimiseCandidate& now) {
    const Design& display = now.design;
    std::string table = cat("Optimised in nec2c:", float(o.tried), " designs tried,", float(o.engineSolutions),
                            " engine solutions\n");
    table += cat("  Design    TAU  SIGMA  Elements  ", metricDisplay(display) ? " Boom m" : "Boom ft",
                 "  Feeder ohms  Balun  Worst SWR  Lowest gain dBi  Mean gain dBi  Lowest F/B dB\n");
    for (size_t i = 0; i < o.best.size(); ++i)
        table += optimisedRow(cat(float(i + 1)), o.best[i], display, i == 0);
    table += optimisedRow("now", now, display, false);
    if (!o.best.front().within) table += "No design is within the limits: the nearest is chosen.\n";
    return table;
}

// The array optimised in the engine within the limits asked for (the band
// picture's defaults otherwise), the designs compared listed on standard
// error and the chosen one made the design and analysed as the band
// picture analyses it; or the one line why not.
std::optional<std::string> optimise(Design& d, const AnalyseOptions& opts, unsigned engines,
                                    std::vector<BandPoint>& points) {
    OptimiseLimits limits;
    limits.longestBoom = opts.boom_in.value_or(d.BL);
    limits.mostElements = opts.mostElements.value_or(kDefaultMostElements);
    limits.worstSwr = opts.worstSwr.value_or(kDefaultWorstSwr);
    limits.lowestFrontToBack = opts.lowestFrontToBack.value_or(kDefaultLowestFrontToBack);
    if (const std::string refusal = boomRefusal(d, limits.longestBoom); !refusal.empty()) return refusal;

    Optimisation found;
    {
        TerminalProgress progress;
        found = optimiseArray(d, limits, engines, kBandPictureColumns, [&](const OptimiseProgress& p) {
            std::string line = cat("Optimising in nec2c: step", float(p.step), " of", float(p.steps), ",",
                                   float(p.tried), " designs tried (", pat("###", double(p.share1000) / 10.0), " %)");
            if (const OptimiseCandidate* b = p.best) {
                const double worst = b->balun.worstSwr;
                line += cat("; best TAU", pat("##.###", b->design.TAU), ", SIGMA", pat("##.###", b->design.SIGMA), ",",
                            b->design.N, " elements, boom ", trimmed(boomText(d, b->design.BL)),
                            metricDisplay(d) ? " m" : " ft", ", feeder", b->design.ZCHAR, " ohms, worst SWR ",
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
    // the band picture's refined sweep, for the table.
    std::vector<BandPoint> recalled;
    if (auto fault = analyse(d, engines, recalled)) return fault;
    const EntryWay way = d.TAUSIGMA == "N" ? EntryWay::ElementCount : EntryWay::TauSigma;
    std::cerr << optimisedTable(found, measureCandidate(d, way, std::move(recalled), limits)) << std::flush;
    d = found.best.front().design;
    return analyse(d, engines, points);
}

// All of `bytes` to standard output; false with the system's reason.
bool writeStandardOutput(const std::string& bytes, std::string& reason) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            reason = n < 0 ? std::strerror(errno) : "nothing written";
            return false;
        }
        done += size_t(n);
    }
    return true;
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

// The frequencies of the points, as the band analysis found them.
std::vector<double> frequenciesOf(const std::vector<BandPoint>& points) {
    std::vector<double> frequencies;
    for (const BandPoint& p : points) frequencies.push_back(p.F);
    return frequencies;
}

int run(const AnalyseOptions& o) {
    Design d;
    std::string reason;
    // Every file asked for could be written, before any work: a folder
    // missing or closed, a file the user may not write, a directory or a
    // device that takes no file in the way.
    for (const std::string* file : {&o.csvFile, &o.s1pFile, &o.necFile, &o.outFile})
        if (const std::string refusal = file->empty() ? "" : outputRefusal(*file); !refusal.empty())
            return failure("cannot write " + *file + ": " + refusal);
    if (!recallDesignFile(d, o.designFile, reason)) return failure("cannot read " + o.designFile + ": " + reason);
    if (auto fault = calculate(d, o)) return failure(*fault);

    const unsigned engines = o.jobs > 0 ? o.jobs : engineSlots();
    std::vector<BandPoint> points;
    // Where the band is analysed: a ground the array cannot stand over (a
    // height that puts an element on the ground) is refused before any
    // engine starts.
    AnalysisContext where;
    if (const std::string refusal = where.takeGround(d, o.ground); !refusal.empty())
        return failure(o.designFile + ": " + refusal);
    if (auto fault = o.optimise ? optimise(d, o, engines, points)
                     : o.tune   ? tune(d, engines, points, where.ground())
                                : analyse(d, engines, points, where.ground()))
        return failure(*fault);
    // Frequencies the engine could not solve are no results: the figures
    // and the Touchstone file leave them out, the CSV keeps their rows
    // empty; standard error names them.
    if (const std::string unsolved = unsolvedNote(points); !unsolved.empty())
        std::cerr << kName << ": " << unsolved << " (left out of the S1P file, empty in the CSV)\n" << std::flush;

    // The files first, each replaced whole or not at all; standard output
    // gets the table only when every file is written.
    const std::string csv = bandResultsCsv(d, points, where.ground());
    if (!o.csvFile.empty() && !writeFileAtomically(o.csvFile, csv, reason))
        return failure("cannot write " + o.csvFile + ": " + reason);
    if (!o.s1pFile.empty() && !writeFileAtomically(o.s1pFile, bandResultsTouchstone(d, points, where.ground()), reason))
        return failure("cannot write " + o.s1pFile + ": " + reason + writtenBefore({o.csvFile}));
    // The deck holds every frequency the CSV table lists, analysed where the
    // table was.
    if (!o.necFile.empty() && !writeFileAtomically(o.necFile, bandAnalysisDeck(d, frequenciesOf(points), where.ground()),
                                                   reason))
        return failure("cannot write " + o.necFile + ": " + reason + writtenBefore({o.csvFile, o.s1pFile}));
    if (!o.outFile.empty() &&
        !writeFileAtomically(o.outFile, parameterLine(d, parameterFileKind(o.outFile) == ParameterFileKind::Full) + "\r\n",
                             reason))
        return failure("cannot write " + o.outFile + ": " + reason + writtenBefore({o.csvFile, o.s1pFile, o.necFile}));
    if (o.csvFile.empty() && !writeStandardOutput(csv, reason))
        return failure("cannot write the CSV to standard output: " + reason);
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

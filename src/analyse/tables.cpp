/*
 * Lays out the results of the feeder tuning and of the optimisation as strings, in fixed columns
 * for reading or as CSV rows ending in CR LF. Candidates are written in the order they arrive,
 * with no sorting here. The tuning says by index which one is chosen, while the optimisation's
 * chosen design is the first of best. Both CSV tables take their shared columns from figureCells,
 * so a change there has to be matched in both heading lines.
 */
#include "analyse/tables.h"

#include <cmath>

#include "engine/figures/results_text.h"
#include "format/numfmt.h"
#include "format/text.h"
#include "model/units.h"

namespace torva {

namespace {

// The text with blanks before it to fill `width` columns.
std::string rightAligned(const std::string& text, size_t width) {
    // A text already as wide as the column is returned whole, never cut. The test also keeps the
    // unsigned subtraction from wrapping round.
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// One design of the optimisation's table: its label, shape, feeder and
// figures over the band.
std::string optimisedRow(const std::string& label, const OptimiseCandidate& c, LengthUnit unit, bool chosen) {
    const Design& d = c.design;
    const double worst = c.balun.worstSwr;
    // The blanks between the values place them under the heading in optimisationTable, so the two
    // change together. "   none" has the seven characters of "####.##", which keeps the later
    // columns in place when the worst SWR is not finite.
    return cat(rightAligned(label, 8), " ", pat("##.###", d.TAU), " ", pat("##.###", d.SIGMA), "      ",
               pat("####", d.N), " ", boomText(unit, d.BL), "        ", pat("#####", d.ZCHAR), "    ",
               balunName(c.balun.balun), "    ", std::isfinite(worst) ? cat(pat("####.##", worst)) : std::string("   none"),
               "          ", pat("####.##", c.lowestGain), "        ", pat("####.##", c.meanGain), "         ",
               pat("#####.#", c.lowestFrontToBack), chosen ? "  <- chosen" : "", "\n");
}

// A CSV cell of a value given as it was found (an impedance, TAU):
// its shortest text.
std::string shortest(float value) { return std::isfinite(value) ? formatShortest(value) : std::string(); }

// A candidate's figures as CSV cells: feeder and Zin, balun ratio, worst
// SWR, lowest and mean gain, lowest front-to-back.
std::string figureCells(const FeederCandidate& c) {
    // The cells follow the headings from "Feeder ohms" to "Lowest F/B dB" in both CSV tables.
    return shortest(c.ZCHAR) + ',' + shortest(c.Zin) + ',' + balunRatio(c.balun.balun) + ',' +
           fixedCell(c.balun.worstSwr, 4) + ',' + fixedCell(c.lowestGain, 2) + ',' + fixedCell(c.meanGain, 2) + ',' +
           fixedCell(c.lowestFrontToBack, 2);
}

// One design of the optimisation's CSV.
std::string optimisedCsvRow(size_t rank, const OptimiseCandidate& c, bool chosen) {
    const Design& d = c.design;
    // The boom is in metres here whatever unit the text table uses, to agree with the fixed
    // heading "Boom m". The division is done in double before rounding to three decimals.
    return std::to_string(rank) + ',' + shortest(d.TAU) + ',' + shortest(d.SIGMA) + ',' + shortest(d.N) + ',' +
           fixedCell(double(d.BL) / double(kInchesPerMetre), 3) + ',' + figureCells(c) + ',' +
           (c.within ? "1" : "0") + ',' + (chosen ? "1" : "0") + "\r\n";
}

}  // namespace

LengthUnit boomUnit(const Design& display, const std::optional<LengthUnit>& given) {
    // A unit given with --boom wins over the design's own display unit.
    return given.value_or(metricDisplay(display) ? LengthUnit::Metres : LengthUnit::Feet);
}

std::string boomText(LengthUnit unit, float boom_in) {
    // Both formats are eight characters wide, so the column keeps its width in either case: two
    // decimals for metres, one for feet or inches.
    return unit == LengthUnit::Metres ? cat(pat("#####.##", inchesToMetres(boom_in)))
                                      : cat(pat("######.#", inchesToLength(boom_in, unit)));
}

std::string tuningTable(const FeederTuning& tuning) {
    // The text stops right at the colon and the comma because a number in the default format
    // brings its own leading blank.
    std::string table = cat("Feeder tuning in nec2c:", float(tuning.candidates.size()), " feeders,",
                            float(tuning.engineRuns), " frequencies analysed\n");
    table += "  Feeder ohms  Zin ohms  Balun  Worst SWR  Lowest gain dBi  Lowest F/B dB\n";
    for (size_t i = 0; i < tuning.candidates.size(); ++i) {
        const FeederCandidate& c = tuning.candidates[i];
        const double worst = c.balun.worstSwr;
        // "  none" fills the same six characters as "###.##", so a feeder without a finite worst
        // SWR does not shift the columns after it.
        table += cat("        ", pat("#####", c.ZCHAR), "     ", pat("#####", c.Zin), "    ", balunName(c.balun.balun),
                     "     ", std::isfinite(worst) ? cat(pat("###.##", worst)) : std::string("  none"),
                     "           ", pat("###.##", c.lowestGain), "          ", pat("###.#", c.lowestFrontToBack),
                     i == tuning.chosen ? "  <- chosen" : "", "\n");
    }
    return table;
}

std::string tuningTableCsv(const FeederTuning& tuning) {
    std::string table =
        "Feeder ohms,Zin ohms,Balun ratio,Worst SWR,Lowest gain dBi,Mean gain dBi,Lowest F/B dB,Chosen\r\n";
    for (size_t i = 0; i < tuning.candidates.size(); ++i)
        table += figureCells(tuning.candidates[i]) + ',' + (i == tuning.chosen ? "1" : "0") + "\r\n";
    return table;
}

std::string optimisationTable(const Optimisation& o, const OptimiseCandidate& now, LengthUnit unit) {
    std::string table = cat("Optimised in nec2c:", float(o.tried), " designs tried,", float(o.engineSolutions),
                            " engine solutions\n");
    // The blank in " Boom m" makes up for the one-letter unit, so the heading is as wide as "Boom
    // " followed by a two-letter unit name.
    table += cat("  Design    TAU  SIGMA  Elements  ", unit == LengthUnit::Metres ? " Boom m" : cat("Boom ", lengthUnitName(unit)),
                 "  Feeder ohms  Balun  Worst SWR  Lowest gain dBi  Mean gain dBi  Lowest F/B dB\n");
    for (size_t i = 0; i < o.best.size(); ++i)
        table += optimisedRow(cat(float(i + 1)), o.best[i], unit, i == 0);
    // The recalled design goes through the same row function as the others, so its figures stand
    // directly below theirs for comparison.
    table += optimisedRow("now", now, unit, false);
    // best must hold at least one design, since front() on an empty vector is undefined. The first
    // design is marked as chosen even when it misses the limits, and this line tells the reader
    // so.
    if (!o.best.front().within) table += "No design is within the limits: the nearest is chosen.\n";
    return table;
}

std::string optimisationTableCsv(const Optimisation& o, const OptimiseCandidate& now) {
    std::string table = "Rank,TAU,SIGMA,Elements,Boom m,Feeder ohms,Zin ohms,Balun ratio,Worst SWR,"
                        "Lowest gain dBi,Mean gain dBi,Lowest F/B dB,Within limits,Chosen\r\n";
    // No sentence is added when the limits are missed: the first row then shows 0 under "Within
    // limits" and 1 under "Chosen".
    for (size_t i = 0; i < o.best.size(); ++i) table += optimisedCsvRow(i + 1, o.best[i], i == 0);
    table += optimisedCsvRow(0, now, false);
    return table;
}

}  // namespace torva

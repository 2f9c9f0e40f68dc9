/*
 * Lets the user pick which frequency ranges the analysis counts and stores the pick in the
 * AnalysisContext. One key chooses the whole band, the amateur bands or typed ranges, and each of
 * these ends in one takeBands call; Escape leaves the context untouched. The result tells the
 * caller whether the stored bands differ from those on entry.
 */
#include "analysis/analysis.h"
#include "console/keys.h"
#include "format/text.h"

// Key B of the band picture: the bands that matter, kept for the rest of
// the run.

namespace torva {

bool bandsScreen(Screen& s, const Design& d, AnalysisContext& context) {
    // A copy, not a reference: takeBands below changes the context, and the return value compares
    // it with the state on entry.
    const BandsThatMatter before = context.bands();
    BandsThatMatter amateur;
    const std::string noAmateur = amateurBands(d, amateur);
    s.clear();
    s.print(cat(" The bands that matter, within", d.F1, " to", d.FH, " MHz: the figures, the feeder tuning and"));
    s.print(" the optimiser measure over them. Now:");
    printProblem(s, bandsText(before));
    s.print(" ");
    s.print("   W  the whole band");
    if (noAmateur.empty()) {
        s.print("   A  the amateur bands within it:");
        printProblem(s, "     " + bandsText(amateur));
    } else {
        // The reason is not empty in this branch, so size() - 1 cannot wrap. Its last character is
        // dropped so that it fits inside the brackets.
        s.print("   A  the amateur bands within it (" + noAmateur.substr(0, noAmateur.size() - 1) + ")");
    }
    s.print("   T  ranges you type");
    s.print("   Esc  keeps them as they are");
    s.print(" ");
    for (;;) {
        const char choice = s.waitForOneOf("WwAaTt\x1b");
        if (choice == kEscape) return false;
        if (choice == 'W' || choice == 'w') {
            context.takeBands(BandsThatMatter());
            break;
        }
        if (choice == 'A' || choice == 'a') {
            // No amateur band lies within the design's band: said, and the
            // choice is asked again.
            if (!noAmateur.empty()) {
                s.print(engineRow(noAmateur));
                continue;
            }
            context.takeBands(amateur);
            break;
        }
        BandsThatMatter typed;
        const std::optional<std::string> text =
            s.askLine(" Ranges in MHz, as 14-14.35,21-21.45: ",
                      [&](const std::string& answer) { return engineRow(typedBands(d, answer, typed)); });
        if (!text) return false;
        context.takeBands(typed);
        break;
    }
    // Choosing the bands already in force gives false, just as Escape does.
    return !(context.bands() == before);
}

}  // namespace torva

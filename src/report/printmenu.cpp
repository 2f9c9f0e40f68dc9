/*
 * Shows the menu, waits for one accepted key and runs the matching report or view once before
 * returning to the caller. The guards come before the work they protect: an entered design before
 * the menu, a fit element count before a report. M matches no branch and so simply returns.
 */
#include "analysis/screens.h"
#include "design/guard.h"
#include "report/screens.h"

namespace torva {

void printViewMenu(Screen& screen, Design& design, AnalysisContext& context) {
    screen.clear();
    if (refuseUntilEntered(screen, design, RefusalEnd{2, " PRESS ENTER TO CONTINUE:"})) return;
    static const char* const kMenu[] = {
        "  ",
        "                    Print Design on LPT1            = P",
        " ",
        "                    Print Design on Default Printer = D",
        " ",
        "                    View Design on Screen           = V",
        " ",
        "                    View Layout on Screen           = L",
        " ",
        "                    Return to Main Menu             = M",
        " ",
        " ",
    };
    for (const char* line : kMenu) screen.print(line);

    const char key = screen.waitForOneOf("PpDdVvLlAaMm");
    if (key == 'P' || key == 'p' || key == 'D' || key == 'd') {
        // The printer reports start below the menu, which stays.
        if (refuseUnfitElementCount(screen, design)) return;
        designReport(screen, design,
                     key == 'P' || key == 'p' ? ReportDestination::Lpt1 : ReportDestination::DefaultPrinter);
    } else if (key == 'V' || key == 'v') {
        // Cleared before the check, so that a refusal or the report starts without the menu above
        // it.
        screen.clear();
        if (refuseUnfitElementCount(screen, design)) return;
        designReport(screen, design, ReportDestination::Screen);
    } else if (key == 'L' || key == 'l') {
        // layoutViewer makes its own checks, for a calculated design as well as the element count,
        // so none stand here.
        layoutViewer(screen, design);
    } else if (key == 'A' || key == 'a') {
        // Not on the menu: the analysis of the array in a NEC-2 engine.
        analysisScreen(screen, design, context);
    }
}

}  // namespace torva

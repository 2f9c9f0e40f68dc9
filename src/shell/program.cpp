/*
 * Drives a session from the first screen to the last. Start-up resets the caller's design record,
 * asks the opening questions and recalls a named file; after that a loop draws the menu, waits for
 * a key and passes the same record to the chosen screen, so what one screen changes the next one
 * sees. The analysis context goes only to the print and view menu. The loop ends by the quit
 * screen, or by an exception passing through.
 */
#include "shell/program.h"

#include "calc/screens.h"
#include "design/screens.h"
#include "files/screens.h"
#include "report/screens.h"
#include "shell/sketch.h"
#include "version.h"

namespace torva {

namespace {

// The first instruction page spells out the same release month in its own text, so change both
// together.
constexpr const char* kReleaseDate = "December 2026";

void openingScreen(Screen& s, Design& d) {
    for (int i = 0; i < 6; ++i) s.print("  ");
    s.print(std::string("                         Log Periodic Antenna Design ") + kVersion);
    s.print(std::string(34, ' ') + kReleaseDate + "  ");
    s.print("  ");
    s.print("  ");
    for (int i = 0; i < 3; ++i) s.print("");
    s.print("   ");
    s.print("");
    s.print("   ");
    s.print("                              INSTRUCTIONS? (Y/N)?");
    s.print("   ");
    // Kept in the record, not in a local, because instructionPages reads it to decide how to end.
    d.STARTKEY = std::string(1, s.waitForOneOf("YyNn"));
    if (isYes(d.STARTKEY)) instructionPages(s, d);
    else metricQuestion(s, d);
}

void drawMenu(Screen& s) {
    s.clear();
    s.print(std::string("                             TORVA ") + kVersion + "   MAIN MENU");
    static const char* const rows[] = {
        "",
        "                    Enter Design Parameters            =   D",
        "",
        "                    Edit / Review Parameters           =   E",
        "",
        "                    Calculate Design                   =   C",
        "",
        "                    Save / Export Design               =   S",
        "",
        "                    Recall Design (.LPA & .LPD files)  =   R",
        "",
        "                    Print / View Design                =   P",
        "",
        "                    Help                               =   H",
        "",
        "                    Quit Program                       =   Q",
        "",
        "             L(1) ",
        "                 D(1)                                     TAU=L(2)/L(1) ",
        "             L(2) ",
        "                 D(2) ",
        "             L(3)                                         SIGMA=D(1)/(2*L(1))",
        "                 D(3) ",
        "             L(4) ",
    };
    for (const char* row : rows) s.print(row);
    // The labels only fit the sketch while the row count stays as it is: L(1) is on text row 19,
    // which at 16 pixels a row covers y 288 to 303, and the first element is drawn at y 300.
    for (const auto& l : kMenuSketch) s.line(l[0], l[1], l[2], l[3]);
}

// Returns true when the user chose to end the program.
bool quitScreen(Screen& s) {
    s.clear();
    s.print(" ");
    s.print("");
    s.print("If you have suggestions or corrections for this software - ");
    s.print(" please write to the TORVA developers at");
    s.print(" torva-feedback@example.org");
    s.print(" ");
    s.print(" ");
    s.print(" PRESS  'E' TO EXIT or 'C' TO CONTINUE FROM MAIN MENU:");
    s.print(" ");
    const char k = s.waitForOneOf("EeCc");
    if (k == 'E' || k == 'e') {
        // Leaves a blank screen as the session's final picture.
        s.clear();
        return true;
    }
    return false;
}

}  // namespace


void metricQuestion(Screen& s, Design& d) {
    s.clear();
    s.locate(2, 1);
    s.print("Do you wish to use metric dimensions? (Y/N)");
    for (;;) {
        // Rejected keys pass through METRIC too; only y, Y, n or N ends the loop, and y is stored
        // as Y while n stays as typed.
        d.METRIC = s.waitKey();
        if (d.METRIC == "y") d.METRIC = "Y";
        if (d.METRIC == "Y" || d.METRIC == "n" || d.METRIC == "N") return;
    }
}

void runProgram(Screen& s, Design& d, AnalysisContext& analysis, const std::string& designFile) {
    // The reset must precede the opening screen, which stores STARTKEY and METRIC in this record.
    d = Design{};
    analysis = AnalysisContext{};
    s.open();
    s.setColours(15, 9);
    s.clear();
    d.TITLE = " Untitled Design ";
    openingScreen(s, d);
    if (!designFile.empty()) recallAtStartUp(s, d, designFile);
    for (;;) {
        drawMenu(s);
        switch (s.waitForOneOf("DdEeRrSsCcPpHhQq")) {
        case 'D': case 'd': enterParameters(s, d); break;
        case 'E': case 'e': reviewParameters(s, d); break;
        case 'R': case 'r': recallMenu(s, d); break;
        case 'S': case 's': saveMenu(s, d); break;
        case 'C': case 'c': calculateDesign(s, d); break;
        case 'P': case 'p': printViewMenu(s, d, analysis); break;
        case 'H': case 'h': instructionPages(s, d); break;
        default:
            // Only Q and q get here; C on the quit screen goes round to a redrawn menu.
            if (quitScreen(s)) return;
        }
    }
}

}  // namespace torva

#pragma once
#include "console/screen.h"
#include "model/design.h"

namespace torva {

class AnalysisContext;

// Main menu P: the print / view menu (report and layout viewer, and the
// band analysis, which analyses the array where `context` places it).
void printViewMenu(Screen& screen, Design& design, AnalysisContext& context);

// Where the design report goes.
enum class ReportDestination {
    Lpt1,            // the first parallel port: the file "LPT1" in the working directory here
    DefaultPrinter,  // the system's default printer
    Screen,          // the text screen, below whatever it shows
};

// The design report: brings the spacings, positions and lengths up to date
// from D(1), L(1) and TAU, writes the report to the destination and marks the
// design calculated.
void designReport(Screen& screen, Design& design, ReportDestination destination);

// The plan view of the calculated array, magnified on request.
void layoutViewer(Screen& screen, Design& design);

}  // namespace torva

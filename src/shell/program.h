#pragma once
#include <string>

#include "console/screen.h"
#include "engine/nec/context.h"
#include "model/design.h"

namespace torva {

// Runs the program from start-up to the quit screen's E: opening screen,
// instructions question, metric question, main menu loop. The design record
// and the analysis context (where the array is analysed, kept for the run
// across designs) start afresh and are passed to the screens. A design file
// named on the command line is recalled before the main menu's first visit.
// A close confirmed with Y ends it early by throwing ClosedByUser.
void runProgram(Screen& screen, Design& design, AnalysisContext& analysis, const std::string& designFile = {});

// The instruction pages; they end in the metric question or the main menu
// depending on how the opening question was answered.
void instructionPages(Screen& screen, Design& design);
void metricQuestion(Screen& screen, Design& design);

}  // namespace torva

#pragma once
#include "console/screen.h"
#include "model/design.h"

namespace torva {

// Runs the program from start-up to the quit screen's E: opening screen,
// instructions question, metric question, main menu loop.
void runProgram(Screen& screen, Design& design);

// The instruction pages; they end in the metric question or the main menu
// depending on how the opening question was answered.
void instructionPages(Screen& screen, Design& design);
void metricQuestion(Screen& screen, Design& design);

}  // namespace torva

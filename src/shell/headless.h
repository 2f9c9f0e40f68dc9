#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "console/framebuffer.h"
#include "engine/nec/context.h"
#include "model/design.h"

namespace torva {

// One run of the program on a virtual screen, fed by a key script; the
// headless runner and the scenario tests both go through here.
struct HeadlessRun {
    std::vector<std::string> rows;  // the 30 text rows at the end, trailing blanks removed
    bool quit = false;              // the program ended (quit screen, or close answered Y); else keys exhausted
    Framebuffer picture;            // the final picture
    Design design;                  // the design record at the end
    AnalysisContext analysis;       // where the array was analysed at the end
    int beeps = 0;
};

// A design file, when named, is recalled after the start-up questions.
HeadlessRun runHeadless(std::string_view script, const std::string& designFile = {});

}  // namespace torva

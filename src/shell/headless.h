#pragma once
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/framebuffer.h"
#include "model/design.h"

namespace torva {

// One run of the program on a virtual screen, fed by a key script; the
// headless runner and the scenario tests both go through here.
struct HeadlessRun {
    std::vector<std::string> rows;  // the 30 text rows at the end, trailing blanks removed
    bool quit = false;              // ended from the quit screen (else: keys exhausted)
    Framebuffer picture;            // the final picture
    Design design;                  // the design record at the end
    int beeps = 0;
};

HeadlessRun runHeadless(std::string_view script);

// Writes the picture as a binary PPM (P6, 640x480) in the palette's colours.
void writePpm(const Framebuffer& picture, std::ostream& out);

}  // namespace torva

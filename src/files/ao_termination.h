#pragma once
// Dialogue steps shared by the wire-model exports (AO, NEC4WIN95 and NW):
// the optional rear termination and the closing of the model file.
#include "console/channel.h"
#include "console/screen.h"
#include "model/design.h"

namespace torva {

// The rear termination of a wire model: a short wire SHORTD inches behind
// the rear element, fed from the rear end of the feeder.
struct RearTermination {
    bool wanted = false;
    float SHORTD = 0;  // inches behind the rear element
};

// Recommends a termination for a long, dense array, asks whether to add
// one (only an answer of exactly N or n means no) and, if so, asks for its
// distance until one from 1 inch to a quarter of the rear element's length
// is typed. A rear element too short to leave any such distance gets no
// termination, with one line saying so, instead of a question that no
// answer could end.
RearTermination askRearTermination(Screen& screen, const Design& design);

// Writes the model file and ends the dialogue: a blank line, or the line
// naming the file and the reason when it could not be written, then the
// continue prompt.
void closeModelFile(Screen& screen, FileChannel& file);

}  // namespace torva

// Arbitrary keys into the line editor, answer after answer: never crashes,
// the answer always fits on the screen, and the cursor stays on the grid.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/backend_script.h"
#include "console/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string script(reinterpret_cast<const char*>(data), size);
    torva::ScriptBackend backend(script);
    torva::Screen screen(backend);
    screen.setColours(15, 9);
    screen.clear();
    try {
        for (int answer = 0; answer < 1000; ++answer) {
            screen.input(answer % 2 ? "Enter rear-element diameter (inches):" : "", answer % 3 == 0);
            if (screen.inputBuffer().size() >= 30 * 80) std::abort();
            if (screen.cursorRow() < 1 || screen.cursorRow() > 30 || screen.cursorColumn() < 1 ||
                screen.cursorColumn() > 80)
                std::abort();
            (void)screen.readNumber();
            (void)screen.readText();
        }
    } catch (const torva::KeysExhausted&) {
    }
    return 0;
}

#include "shell/headless.h"

#include "console/backend_script.h"
#include "console/screen.h"
#include "shell/program.h"

namespace torva {

HeadlessRun runHeadless(std::string_view script) {
    ScriptBackend backend(script);
    Screen screen(backend);
    HeadlessRun run;
    try {
        runProgram(screen, run.design);
        run.quit = true;
    } catch (const KeysExhausted&) {
        run.quit = false;
    }
    for (int r = 1; r <= kRows; ++r) run.rows.push_back(screen.rowText(r));
    run.picture = screen.picture();
    run.beeps = backend.beeps();
    return run;
}

void writePpm(const Framebuffer& picture, std::ostream& out) {
    out << "P6\n" << kScreenWidth << ' ' << kScreenHeight << "\n255\n";
    for (std::uint8_t index : picture.pixels) {
        const Rgb& c = kPalette[index & 15];
        out.put(char(c.r)).put(char(c.g)).put(char(c.b));
    }
}

}  // namespace torva

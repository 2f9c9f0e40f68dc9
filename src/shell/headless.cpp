/*
 * Plays a key script through the complete program on a virtual screen and hands back what the
 * session left behind.
 */
#include "shell/headless.h"

#include "console/backend_script.h"
#include "console/screen.h"
#include "shell/program.h"

namespace torva {

HeadlessRun runHeadless(std::string_view script, const std::string& designFile) {
    ScriptBackend backend(script);
    Screen screen(backend);
    HeadlessRun run;
    try {
        runProgram(screen, run.design, run.analysis, designFile);
        run.quit = true;
    } catch (const ClosedByUser&) {
        run.quit = true;
    } catch (const KeysExhausted&) {
        // A script that runs dry is an ordinary ending: the last screen is still collected below.
        run.quit = false;
    }
    for (int r = 1; r <= kRows; ++r) run.rows.push_back(screen.rowText(r));
    run.picture = screen.picture();
    run.beeps = backend.beeps();
    return run;
}

}  // namespace torva

#pragma once
// Helpers for scenario tests: run the program on a key script in a fresh
// working directory and look at the screen rows and the files it wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "console/backend_script.h"
#include "console/screen.h"
#include "engine/nec/context.h"
#include "shell/headless.h"
#include "support/temp_dir.h"

namespace torva::testing {

// Runs the program from start-up on the script; by default the opening
// question is answered N and the metric question with `metric`.
inline HeadlessRun run(const std::string& script) { return runHeadless(script); }

// The script prefix that reaches the main menu: no instructions, then the
// metric answer ("n" for inches, "y" for metric).
inline std::string toMenu(char metric = 'n') { return std::string("n") + metric; }

// The rows first..last (1-based, inclusive) of a run's final screen.
inline std::vector<std::string> rows(const HeadlessRun& r, int first, int last) {
    return std::vector<std::string>(r.rows.begin() + (first - 1), r.rows.begin() + last);
}

// Runs one screen function on a fresh light-blue screen with the given
// design, fed by the key script; for screens whose way in needs a design
// that the test sets up directly. Returns the final rows; `design` is
// updated in place.
struct ScreenRun {
    std::vector<std::string> rows;
    bool exhausted = false;  // the screen wanted a key the script did not have
    Framebuffer picture;
};
template <class ScreenFn>
ScreenRun runScreen(ScreenFn fn, Design& design, const std::string& script) {
    ScriptBackend backend(script);
    Screen screen(backend);
    screen.setColours(15, 9);
    screen.clear();
    ScreenRun out;
    try {
        // A screen that analyses gets a context of its own, as at start-up:
        // free space.
        if constexpr (std::is_invocable_v<ScreenFn&, Screen&, Design&, AnalysisContext&>) {
            AnalysisContext analysis;
            fn(screen, design, analysis);
        } else {
            fn(screen, design);
        }
    } catch (const KeysExhausted&) {
        out.exhausted = true;
    }
    for (int r = 1; r <= kRows; ++r) out.rows.push_back(screen.rowText(r));
    out.picture = screen.picture();
    return out;
}

// The rows first..last (1-based, inclusive) of a screen run's final screen.
inline std::vector<std::string> rows(const ScreenRun& r, int first, int last) {
    return std::vector<std::string>(r.rows.begin() + (first - 1), r.rows.begin() + last);
}

// A script backend that keeps the screen's text as it was when the first
// key was waited for (a result table before K clears it, a failure screen
// before its key leaves it).
class FirstKeyScreen : public ScriptBackend {
public:
    using ScriptBackend::ScriptBackend;
    void collectKeys(KeyRing& ring, bool wait, const Framebuffer& picture) override {
        if (screen && wait && atFirstKey.empty()) atFirstKey = screen->text();
        ScriptBackend::collectKeys(ring, wait, picture);
    }
    Screen* screen = nullptr;
    std::string atFirstKey;
};

}  // namespace torva::testing

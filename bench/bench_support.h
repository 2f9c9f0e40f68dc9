#pragma once
// What the screen benchmarks share: a scratch folder for the files they
// write, the 65-element design (the largest the arrays hold) reached the way
// a user reaches it, and one screen run on a key script.
#include <stdlib.h>
#include <sys/resource.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "console/backend_script.h"
#include "console/screen.h"
#include "model/design.h"
#include "shell/headless.h"

namespace torva::bench {

// A fresh, empty working directory under $TMPDIR (or /tmp) for the life of a
// benchmark; the previous working directory is restored and the folder
// removed afterwards. Every file write ends in fsync, so the file system
// under $TMPDIR shows in the writer figures.
class ScratchDir {
public:
    ScratchDir() : old_(std::filesystem::current_path()) {
        std::error_code ec;
        const auto tmp = std::filesystem::temp_directory_path(ec);
        if (ec) return;
        std::string tmpl = (tmp / "torva-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return;
        path_ = tmpl;
        std::filesystem::current_path(path_, ec);
        if (ec) {
            std::filesystem::remove_all(path_, ec);
            path_.clear();
        }
    }
    ~ScratchDir() {
        std::error_code ec;
        if (path_.empty()) return;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    bool ok() const { return !path_.empty(); }
    // Files in the folder (a leftover temporary file counts too).
    std::ptrdiff_t fileCount() const {
        return std::distance(std::filesystem::directory_iterator(path_), std::filesystem::directory_iterator());
    }

private:
    std::filesystem::path old_;
    std::filesystem::path path_;
};

// From start-up to the main menu (no instructions, inch display), then D:
// 10 to 100 MHz, 1-inch rear element, element-count method (no TAU/SIGMA, no
// known design), 65 elements on a 2800-inch boom. TAU comes out 0.96 and
// SIGMA 0.10; back at the main menu.
inline const std::string kEnter65 = "nnd10\n100\n1\nn\nn\n65\n2800\n\n";
// The calculation screen's keys after C: past both tables, 200 ohms wanted
// (the search settles on a 321-ohm feeder), no feedline utility, Enter.
inline const std::string kCalculate65 = "\n\n200\nn\n";

// The 65-element design as parameter entry leaves it (entered, not calculated).
inline Design entered65() { return runHeadless(kEnter65).design; }
// The same design after the calculation screen.
inline Design calculated65() { return runHeadless(kEnter65 + "c" + kCalculate65).design; }

// One screen function on a fresh light-blue screen, as the main menu would
// call it, fed by a key script.
struct ScreenRun {
    bool returned = false;     // the screen function returned (it did not run out of keys)
    std::size_t keysLeft = 0;  // keys the screen did not take
    std::string lastText;      // the lowest row with text at the end
};
template <class ScreenFn>
ScreenRun runScreen(ScreenFn fn, Design& design, std::string_view script) {
    ScriptBackend backend(script);
    Screen screen(backend);
    screen.setColours(15, 9);
    screen.clear();
    ScreenRun out;
    try {
        fn(screen, design);
        out.returned = true;
    } catch (const KeysExhausted&) {
    }
    out.keysLeft = backend.keysLeft();
    for (int r = kRows; r >= 1 && out.lastText.empty(); --r) out.lastText = screen.rowText(r);
    return out;
}

// The lines of a CR LF text file, or -1 when it cannot be read.
inline long crlfLineCount(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return -1;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    long lines = 0;
    for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) ++lines;
    return lines;
}

// CPU seconds (user and system) used so far by the collected child
// processes: the engines, whose time the benchmark's own CPU column leaves
// out.
inline double childrenCpu_s() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace torva::bench

// The whole program fed arbitrary key scripts, as the headless runner feeds
// it: no crash, and every run ends, either at the quit screen or by waiting
// for a key the script does not have, within a bounded number of screen
// operations. Runs in a scratch folder; file names can hold no directory,
// printing goes to a print server that does not exist, and no NEC engine is
// found on PATH.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "console/backend_script.h"
#include "console/screen.h"
#include "model/design.h"
#include "shell/program.h"

namespace {

constexpr std::size_t kMaxKeys = 4000;
constexpr long kStepsPerKey = 20000;

class BoundedBackend : public torva::ScriptBackend {
public:
    BoundedBackend(const std::string& script, long maxSteps) : ScriptBackend(script), maxSteps_(maxSteps) {}
    void step() override {
        if (++steps_ > maxSteps_) {
            std::fprintf(stderr, "run did not end within %ld screen operations\n", maxSteps_);
            std::abort();
        }
    }

private:
    long steps_ = 0;
    long maxSteps_;
};

std::filesystem::path scratch;
long runs = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char tmpl[] = "/tmp/torva-fuzz-XXXXXX";
    scratch = mkdtemp(tmpl);
    std::filesystem::current_path(scratch);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::current_path("/tmp", ec);
        std::filesystem::remove_all(scratch, ec);
    });
    setenv("CUPS_SERVER", "/nonexistent/torva-fuzz.sock", 1);
    // The band analysis takes its "engine not found" path: running nec2c
    // for every input that reaches it would slow fuzzing to a crawl.
    setenv("PATH", "/nonexistent", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string script(reinterpret_cast<const char*>(data), std::min(size, kMaxKeys));
    for (char& c : script)
        if (c == '/') c = '_';  // keep every file the run writes inside the scratch folder
    BoundedBackend backend(script, kStepsPerKey * long(script.size() + 1));
    torva::Screen screen(backend);
    torva::Design design;
    torva::AnalysisContext analysis;
    try {
        torva::runProgram(screen, design, analysis);
    } catch (const torva::KeysExhausted&) {
    } catch (const torva::ClosedByUser&) {
    }
    if (++runs % 200 == 0) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(scratch, ec))
            std::filesystem::remove_all(entry.path(), ec);
    }
    return 0;
}

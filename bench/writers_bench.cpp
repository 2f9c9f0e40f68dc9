// Every file writer on the calculated 65-element design, each through its
// screen and dialogue as the save menu hands over to it. Each iteration
// builds the whole file and replaces the previous one atomically (temporary
// file, fsync, rename) in a scratch folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_support.h"
#include "files/screens.h"

namespace {

using namespace torva;
using namespace torva::bench;

using Writer = void (*)(Screen&, Design&);

// One writer: its screen, the save-menu key it is chosen by, its answers
// and the file they give.
struct WriterCase {
    Writer screen;
    const char* SAVEKEY;
    std::string keys;
    const char* file;
    long lines;  // the file's line count for 65 elements
};

// Line counts follow from each layout with N = 65:
//   .LPD       one line of twelve values
//   NEC deck   6 comment cards, N wires, the termination wire, GM for the
//              height, GS GE EX FR, N-1 feeder lines, the termination line,
//              GN RP FR RP EN: 17 + 2N
//   AO         3 heading lines, wire count and gap, 5 termination lines,
//              3 for the rear element, 3 per further element, gap, 2 tubes
//              per section, the feed wire, 4 source lines: 19 + 5(N-1)
//   NEC4WIN95  8 heading lines, 4 termination wires, 2 per element, 2 tubes
//              per section, the feed wire, the source: 16 + 4(N-1)
//   NW swept   3 heading lines, wire count and gap, the termination wire,
//              3 wires per element, 4 source lines, 2 line headings, N-1
//              lines: 11 + 4N
const WriterCase kLpd{saveParameterFile, "D", "LPD65\n\n", "LPD65.LPD", 1};
const WriterCase kNec{exportNec, "N",
                      "NEC65\n65 elements\nbenchmark\ny20\nny50\n13\n0.005\n60\n10\n3\n31\n\n",
                      "NEC65.NEC", 17 + 2 * 65};
const WriterCase kAo{exportAo, "A", "ANT65\n65 elements\n10\n2.5\n0.5\nY\n20\n\n", "ANT65.ANT",
                     19 + 5 * 64};
const WriterCase kNec4Win95{exportAo, "4", "N4W65\n65 elements\nsecond line\n10\n2.5\n0.5\n5\nY\n20\n\n",
                            "N4W65.N4W", 16 + 4 * 64};
const WriterCase kNw{exportNw, "W", "NW65\n65 elements\n10\nY\n30\nY\n20\n\n", "NW65.ANT", 11 + 4 * 65};

void writeFile(benchmark::State& state, const WriterCase& c) {
    ScratchDir dir;
    Design calculated = calculated65();
    calculated.SAVEKEY = c.SAVEKEY;
    calculated.FULLFORMAT = true;  // the save menu's D: the full parameter file
    if (!dir.ok() || calculated.CALCULATED != 1 || calculated.N != 65.0f) {
        state.SkipWithError("no scratch folder or no calculated 65-element design");
        return;
    }
    {
        Design d = calculated;
        const ScreenRun run = runScreen(c.screen, d, c.keys);
        if (!run.returned || run.keysLeft != 0 || run.lastText != "PRESS ENTER TO CONTINUE:" ||
            crlfLineCount(c.file) != c.lines || dir.fileCount() != 1) {
            state.SkipWithError((std::string(c.file) + " was not written whole, or the dialogue went astray").c_str());
            return;
        }
    }
    const auto bytes = std::filesystem::file_size(c.file);
    for (auto _ : state) {
        Design d = calculated;
        runScreen(c.screen, d, c.keys);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

void ParameterFileLpd65(benchmark::State& state) { writeFile(state, kLpd); }
void NecDeck65(benchmark::State& state) { writeFile(state, kNec); }
void Ao65(benchmark::State& state) { writeFile(state, kAo); }
void Nec4Win95_65(benchmark::State& state) { writeFile(state, kNec4Win95); }
void Nw65(benchmark::State& state) { writeFile(state, kNw); }
BENCHMARK(ParameterFileLpd65)->Unit(benchmark::kMicrosecond);
BENCHMARK(NecDeck65)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ao65)->Unit(benchmark::kMicrosecond);
BENCHMARK(Nec4Win95_65)->Unit(benchmark::kMicrosecond);
BENCHMARK(Nw65)->Unit(benchmark::kMicrosecond);

}  // namespace

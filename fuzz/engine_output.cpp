// Any text as the output of the NEC-2 engine: the reader never crashes and
// gives either points or nothing, never a half-read one. Each point has a
// finite impedance and finite gains and the frequency it was asked for, in
// the order asked; asked for fewer frequencies, the reader gives the same
// points up to there; and only the wire that really carries the source
// (the first row of the input table) gives points at all. The seeds are
// the engine's outputs of the program's own analysis model of small
// designs (source on wire 2, 3, 4 and 11).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/nec/output.h"

namespace {

// Every source wire the seeds use, and a few more.
constexpr int kMostWires = 12;

bool finitePoint(const torva::BandPoint& p) {
    return std::isfinite(p.R) && std::isfinite(p.X) && std::isfinite(p.gain) && std::isfinite(p.back);
}

bool samePoint(const torva::BandPoint& a, const torva::BandPoint& b) {
    return a.F == b.F && a.R == b.R && a.X == b.X && a.gain == b.gain && a.back == b.back;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view output(reinterpret_cast<const char*>(data), size);
    const std::vector<double> frequencies = {14.0, 22.0, 30.0, 38.0};

    int wiresWithPoints = 0, wiresWithPoint = 0;
    for (int wire = 1; wire <= kMostWires; ++wire) {
        const std::optional<torva::BandPoint> one = torva::readEngineOutput(output, wire, 7.0);
        if (one) {
            if (!finitePoint(*one) || one->F != 7.0) std::abort();
            ++wiresWithPoint;
        }

        const std::vector<torva::BandPoint> points = torva::readEngineOutputs(output, wire, frequencies);
        if (points.size() > frequencies.size()) std::abort();
        for (std::size_t i = 0; i < points.size(); ++i)
            if (!finitePoint(points[i]) || points[i].F != frequencies[i]) std::abort();
        if (points.empty()) continue;
        ++wiresWithPoints;

        for (std::size_t asked = 0; asked < frequencies.size(); ++asked) {
            const std::vector<double> fewer(frequencies.begin(), frequencies.begin() + std::ptrdiff_t(asked));
            const std::vector<torva::BandPoint> some = torva::readEngineOutputs(output, wire, fewer);
            if (some.size() != std::min(asked, points.size())) std::abort();
            for (std::size_t i = 0; i < some.size(); ++i)
                if (!samePoint(some[i], points[i])) std::abort();
        }
    }
    if (wiresWithPoints > 1 || wiresWithPoint > 1) std::abort();
    return 0;
}

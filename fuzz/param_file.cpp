// Arbitrary bytes as a parameter file: the reader never crashes and always
// hands back exactly the values asked for; a line the writer made from them
// reads back to the same values.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "format/paramfile.h"
#include "model/design.h"

namespace {

torva::Design asDesign(const std::vector<float>& v) {
    torva::Design d;
    d.F1 = v[0]; d.FH = v[1]; d.TAU = v[2]; d.SIGMA = v[3]; d.BL = v[4]; d.N = v[5];
    d.D[1] = v[6]; d.L[1] = v[7]; d.DIA = v[8]; d.DIAF = v[9]; d.DIAR = v[10]; d.ZCHAR = v[11];
    return d;
}

bool same(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (int count : {torva::kShortFileValues, torva::kFullFileValues}) {
        const auto values = torva::readParameterValues(text, count);
        if (int(values.size()) != count) std::abort();
    }
    // Written once, the values carry seven significant digits; from then on
    // writing and reading again must change nothing.
    const auto first = torva::readParameterValues(text, torva::kFullFileValues);
    const auto second = torva::readParameterValues(torva::parameterLine(asDesign(first), true), torva::kFullFileValues);
    const auto third = torva::readParameterValues(torva::parameterLine(asDesign(second), true), torva::kFullFileValues);
    for (int i = 0; i < torva::kFullFileValues; ++i)
        if (!same(second[i], third[i])) std::abort();
    return 0;
}

// The default format as the program runs it against the exact expansion of
// every digit: the input's first 8 bytes are a double, its first 4 a single
// (short inputs are padded with zeros). Any difference aborts.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "format/numfmt.h"
#include "format/numfmt_exact.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint8_t bytes[8] = {};
    std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    std::uint64_t doubleBits;
    std::uint32_t singleBits;
    std::memcpy(&doubleBits, bytes, sizeof doubleBits);
    std::memcpy(&singleBits, bytes, sizeof singleBits);
    const double d = std::bit_cast<double>(doubleBits);
    const float f = std::bit_cast<float>(singleBits);
    if (torva::formatDefault(d) != torva::formatDefaultExact(d)) std::abort();
    if (torva::formatDefault(f) != torva::formatDefaultExact(f)) std::abort();
    return 0;
}

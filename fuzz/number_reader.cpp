// Any typed answer through the number reader: never crashes, always ends,
// and leaves the read position inside the answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "format/readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    std::size_t pos = 0;
    // Read as a dialogue would, value after value, until the answer is used up.
    for (int i = 0; i < 64 && pos < line.size(); ++i) {
        const std::size_t before = pos;
        (void)torva::readNumberFrom(line, pos);
        if (pos > line.size()) std::abort();
        if (pos == before) break;
    }
    return 0;
}

// Any typed answer through the text reader: never crashes, never returns
// more than 4096 characters or characters that were not typed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "format/readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    std::size_t pos = 0;
    for (int i = 0; i < 64 && pos < line.size(); ++i) {
        const std::size_t before = pos;
        const std::string text = torva::readTextFrom(line, pos);
        if (text.size() > 4096 || pos > line.size()) std::abort();
        if (line.find(text) == std::string_view::npos) std::abort();
        if (pos == before) break;
    }
    return 0;
}

#include "console/numfmt.h"

#include <cstdio>

namespace torva {

// Placeholder until the real rules land.
std::string formatDefault(float value) { return formatDefault(double(value)); }
std::string formatDefault(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, value < 0 ? "%.7g" : " %.7g", value);
    return buf;
}
std::string formatPattern(std::string_view, float value) { return formatDefault(value); }
std::string formatPattern(std::string_view, double value) { return formatDefault(value); }

}  // namespace torva

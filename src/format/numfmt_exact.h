#pragma once
#include <string>

namespace torva {

// The default format worked out from the value's whole exact decimal
// expansion (up to 767 significant digits), the slow and obviously right
// way. formatDefault gives the same text; this one stays for the test that
// proves it and for the benchmark that compares the two.
std::string formatDefaultExact(float value);
std::string formatDefaultExact(double value);

}  // namespace torva

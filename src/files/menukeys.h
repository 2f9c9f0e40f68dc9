#pragma once
#include <string_view>

#include "console/screen.h"

namespace torva {

// Waits until one of the one-character keys in `keys` arrives; every other
// key, extended keys included, is taken and ignored.
inline char waitForOneOf(Screen& screen, std::string_view keys) {
    for (;;) {
        const Key k = screen.waitKey();
        if (k.size() == 1 && k[0] != '\0' && keys.find(k[0]) != std::string_view::npos) return k[0];
    }
}

}  // namespace torva

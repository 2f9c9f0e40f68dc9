/*
 * Turns a script into a list of keys once, at construction, then feeds them to the program through
 * a single read position. Ordinary key requests and the Escape check both advance that position,
 * so a key is delivered once and in script order.
 */
#include "console/backend_script.h"

#include <map>

namespace torva {

// "{F1}{X}" gives four keys: the extended F1, then '{', 'X' and '}' as text. A '{' with no closing
// brace is text too.
std::vector<Key> parseKeyScript(std::string_view script) {
    // Built on the first call only; std::less<> lets find take a string_view without making a
    // string.
    static const std::map<std::string, Key, std::less<>> named = [] {
        std::map<std::string, Key, std::less<>> m = {
            {"ENTER", Key(1, kEnter)},
            {"ESC", Key(1, kEscape)},
            {"BS", Key(1, kBackspace)},
            {"TAB", Key(1, kTab)},
            {"LBRACE", Key(1, '{')},
            {"DEL", extendedKey(keycode::kDelete)},
            {"LEFT", extendedKey(keycode::kLeft)},
            {"RIGHT", extendedKey(keycode::kRight)},
            {"UP", extendedKey(keycode::kUp)},
            {"DOWN", extendedKey(keycode::kDown)},
            {"HOME", extendedKey(keycode::kHome)},
            {"END", extendedKey(keycode::kEnd)},
            {"CLOSE", extendedKey(keycode::kClose)},
            {"F11", extendedKey(keycode::kF11)},
            {"F12", extendedKey(keycode::kF12)},
        };
        // F1 to F10 have consecutive codes; F11 and F12 do not follow them, so they are listed
        // above.
        for (int i = 1; i <= 10; ++i)
            m["F" + std::to_string(i)] = extendedKey(char(keycode::kF1 + i - 1));
        return m;
    }();
    std::vector<Key> keys;
    for (std::size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        if (c == '\r') continue;
        if (c == '\n') { keys.push_back(Key(1, kEnter)); continue; }
        if (c == '{') {
            const std::size_t close = script.find('}', i + 1);
            if (close != std::string_view::npos) {
                auto it = named.find(script.substr(i + 1, close - i - 1));
                if (it != named.end()) {
                    keys.push_back(it->second);
                    i = close;
                    continue;
                }
            }
        }
        keys.push_back(Key(1, c));  // an unknown {NAME} stays literal text
    }
    return keys;
}

ScriptBackend::ScriptBackend(std::string_view script) : keys_(parseKeyScript(script)) {}

void ScriptBackend::collectKeys(KeyRing& ring, bool wait, const Framebuffer&) {
    // One key per call keeps a long script from overflowing the ring, which drops its oldest key
    // when full.
    if (next_ < keys_.size()) {
        ring.push(keys_[next_++]);
        return;
    }
    if (wait) throw KeysExhausted{};
}

std::optional<bool> ScriptBackend::takeEscapeIfNext() {
    if (next_ < keys_.size() && keys_[next_] == Key(1, kEscape)) {
        ++next_;
        return true;
    }
    // False, not nullopt, even at the script's end: the answer is known, and the unread key stays
    // put.
    return false;
}

}  // namespace torva

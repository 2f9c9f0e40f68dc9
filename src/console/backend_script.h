#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"

namespace torva {

// Keys from a script: one key per character, a line feed is Enter, carriage
// returns are ignored, and {NAME} names a special key ({ENTER}, {ESC}, {BS},
// {DEL}, {TAB}, {LEFT}, {RIGHT}, {UP}, {DOWN}, {HOME}, {END}, {F1}..{F12},
// {CLOSE}, {LBRACE}). Keys are handed over one at a time, whenever the
// program asks for one; when it waits for a key the script does not have,
// KeysExhausted ends the run.
class ScriptBackend : public Backend {
public:
    explicit ScriptBackend(std::string_view script);
    void collectKeys(KeyRing& ring, bool wait, const Framebuffer& picture) override;
    std::optional<bool> takeEscapeIfNext() override;
    std::size_t keysLeft() const { return keys_.size() - next_; }
    int beeps() const { return beeps_; }
    void beep() override { ++beeps_; }

private:
    std::vector<Key> keys_;
    std::size_t next_ = 0;
    int beeps_ = 0;
};

std::vector<Key> parseKeyScript(std::string_view script);

}  // namespace torva

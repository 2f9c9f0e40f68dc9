#pragma once
#include <array>
#include <string>

namespace torva {

// A key as the program sees it: one character for an ordinary key (shift
// applied), two characters, the first of them '\0', for an extended key
// (arrows, function keys, the window's close button, the copy keys), empty
// for "no key".
using Key = std::string;

// Second characters of the extended keys (PC keyboard scan codes).
namespace keycode {
inline constexpr char kUp = 0x48;
inline constexpr char kDown = 0x50;
inline constexpr char kLeft = 0x4B;
inline constexpr char kRight = 0x4D;
inline constexpr char kHome = 0x47;
inline constexpr char kEnd = 0x4F;
inline constexpr char kDelete = 0x53;
inline constexpr char kF1 = 0x3B;  // F1..F10 follow on, F11 0x85, F12 0x86
inline constexpr char kF11 = char(0x85);
inline constexpr char kF12 = char(0x86);
inline constexpr char kClose = 0x6B;  // the window's close button
inline constexpr char kCopy = char(0x92);  // Ctrl+Insert (and Ctrl+Shift+C): copy the screen's text
}  // namespace keycode

inline Key extendedKey(char code) { return Key{'\0', code}; }

inline constexpr char kEnter = '\r';
inline constexpr char kBackspace = '\b';
inline constexpr char kTab = '\t';
inline constexpr char kEscape = '\x1b';

// The keyboard buffer: a ring of 16 slots holding up to 15 unread keys; a
// key that arrives while 15 are waiting pushes out the oldest.
class KeyRing {
public:
    static constexpr int kSlots = 16;
    void push(const Key& key) {
        if (count_ == kSlots - 1) pop();
        slots_[(head_ + count_) % kSlots] = key;
        ++count_;
    }
    Key pop() {
        if (count_ == 0) return {};
        Key key = std::move(slots_[head_]);
        head_ = (head_ + 1) % kSlots;
        --count_;
        return key;
    }
    bool empty() const { return count_ == 0; }
    int size() const { return count_; }
    void clear() { head_ = count_ = 0; }

private:
    std::array<Key, kSlots> slots_;
    int head_ = 0;
    int count_ = 0;
};

}  // namespace torva

#pragma once
#include <optional>
#include <string>

#include "console/framebuffer.h"
#include "console/keys.h"

namespace torva {

// Where keys come from and where the picture goes: the window or a key
// script. A backend only delivers keys and presents; everything else lives in
// Screen, so both behave the same.
class Backend {
public:
    virtual ~Backend() = default;
    // Moves keys that have arrived into the ring. With wait set and no key
    // arrived, presents the picture and blocks until a key comes. Never spins.
    virtual void collectKeys(KeyRing& ring, bool wait, const Framebuffer& picture) = 0;
    // While a screen is busy (the engines running): a backend that holds the
    // keys to come, as a script does, says whether the next one is Escape and
    // takes it only then, so the keys after it wait for the screens that
    // follow. A backend whose keys arrive as the user types them (the window)
    // answers nothing; the screen then takes what has arrived and keeps only
    // an Escape.
    virtual std::optional<bool> takeEscapeIfNext() { return std::nullopt; }
    // Shows the picture now if it changed (used while a screen is busy).
    virtual void present(const Framebuffer& picture) { (void)picture; }
    virtual void beep() {}
    // Tells the user, outside the text screen, that something the window's own
    // keys asked for is done or failed ("saved torva-20260101-120000.png");
    // the window shows it in its title until the next key.
    virtual void showNote(const std::string& note) { (void)note; }
    // Puts text on the desktop's clipboard; false with a one-line reason
    // when there is no clipboard to put it on.
    virtual bool copyToClipboard(const std::string& text, std::string& reason) {
        (void)text;
        reason = "no clipboard";
        return false;
    }
    // Called on every screen operation (printing, drawing, key requests), so
    // a runner can bound how much a run may do; a screen that loops without
    // end shows up here.
    virtual void step() {}
};

// Thrown by a scripted backend when the program wants a key and the script
// has none left: the run ends there.
struct KeysExhausted {};

}  // namespace torva

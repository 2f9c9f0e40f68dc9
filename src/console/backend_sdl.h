#pragma once
#include <string>

#include "console/backend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace torva {

// The window: SDL2, 640x480 logical size scaled by whole multiples, keys
// from text-input and key events, the picture presented through SDL's
// software renderer when the program waits for a key. The close button, F12,
// Ctrl+Shift+C and Ctrl+Insert arrive as keys that Screen deals with; the
// notes they leave go into the window's title.
class SdlBackend : public Backend {
public:
    SdlBackend() = default;
    ~SdlBackend() override;
    // Opens the window; on failure (no display, for one) returns false with
    // a one-line reason.
    bool start(const std::string& title, std::string& error);
    void collectKeys(KeyRing& ring, bool wait, const Framebuffer& picture) override;
    void present(const Framebuffer& picture) override;
    void beep() override;
    void showNote(const std::string& note) override;
    bool copyToClipboard(const std::string& text, std::string& reason) override;

private:
    void handle(const void* event, KeyRing& ring, const Framebuffer& picture);
    void draw(const Framebuffer& picture);

    std::string title_;
    bool noteShown_ = false;  // the title carries a note until the next key
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::uint64_t shownVersion_ = ~std::uint64_t(0);
    unsigned audio_ = 0;
};

}  // namespace torva

#pragma once
#include <string>

#include "console/backend.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace torva {

// The window: SDL2, 640x480 logical size scaled by whole multiples, keys
// from text-input and key events, the picture presented through SDL's
// software renderer when the program waits for a key.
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

private:
    void handle(const void* event, KeyRing& ring, const Framebuffer& picture);
    void draw(const Framebuffer& picture);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::uint64_t shownVersion_ = ~std::uint64_t(0);
    unsigned audio_ = 0;
};

}  // namespace torva

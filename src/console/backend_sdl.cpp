/*
 * Shows the framebuffer in an SDL window and turns SDL events into keys for the ring. start must
 * succeed before the other calls, since they use the window, renderer and texture it makes.
 * Drawing goes from palette indexes to a streaming texture and then to the window, and
 * shownVersion_ remembers which picture was last drawn so an unchanged one is skipped. Printable
 * characters come from text-input events and special keys from key-down events, so a key press is
 * not counted twice. Sound is opened separately, at the first beep.
 */
#include "console/backend_sdl.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace torva {

// Releases in reverse order of creation. The null checks matter because start can fail halfway and
// leave the later handles unset.
SdlBackend::~SdlBackend() {
    if (audio_) SDL_CloseAudioDevice(audio_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

bool SdlBackend::start(const std::string& title, std::string& error) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // One non-empty variable is enough, so a Wayland session without DISPLAY passes.
    if ((!display || !*display) && (!wayland || !*wayland)) {
        error = "no display (DISPLAY is not set); start it in a desktop session, or under Xvfb: xvfb-run -s '-screen 0 640x480x24' torva";
        return false;
    }
    // SIGTERM and Ctrl-C end the program like any other; only the close
    // button is turned into a key.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // "0" selects nearest-pixel sampling, which keeps enlarged text sharp. It has to be set before
    // the texture is created.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    // The software renderer draws into the window surface; keep that surface
    // a plain X image instead of a GL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open the display: ") + SDL_GetError();
        return false;
    }
    // Without a usable display SDL may fall back to an invisible off-screen
    // driver and wait there for keys that can never come.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        error = "no display: SDL found only an off-screen video driver";
        return false;
    }
    title_ = title;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               kScreenWidth, kScreenHeight, SDL_WINDOW_RESIZABLE);
    if (!window_) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return false;
    }
    // A 640x480 picture needs no GPU: the software renderer opens faster
    // and in a fraction of the memory of software OpenGL.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    // Drawing stays in 640x480 coordinates at any window size. With whole-number scaling, a
    // 1500x1000 window shows the picture at 2x, 1280x960, with borders around it.
    SDL_RenderSetLogicalSize(renderer_, kScreenWidth, kScreenHeight);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kScreenWidth, kScreenHeight);
    if (!texture_) {
        error = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
    }
    // Makes SDL send the SDL_TEXTINPUT events that pushText reads.
    SDL_StartTextInput();
    return true;
}

void SdlBackend::draw(const Framebuffer& picture) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < kScreenHeight; ++y) {
            // Rows are located by pitch, in bytes, because a texture row may be longer than 640
            // pixels.
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + size_t(y) * pitch);
            for (int x = 0; x < kScreenWidth; ++x) {
                // The mask keeps the index inside the 16-entry palette. Index 6, for example, is
                // AA 55 00 and becomes the pixel 0xFFAA5500.
                const Rgb& c = kPalette[picture.at(x, y) & 15];
                row[x] = 0xFF000000u | (Uint32(c.r) << 16) | (Uint32(c.g) << 8) | c.b;
            }
        }
        SDL_UnlockTexture(texture_);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // Clearing to black also paints the borders outside the scaled picture.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    shownVersion_ = picture.version;
}

void SdlBackend::present(const Framebuffer& picture) {
    if (picture.version != shownVersion_) draw(picture);
    // Keep the window responsive while a screen is busy.
    SDL_PumpEvents();
}

namespace {

// Returns an empty key for anything that types a character, because that character arrives through
// SDL_TEXTINPUT.
Key specialKey(SDL_Keycode sym, Uint16 mod) {
    // Copy the screen's text: Ctrl+Shift+C, or Ctrl+Insert as in older
    // programs (Ctrl+C alone stays an ordinary key press).
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    if ((ctrl && (mod & KMOD_SHIFT) && sym == SDLK_c) || (ctrl && sym == SDLK_INSERT))
        return extendedKey(keycode::kCopy);
    switch (sym) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return Key(1, kEnter);
    case SDLK_BACKSPACE: return Key(1, kBackspace);
    case SDLK_TAB: return Key(1, kTab);
    case SDLK_ESCAPE: return Key(1, kEscape);
    case SDLK_DELETE: return extendedKey(keycode::kDelete);
    case SDLK_LEFT: return extendedKey(keycode::kLeft);
    case SDLK_RIGHT: return extendedKey(keycode::kRight);
    case SDLK_UP: return extendedKey(keycode::kUp);
    case SDLK_DOWN: return extendedKey(keycode::kDown);
    case SDLK_HOME: return extendedKey(keycode::kHome);
    case SDLK_END: return extendedKey(keycode::kEnd);
    case SDLK_F11: return extendedKey(keycode::kF11);
    case SDLK_F12: return extendedKey(keycode::kF12);
    default:
        // SDL's F1 to F10 codes are consecutive, as are the program's: F3 gives 0x3B + 2 = 0x3D.
        if (sym >= SDLK_F1 && sym <= SDLK_F10) return extendedKey(char(keycode::kF1 + (sym - SDLK_F1)));
        return {};
    }
}

// Typed text arrives as UTF-8; the screen's characters are Latin-1.
void pushText(const char* utf8, KeyRing& ring) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        unsigned cp;
        int extra;
        // The lead byte tells how many continuation bytes follow. For C3 A9, cp starts as 3, and
        // the next byte makes it (3 << 6) | 0x29 = 0xE9.
        if (*p < 0x80) { cp = *p; extra = 0; }
        else if ((*p & 0xE0) == 0xC0) { cp = *p & 0x1F; extra = 1; }
        else if ((*p & 0xF0) == 0xE0) { cp = *p & 0x0F; extra = 2; }
        else { cp = *p & 0x07; extra = 3; }
        ++p;
        // Stops early at a byte that is not a continuation, including the terminating zero, so a
        // cut-off sequence does not run past the end.
        for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i) cp = (cp << 6) | (*p++ & 0x3F);
        // Control characters, DEL and codes of 256 and up are dropped, since they have no
        // printable Latin-1 character.
        if (cp >= 32 && cp < 256 && cp != 127) ring.push(Key(1, char(cp)));
    }
}

}  // namespace

void SdlBackend::handle(const void* ev, KeyRing& ring, const Framebuffer& picture) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(ev);
    switch (e.type) {
    case SDL_TEXTINPUT:
        pushText(e.text.text, ring);
        break;
    case SDL_KEYDOWN: {
        // The title is restored before the key is queued, so a note that this key leads to is not
        // wiped by its own key press.
        if (noteShown_) {
            SDL_SetWindowTitle(window_, title_.c_str());
            noteShown_ = false;
        }
        Key k = specialKey(e.key.keysym.sym, e.key.keysym.mod);
        if (!k.empty()) ring.push(k);
        break;
    }
    case SDL_QUIT:
        ring.push(extendedKey(keycode::kClose));
        break;
    case SDL_WINDOWEVENT:
        // Redraws even when the version is unchanged, because the window's contents may have been
        // lost or resized.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            draw(picture);
        break;
    default:
        break;
    }
}

void SdlBackend::collectKeys(KeyRing& ring, bool wait, const Framebuffer& picture) {
    if (picture.version != shownVersion_) draw(picture);
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(&e, ring, picture);
    // Events such as mouse moves add no key, so the wait goes on until the ring holds one.
    while (wait && ring.empty()) {
        // If SDL's wait fails, this returns with the ring still empty, even though wait was set.
        if (!SDL_WaitEvent(&e)) return;
        handle(&e, ring, picture);
        while (SDL_PollEvent(&e)) handle(&e, ring, picture);
    }
}

void SdlBackend::showNote(const std::string& note) {
    // Built from title_ rather than the current title, so successive notes replace each other.
    SDL_SetWindowTitle(window_, (title_ + " - " + note).c_str());
    noteShown_ = true;
}

bool SdlBackend::copyToClipboard(const std::string& text, std::string& reason) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    reason = SDL_GetError();
    return false;
}

void SdlBackend::beep() {
    if (!audio_) {
        // Without working audio the beep is silently skipped, and the next beep tries again.
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
        SDL_AudioSpec want{}, have{};
        want.freq = 22050;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        // Allowing no format changes makes SDL convert if the hardware differs, so the samples
        // below can rely on the requested format.
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!audio_) return;
        // SDL opens audio devices paused, so playback must be started once.
        SDL_PauseAudioDevice(audio_, 0);
    }
    // A short 800 Hz square wave, like a PC speaker beep.
    std::vector<Sint16> wave(22050 / 8);
    // The sign flips 1600 times a second: samples 0 to 13 are -6000, and sample 14 (22400 / 22050
    // = 1) starts the +6000 half.
    for (size_t i = 0; i < wave.size(); ++i) wave[i] = ((i * 800 * 2 / 22050) % 2) ? 6000 : -6000;
    // SDL copies the queued samples, so the local buffer may go at once.
    SDL_QueueAudio(audio_, wave.data(), Uint32(wave.size() * sizeof(Sint16)));
}

}  // namespace torva

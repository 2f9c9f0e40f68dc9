#pragma once
#include <ctime>
#include <string>

#include "console/framebuffer.h"

namespace torva {

// The picture as a file, 640x480 in the palette's colours: a binary PPM (P6)
// or a PNG (the 16 palette colours as an indexed image, so a plot of the
// array stays a few kilobytes).
std::string encodePpm(const Framebuffer& picture);
// False with libpng's reason when the PNG cannot be made.
bool encodePng(const Framebuffer& picture, std::string& bytes, std::string& reason);

// The screenshot: the picture as torva-YYYYMMDD-HHMMSS.png (local time
// `when`) in the working directory, written atomically. An existing file is
// never replaced: a second shot within the same second becomes
// torva-YYYYMMDD-HHMMSS-2.png, and so on. `name` is the file written (or the
// one that could not be); false with the system's reason.
bool saveScreenshot(const Framebuffer& picture, std::time_t when, std::string& name, std::string& reason);

}  // namespace torva

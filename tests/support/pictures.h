#pragma once
// The pixels of the picture files the program writes, as RGB bytes (three a
// pixel, row by row), so that a PNG and a PPM of one picture compare equal
// exactly when every pixel does.
#include <png.h>

#include <string>

namespace torva::testing {

// The RGB bytes of a 640x480 PNG, read by libpng; empty when the bytes are
// not such a PNG.
inline std::string pngPixels(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
    if (image.width != 640 || image.height != 480) {
        png_image_free(&image);
        return {};
    }
    image.format = PNG_FORMAT_RGB;
    std::string rgb(PNG_IMAGE_SIZE(image), '\0');
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    return rgb;
}

// The RGB bytes of the binary PPM the headless runner writes (its header is
// "P6\n640 480\n255\n"); empty for anything else.
inline std::string ppmPixels(const std::string& bytes) {
    const std::string header = "P6\n640 480\n255\n";
    if (bytes.size() != header.size() + 640 * 480 * 3 || bytes.compare(0, header.size(), header) != 0) return {};
    return bytes.substr(header.size());
}

}  // namespace torva::testing

/*
 * Turns a picture of palette indices into image bytes and puts screenshots on disk. Both encoders
 * build the whole image in memory: the PPM looks up the colour of every pixel, while the PNG hands
 * libpng the bare indices and a colour table. A screenshot is encoded once and then offered under
 * one name after another, so a failed encoding never gets as far as a file.
 */
#include "console/picture.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "console/channel.h"

namespace torva {

std::string encodePpm(const Framebuffer& picture) {
    std::string bytes = "P6\n" + std::to_string(kScreenWidth) + ' ' + std::to_string(kScreenHeight) + "\n255\n";
    bytes.reserve(bytes.size() + picture.pixels.size() * 3);
    for (std::uint8_t index : picture.pixels) {
        // The low four bits alone pick the colour, so an index of 17 comes out as colour 1.
        const Rgb& c = kPalette[index & 15];
        bytes += char(c.r);
        bytes += char(c.g);
        bytes += char(c.b);
    }
    return bytes;
}

bool encodePng(const Framebuffer& picture, std::string& bytes, std::string& reason) {
    std::array<png_byte, 16 * 3> colours{};
    for (std::size_t i = 0; i < kPalette.size(); ++i) {
        colours[3 * i] = kPalette[i].r;
        colours[3 * i + 1] = kPalette[i].g;
        colours[3 * i + 2] = kPalette[i].b;
    }
    std::vector<png_byte> indices(picture.pixels.size());
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = png_byte(picture.pixels[i] & 15);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kScreenWidth;
    image.height = kScreenHeight;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 16;
    png_alloc_size_t size = 0;
    // The first call measures, the second writes.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, indices.data(), kScreenWidth, colours.data())) {
        reason = image.message;
        png_image_free(&image);
        return false;
    }
    bytes.assign(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, indices.data(), kScreenWidth, colours.data())) {
        reason = image.message;
        png_image_free(&image);
        return false;
    }
    // The second call sets size to the bytes it really wrote, so any surplus from the measured
    // length is cut off.
    bytes.resize(size);
    return true;
}

bool saveScreenshot(const Framebuffer& picture, std::time_t when, std::string& name, std::string& reason) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "torva-%Y%m%d-%H%M%S", &local);
    name = std::string(stamp) + ".png";
    std::string bytes;
    if (!encodePng(picture, bytes, reason)) return false;
    // The plain name counts as the first copy, so numbering starts at 2. Only EEXIST leads to
    // another try, and the last name tried ends in -99.
    for (int copy = 2;; ++copy) {
        int error = 0;
        if (writeNewFileAtomically(name, bytes, error)) return true;
        if (error != EEXIST || copy > 99) {
            reason = std::strerror(error);
            return false;
        }
        name = std::string(stamp) + '-' + std::to_string(copy) + ".png";
    }
}

}  // namespace torva

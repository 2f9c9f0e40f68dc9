// The picture as PPM and PNG, and the screenshot file that F12 writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "console/picture.h"
#include "console/screen.h"
#include "support/pictures.h"
#include "support/scenario.h"

namespace torva::testing {
namespace {

namespace fs = std::filesystem;

// A picture with text and lines in every palette colour.
Framebuffer everyColour() {
    ScriptBackend backend("");
    Screen screen(backend);
    screen.setColours(15, 9);
    screen.clear();
    for (int colour = 0; colour < 16; ++colour) {
        screen.setColours(colour, 15 - colour);
        screen.print("colour " + std::to_string(colour));
        screen.line(0, 300 + colour, 639, 479 - colour);
    }
    return screen.picture();
}

TEST(Picture, PngHoldsTheSamePixelsAsThePpm) {
    const Framebuffer picture = everyColour();
    std::string png, reason;
    ASSERT_TRUE(encodePng(picture, png, reason)) << reason;
    const std::string ppm = ppmPixels(encodePpm(picture));
    ASSERT_FALSE(ppm.empty());
    EXPECT_TRUE(pngPixels(png) == ppm);
}

// Screenshots are named by the local time; one taken within the same second
// as an earlier one never replaces it.
TEST(Screenshot, NamedByTheTimeAndNeverReplacingAFile) {
    TempDir dir;
    setenv("TZ", "UTC0", 1);
    tzset();
    const std::time_t when = 1797336000;  // 2026-12-15 12:00:00 UTC
    Framebuffer first = everyColour();
    Framebuffer second;
    second.pixels.fill(4);
    const Framebuffer* pictures[] = {&first, &second, &second};
    const char* names[] = {"torva-20261215-120000.png", "torva-20261215-120000-2.png", "torva-20261215-120000-3.png"};
    for (int i = 0; i < 3; ++i) {
        std::string name, reason;
        ASSERT_TRUE(saveScreenshot(*pictures[i], when, name, reason)) << reason;
        EXPECT_EQ(name, names[i]);
    }
    EXPECT_TRUE(pngPixels(readFile(names[0])) == ppmPixels(encodePpm(first)));
    EXPECT_TRUE(pngPixels(readFile(names[1])) == ppmPixels(encodePpm(second)));
    // Nothing but the three pictures: no temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 3);
}

TEST(Screenshot, AFolderThatIsGoneGivesTheReason) {
    TempDir dir;
    fs::create_directory("gone");
    fs::current_path("gone");
    fs::remove(dir.path() / "gone");
    std::string name, reason;
    EXPECT_FALSE(saveScreenshot(everyColour(), std::time(nullptr), name, reason));
    EXPECT_TRUE(name.starts_with("torva-") && name.ends_with(".png")) << name;
    EXPECT_EQ(reason, "No such file or directory");
}

}  // namespace
}  // namespace torva::testing

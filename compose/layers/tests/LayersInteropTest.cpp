// kivo-image layers against ImageMagick compositing the same layers with the same opacities:
// the blend arithmetic, the placement and the clipping at the base's edge, pixel for pixel.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kivo/imaging/File.h"

namespace {

namespace fs = std::filesystem;

// Writes a 24-bit PNG whose red, green and blue are each wrapped to 8 bits from x, y and seed, so
// every pixel differs from its neighbours and each seed gives a different picture; the ASSERTs in
// this void helper end only the helper, not the test.
void WritePicture(const std::string& path, int w, int h, int seed) {
    BitmapHandle b;
    ASSERT_EQ(L_CreateBitmap(&b, 1, w, h, 24), SUCCESS);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            L_PutPixelColor(&b, x, y, RGBColor(uint8_t(x * 7 + seed), uint8_t(y * 11 + seed * 3), uint8_t((x ^ y) * 5 + seed)));
    ASSERT_EQ(L_SaveBitmap(path, &b, FILE_PNG, 24), SUCCESS);
}

// True only when a convert command runs and exits with status 0; its output is thrown away.
bool HaveImageMagick() { return std::system("convert -version >/dev/null 2>&1") == 0; }

}  // namespace

TEST(LayersInterop, FlatteningMatchesImageMagick) {
    // Without ImageMagick there is nothing to compare against, so the test is skipped rather than
    // failed.
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    // The process id in the folder name keeps test runs at the same time from sharing files.
    const fs::path dir = fs::temp_directory_path() / ("kivo-layers-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string base = (dir / "base.png").string(), a = (dir / "a.png").string(),
                      b = (dir / "b.png").string(), ours = (dir / "ours.png").string(),
                      theirs = (dir / "theirs.png").string();
    WritePicture(base, 64, 48, 0);
    WritePicture(a, 30, 20, 40);
    WritePicture(b, 30, 20, 90);
    // The second layer overlaps the first and hangs over the base's bottom-right corner.
    const std::string run = std::string(KIVO_IMAGE_TOOL) + " layers " + base + " " + ours + " " + a +
                            "@10,5:190 " + b + "@20,15:64 " + b + "@50,40:128";
    // Layers are given as FILE@X,Y:ALPHA, drawn in order; the 30 x 20 picture at (50, 40) reaches
    // (80, 60), past the 64 x 48 base, so the clipping is checked too.
    ASSERT_EQ(std::system(run.c_str()), 0) << run;
    // One parenthesised convert step: sets the layer's alpha to alpha/255 as a percentage (190
    // gives about 74.5 %), places it at +x+y and composites it onto the picture so far.
    auto layer = [](const std::string& file, int x, int y, int alpha) {
        return " \\( " + file + " -alpha set -channel A -evaluate set " + std::to_string(alpha * 100.0 / 255) +
               "% +channel \\) -geometry +" + std::to_string(x) + "+" + std::to_string(y) + " -composite";
    };
    // -alpha off drops the result's alpha, so both files are compared as opaque RGB.
    const std::string magick = "convert " + base + layer(a, 10, 5, 190) + layer(b, 20, 15, 64) +
                               layer(b, 50, 40, 128) + " -alpha off " + theirs;
    ASSERT_EQ(std::system(magick.c_str()), 0) << magick;
    BitmapHandle mine, peer;
    ASSERT_EQ(L_LoadBitmap(ours, &mine), SUCCESS);
    ASSERT_EQ(L_LoadBitmap(theirs, &peer), SUCCESS);
    ASSERT_EQ(mine.Width, 64);
    ASSERT_EQ(mine.Height, 48);
    ASSERT_EQ(peer.Width, 64);
    // The largest difference in any of blue, green or red (shifts 0, 8, 16) over all pixels; up to
    // 1 is allowed for rounding differences between the two blends.
    int worst = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const ColorRef m = L_GetPixelColor(&mine, x, y), p = L_GetPixelColor(&peer, x, y);
            for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(int((m >> shift) & 255) - int((p >> shift) & 255)));
        }
    EXPECT_LE(worst, 1);
    // Reached only when every ASSERT passed, so a failed run leaves its files behind.
    fs::remove_all(dir);
}

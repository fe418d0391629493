// The watermark's size on a picture and its resampling.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Watermark.h"

namespace {

struct SizeCase {
    const char* Name;
    int PictureW, PictureH, MarkW, MarkH, Percent;
    int W, H;
};

// A white disc with a soft rim on a clear, black background (the usual content of a PNG mark).
BitmapHandle SoftDisc(int size) {
    BitmapHandle b;
    L_CreateBitmap(&b, 1, size, size, 32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = b.Row(y) + 4 * x;
            const double d = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) - size * 0.3;
            const double a = std::clamp(0.5 - d / 3, 0.0, 1.0);
            p[0] = p[1] = p[2] = a > 0 ? 255 : 0;
            p[3] = uint8_t(std::lround(a * 255));
        }
    return b;
}

}  // namespace

TEST(Watermark, SizeIsAShareOfThePicturesShorterSide) {
    const SizeCase cases[] = {
        {"landscape photo, square mark", 6000, 4000, 1024, 1024, 25, 1000, 1000},
        {"portrait photo", 3000, 4000, 1024, 1024, 25, 750, 750},
        {"wide mark keeps its proportion", 640, 480, 200, 100, 25, 120, 60},
        {"tall mark: its height is the longer side", 640, 480, 60, 200, 25, 36, 120},
        {"own size when the share matches", 640, 480, 120, 80, 25, 120, 80},
        {"below the range counts as 10 %", 1000, 1000, 100, 100, 3, 100, 100},
        {"above the range counts as 100 %", 1000, 800, 100, 100, 250, 800, 800},
        {"a thin mark keeps one pixel", 100, 100, 1000, 1, 10, 10, 1},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.Name);
        int w = 0, h = 0;
        WatermarkSize(c.PictureW, c.PictureH, c.MarkW, c.MarkH, c.Percent, &w, &h);
        EXPECT_EQ(w, c.W);
        EXPECT_EQ(h, c.H);
    }
}

// Shrunk or grown, the white mark stays white to the last visible pixel of its rim: the clear
// black around it does not bleed in as a grey halo.
TEST(Watermark, ResamplingKeepsTheRimsColour) {
    const BitmapHandle mark = SoftDisc(400);
    for (int percent : {10, 25, 100}) {
        SCOPED_TRACE(percent);
        BitmapHandle scaled;
        ASSERT_EQ(ScaleWatermark(mark, 1200, 900, percent, &scaled), SUCCESS);
        ASSERT_EQ(scaled.BitsPerPixel, 32);
        EXPECT_EQ(scaled.Width, 900 * percent / 100);
        int rim = 0, darkest = 255;
        for (int y = 0; y < scaled.Height; ++y)
            for (int x = 0; x < scaled.Width; ++x) {
                const uint8_t* p = scaled.Row(y) + 4 * x;
                if (p[3] < 16 || p[3] == 255) continue;
                ++rim;
                darkest = std::min({darkest, int(p[0]), int(p[1]), int(p[2])});
            }
        EXPECT_GT(rim, 0);
        EXPECT_GE(darkest, 240);
    }
}

// The one blend both the dialog and kivo-image use: the mark at its share of the picture, blended
// where asked, the rest of the picture untouched.
TEST(Watermark, BlendPlacesTheScaledMark) {
    BitmapHandle picture;
    L_CreateBitmap(&picture, 1, 800, 600, 24);
    L_FillBitmap(&picture, RGBColor(10, 20, 30));
    BitmapHandle mark;
    L_CreateBitmap(&mark, 1, 50, 50, 32);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) {
            uint8_t* p = mark.Row(y) + 4 * x;
            p[0] = 0, p[1] = 0, p[2] = 255, p[3] = 255;
        }
    ASSERT_EQ(BlendWatermark(&picture, mark, 100, 50, 50), SUCCESS);  // 300 × 300 at (100, 50)
    EXPECT_EQ(L_GetPixelColor(&picture, 100, 50), RGBColor(255, 0, 0));
    EXPECT_EQ(L_GetPixelColor(&picture, 399, 349), RGBColor(255, 0, 0));
    EXPECT_EQ(L_GetPixelColor(&picture, 400, 200), RGBColor(10, 20, 30));
    EXPECT_EQ(L_GetPixelColor(&picture, 200, 350), RGBColor(10, 20, 30));
    EXPECT_EQ(L_GetPixelColor(&picture, 99, 50), RGBColor(10, 20, 30));
}

/*
 * Checks the mosaic, oil-painting and emboss effects. Each test runs an effect on small flat or
 * two-tone pictures whose answer can be worked out by hand, or on generated photograph fixtures.
 * For the fixtures, the test recomputes every pixel with a plain per-pixel formula and counts the
 * mismatches. Flat builds the filled 24-bit pictures, and each test changes its own handle in
 * place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "kivo/imaging/Artistic.h"
#include "kivo/imaging/Bitmap.h"
#include "support/PhotoFixture.h"

namespace {

// EXPECT_EQ rather than ASSERT_EQ, since gtest's ASSERT macros only work in functions returning
// void; a failure is recorded and the handle is still returned.
BitmapHandle Flat(int w, int h, ColorRef c) {
    BitmapHandle b;
    EXPECT_EQ(L_CreateBitmap(&b, 1, w, h, 24), SUCCESS);
    EXPECT_EQ(L_FillBitmap(&b, c), SUCCESS);
    return b;
}

// Tile size 3 on an 8 by 5 picture leaves cut tiles at the right and bottom, e.g. the corner tile
// runs from x0 = 6 to x1 = min(8, 9) = 8 and from y0 = 3 to y1 = min(5, 6) = 5, so its mean is
// over 4 pixels, not 9.
TEST(Artistic, MosaicTilesTakeTheirMeanColourAlsoWhereCut) {
    const BitmapHandle original = kivo::test::MakePhotoFixture(8, 5);
    BitmapHandle b = original;
    ASSERT_EQ(L_MosaicBitmap(&b, 3), SUCCESS);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) {
            // Integer division snaps a pixel to its tile's corner: x = 7 gives 7 / 3 * 3 = 6.
            const int x0 = x / 3 * 3, y0 = y / 3 * 3;
            const int x1 = std::min(8, x0 + 3), y1 = std::min(5, y0 + 3);
            double sum[3] = {0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const ColorRef c = L_GetPixelColor(&original, sx, sy);
                    sum[0] += GetRValue(c);
                    sum[1] += GetGValue(c);
                    sum[2] += GetBValue(c);
                }
            const double n = (x1 - x0) * (y1 - y0);
            const ColorRef c = L_GetPixelColor(&b, x, y);
            // A tolerance of 0.5 accepts the mean rounded to the nearest byte in either direction.
            EXPECT_NEAR(GetRValue(c), sum[0] / n, 0.5) << x << "," << y;
            EXPECT_NEAR(GetGValue(c), sum[1] / n, 0.5);
            EXPECT_NEAR(GetBValue(c), sum[2] / n, 0.5);
        }
}

// The one bright speck is a single pixel of any window it falls in, so the background's brightness
// level always wins and the speck itself is painted over.
TEST(Artistic, OilifyPaintsOverSpecksAndKeepsFlatAreas) {
    BitmapHandle b = Flat(15, 15, RGBColor(30, 120, 200));
    ASSERT_EQ(L_PutPixelColor(&b, 7, 7, RGBColor(250, 250, 10)), SUCCESS);
    ASSERT_EQ(L_OilifyBitmap(&b, 6), SUCCESS);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) ASSERT_EQ(L_GetPixelColor(&b, x, y), RGBColor(30, 120, 200));

    // Two halves: near the border each pixel takes the colour that fills most of its window.
    BitmapHandle halves = Flat(20, 10, RGBColor(0, 0, 0));
    for (int y = 0; y < 10; ++y)
        for (int x = 12; x < 20; ++x)
            ASSERT_EQ(L_PutPixelColor(&halves, x, y, RGBColor(255, 255, 255)), SUCCESS);
    ASSERT_EQ(L_OilifyBitmap(&halves, 6), SUCCESS);
    EXPECT_EQ(L_GetPixelColor(&halves, 10, 5), RGBColor(0, 0, 0));  // 5 of 7 columns black
    // At x = 13 the 7-wide window spans columns 10 to 16, of which 12 to 16 are white, so white
    // wins 5 to 2.
    EXPECT_EQ(L_GetPixelColor(&halves, 13, 5), RGBColor(255, 255, 255));
}

// The oil painting written plainly: every pixel's (2r + 1)² window (edge pixels repeated),
// the pixels grouped by brightness into 32 levels, the lowest of the most frequent levels, and
// the rounded mean colour of its pixels. Pictures wide and tall enough to be split into strips,
// bands and threads; sizes from the smallest window to the largest.
TEST(Artistic, OilifyMatchesThePlainDefinition) {
    for (int bpp : {24, 32}) {
        const BitmapHandle original = kivo::test::MakePhotoFixtureAtDepth(300, 90, bpp, 3);
        const int n = bpp / 8;
        for (int size : {1, 6, 13, 32}) {
            SCOPED_TRACE("size " + std::to_string(size) + " at " + std::to_string(bpp));
            BitmapHandle b = original;
            ASSERT_EQ(L_OilifyBitmap(&b, size), SUCCESS);
            // Size 1 gives r = 0, a 1 by 1 window where each pixel is its own answer; 6 gives 7 by
            // 7, 13 gives 13 by 13 and 32 gives 33 by 33.
            const int r = size / 2;
            int wrong = 0;
            for (int y = 0; y < b.Height; ++y)
                for (int x = 0; x < b.Width; ++x) {
                    int count[32] = {};
                    int sum[32][3] = {};
                    for (int dy = -r; dy <= r; ++dy)
                        for (int dx = -r; dx <= r; ++dx) {
                            // Clamping repeats the edge: near x = 0 a 33-wide window reads column
                            // 0 for every dx that lands at or left of it.
                            const uint8_t* p = original.Row(std::clamp(y + dy, 0, b.Height - 1)) +
                                               std::clamp(x + dx, 0, b.Width - 1) * n;
                            // Red gets weight 299 and blue 114, so p[2] is red and p[0] blue;
                            // adding 500 rounds the division by 1000 to the nearest integer.
                            const int luma = (p[2] * 299 + p[1] * 587 + p[0] * 114 + 500) / 1000;
                            // Each level covers 8 brightness values: luma 7 gives level 0, 8 gives
                            // 1, and 255 gives 31.
                            const int level = luma * 32 / 256;
                            ++count[level];
                            for (int i = 0; i < 3; ++i) sum[level][i] += p[i];
                        }
                    // std::max_element returns the first of equal maxima, which is what makes the
                    // lowest level win a tie.
                    const int best = int(std::max_element(count, count + 32) - count);
                    const uint8_t* d = b.Row(y) + x * n;
                    for (int i = 0; i < 3; ++i)
                        wrong += d[i] != (sum[best][i] + count[best] / 2) / count[best];
                    // At 32 bits the fourth byte is alpha and must come through unchanged.
                    if (n == 4) wrong += d[3] != original.Row(y)[x * 4 + 3];
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// On a flat area every neighbour difference is zero, so any direction and depth give 128.
TEST(Artistic, EmbossIsMidGreyOnFlatAreasAndLitFromItsDirection) {
    BitmapHandle flat = Flat(9, 9, RGBColor(10, 200, 90));
    ASSERT_EQ(L_EmbossBitmap(&flat, 1, 500), SUCCESS);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(L_GetPixelColor(&flat, x, y), RGBColor(128, 128, 128));

    // Dark on the left, light on the right: lit from the east the step faces the light.
    BitmapHandle step = Flat(10, 6, RGBColor(50, 50, 50));
    for (int y = 0; y < 6; ++y)
        for (int x = 5; x < 10; ++x)
            ASSERT_EQ(L_PutPixelColor(&step, x, y, RGBColor(150, 150, 150)), SUCCESS);
    BitmapHandle east = step, west = step;
    ASSERT_EQ(L_EmbossBitmap(&east, 2, 500), SUCCESS);
    ASSERT_EQ(L_EmbossBitmap(&west, 6, 500), SUCCESS);
    // At x = 4 the three eastern neighbours are 150 and the three western 50: 128 + 300 / 2.
    EXPECT_EQ(L_GetPixelColor(&east, 4, 3), RGBColor(255, 255, 255));
    // Direction 6 mirrors the sum to -300, and 128 - 150 clamps to 0.
    EXPECT_EQ(L_GetPixelColor(&west, 4, 3), RGBColor(0, 0, 0));
    // At x = 1 both neighbours on each side are 50, so the difference is 0.
    EXPECT_EQ(L_GetPixelColor(&east, 1, 3), RGBColor(128, 128, 128));
    BitmapHandle shallow = step;
    ASSERT_EQ(L_EmbossBitmap(&shallow, 2, 100), SUCCESS);
    // At depth 100 the step gives 300 · 100 / 1000 = 30, and 128 + 30 = 158.
    EXPECT_EQ(L_GetPixelColor(&shallow, 4, 3), RGBColor(158, 158, 158));
}

// The emboss written plainly, every neighbour's coordinates clamped to the picture, against
// the row-wise one on a photograph: every direction, at 24 bits and at 32 (alpha kept).
TEST(Artistic, EmbossMatchesItsDefinitionAtTheEdgesAndInEveryDirection) {
    // Direction 0 is dy = -1, and each step turns 45 degrees toward +x first, so 2 is +x and 6 is
    // -x.
    static constexpr int Dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int Dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    for (int bpp : {24, 32}) {
        const BitmapHandle original = kivo::test::MakePhotoFixtureAtDepth(70, 9, bpp, 6);
        const int n = bpp / 8, w = original.Width, h = original.Height;
        auto luma = [&](int x, int y) {
            const uint8_t* p = original.Row(std::clamp(y, 0, h - 1)) + std::clamp(x, 0, w - 1) * n;
            return (p[2] * 299 + p[1] * 587 + p[0] * 114 + 500) / 1000;
        };
        for (int direction = 0; direction < 8; ++direction)
            for (int depth : {1000, 337}) {
                SCOPED_TRACE(testing::Message()
                             << bpp << " bits, direction " << direction << ", depth " << depth);
                BitmapHandle b = original;
                ASSERT_EQ(L_EmbossBitmap(&b, direction, depth), SUCCESS);
                int wrong = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        int diff = 0;
                        for (int k = 0; k < 3; ++k) {
                            // Adding 7 instead of subtracting 1 keeps the index non-negative:
                            // direction 0 uses 7, 0 and 1.
                            const int dir = (direction + 7 + k) % 8;
                            diff += luma(x + Dx[dir], y + Dy[dir]) - luma(x - Dx[dir], y - Dy[dir]);
                        }
                        // Integer division truncates toward zero, which depth 337 exercises: diff
                        // 5 gives 1685 / 1000 = 1 and diff -5 gives -1.
                        const int v = std::clamp(128 + diff * depth / 1000, 0, 255);
                        const uint8_t* p = b.Row(y) + x * n;
                        // All three colour bytes must hold the same grey.
                        wrong += p[0] != v || p[1] != v || p[2] != v;
                        if (n == 4) wrong += p[3] != original.Row(y)[x * n + 3];
                    }
                EXPECT_EQ(wrong, 0);
            }
    }
}

}  // namespace

/*
 * Checks the colour operations against values worked out by hand on tiny bitmaps, so a change in
 * rounding or clamping shows up as a wrong pixel rather than a small drift. Row builds a one-row
 * 24-bit bitmap and Colours reads that row back, so most tests compare a whole row as one vector.
 * Each table case starts from a fresh copy of the same input, so no operation sees another's
 * output. The later tests cover the other depths: palette, 16-bit, 32-bit with alpha, one-bit
 * halftone and 8-bit grey, as well as the arguments each operation refuses.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kivo/imaging/Bitmap.h"
#include "kivo/imaging/Colour.h"
#include "support/PhotoFixture.h"

namespace {

// A one-row 24-bit bitmap of the given colours.
BitmapHandle Row(const std::vector<ColorRef>& colours) {
    // Pixels are written left to right in the order given, so vector index i is column i.
    BitmapHandle b;
    EXPECT_EQ(L_CreateBitmap(&b, 1, int(colours.size()), 1, 24), SUCCESS);
    for (size_t i = 0; i < colours.size(); ++i)
        EXPECT_EQ(L_PutPixelColor(&b, int(i), 0, colours[i]), SUCCESS);
    return b;
}

// Reads only row 0, which is the only row Row creates, so comparing two vectors compares the whole
// bitmap.
std::vector<ColorRef> Colours(const BitmapHandle& b) {
    std::vector<ColorRef> out;
    for (int x = 0; x < b.Width; ++x) out.push_back(L_GetPixelColor(&b, x, 0));
    return out;
}

TEST(Colour, PointOperationsByHand) {
    const std::vector<ColorRef> in = {RGBColor(0, 63, 64), RGBColor(127, 128, 191),
                                      RGBColor(192, 254, 255)};
    struct Case {
        const char* Name;
        int (*Run)(BitmapHandle*);
        std::vector<ColorRef> Expected;
    } cases[] = {
        {"invert",
         [](BitmapHandle* b) { return L_InvertBitmap(b); },
         {RGBColor(255, 192, 191), RGBColor(128, 127, 64), RGBColor(63, 1, 0)}},
        // Four bands of 64 values: 0, 85, 170, 255.
        {"posterize 4",
         [](BitmapHandle* b) { return L_PosterizeBitmap(b, 4); },
         {RGBColor(0, 0, 85), RGBColor(85, 170, 170), RGBColor(255, 255, 255)}},
        {"posterize 2",
         [](BitmapHandle* b) { return L_PosterizeBitmap(b, 2); },
         {RGBColor(0, 0, 0), RGBColor(0, 255, 255), RGBColor(255, 255, 255)}},
        {"solarize 128",
         [](BitmapHandle* b) { return L_SolarizeBitmap(b, 128); },
         {RGBColor(0, 63, 64), RGBColor(127, 127, 64), RGBColor(63, 1, 0)}},
        {"solarize 0",
         [](BitmapHandle* b) { return L_SolarizeBitmap(b, 0); },
         {RGBColor(255, 192, 191), RGBColor(128, 127, 64), RGBColor(63, 1, 0)}},
        // −1000 leaves the luma: 0.299 r + 0.587 g + 0.114 b.
        {"saturation -1000",
         [](BitmapHandle* b) { return L_ChangeBitmapSaturation(b, -1000); },
         {RGBColor(44, 44, 44), RGBColor(135, 135, 135), RGBColor(236, 236, 236)}},
        // +500: c' = Y + 1.5 (c − Y), rounded half away from Y; Y = 44 for the first pixel.
        {"saturation +500",
         [](BitmapHandle* b) { return L_ChangeBitmapSaturation(b, 500); },
         {RGBColor(0, 73, 74), RGBColor(123, 124, 219), RGBColor(170, 255, 255)}},
    };
    // Each case runs on its own new bitmap, so the expected values never depend on the order of
    // the cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        BitmapHandle b = Row(in);
        ASSERT_EQ(c.Run(&b), SUCCESS);
        // The point operations keep 24-bit input at 24 bits rather than moving to a palette depth.
        EXPECT_EQ(b.BitsPerPixel, 24);
        EXPECT_EQ(Colours(b), c.Expected);
    }
}

// The hue amounts count tenths of a degree: 1200 is 120° and −3600 is a full turn back to the
// input.
TEST(Colour, AdjustmentsByHand) {
    const std::vector<ColorRef> in = {RGBColor(0, 63, 64), RGBColor(127, 128, 191),
                                      RGBColor(192, 254, 255)};
    struct Case {
        const char* Name;
        int (*Run)(BitmapHandle*);
        std::vector<ColorRef> Expected;
    } cases[] = {
        // 150 · 255 / 1000 = 38.25 → +38; −70 → −17.85 → −18.
        {"intensity +150",
         [](BitmapHandle* b) { return L_ChangeBitmapIntensity(b, 150); },
         {RGBColor(38, 101, 102), RGBColor(165, 166, 229), RGBColor(230, 255, 255)}},
        {"intensity -70",
         [](BitmapHandle* b) { return L_ChangeBitmapIntensity(b, -70); },
         {RGBColor(0, 45, 46), RGBColor(109, 110, 173), RGBColor(174, 236, 237)}},
        {"contrast -1000",
         [](BitmapHandle* b) { return L_ChangeBitmapContrast(b, -1000); },
         {RGBColor(128, 128, 128), RGBColor(128, 128, 128), RGBColor(128, 128, 128)}},
        // Factor 0.5 (halves rounded away from 128's side by lround) and 2.
        {"contrast -500",
         [](BitmapHandle* b) { return L_ChangeBitmapContrast(b, -500); },
         {RGBColor(64, 96, 96), RGBColor(128, 128, 160), RGBColor(160, 191, 192)}},
        {"contrast +500",
         [](BitmapHandle* b) { return L_ChangeBitmapContrast(b, 500); },
         {RGBColor(0, 0, 0), RGBColor(126, 128, 254), RGBColor(255, 255, 255)}},
        {"contrast +1000",
         [](BitmapHandle* b) { return L_ChangeBitmapContrast(b, 1000); },
         {RGBColor(0, 0, 0), RGBColor(0, 255, 255), RGBColor(255, 255, 255)}},
        {"gamma 100", [](BitmapHandle* b) { return L_GammaCorrectBitmap(b, 100); }, in},
        // Turning by 120° swaps the channels' roles: red to green, green to blue, blue to red.
        {"hue +1200",
         [](BitmapHandle* b) { return L_ChangeBitmapHue(b, 1200); },
         {RGBColor(64, 0, 63), RGBColor(191, 127, 128), RGBColor(255, 192, 254)}},
        {"hue -3600", [](BitmapHandle* b) { return L_ChangeBitmapHue(b, -3600); }, in},
    };
    // Contrast +500 doubles the distance from 128. For 127 that gives 128 + 2·(−1) = 126, for 191
    // it gives 128 + 2·63 = 254, and for 0 or 254 the result clamps to 0 or 255.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        BitmapHandle b = Row(in);
        ASSERT_EQ(c.Run(&b), SUCCESS);
        EXPECT_EQ(Colours(b), c.Expected);
    }
    // Square root: 255·√(16/255) = 63.9, √(100/255) → 159.7, √(225/255) → 239.5.
    BitmapHandle g = Row({RGBColor(0, 16, 100), RGBColor(225, 255, 0)});
    ASSERT_EQ(L_GammaCorrectBitmap(&g, 200), SUCCESS);
    EXPECT_EQ(Colours(g), (std::vector<ColorRef>{RGBColor(0, 64, 160), RGBColor(240, 255, 0)}));
    // A colour between the primaries: hue 20°, turned by 120° to 140°.
    BitmapHandle h = Row({RGBColor(200, 100, 50), RGBColor(90, 90, 90)});
    ASSERT_EQ(L_ChangeBitmapHue(&h, 1200), SUCCESS);
    EXPECT_EQ(Colours(h), (std::vector<ColorRef>{RGBColor(50, 200, 100), RGBColor(90, 90, 90)}));
    // Turning back by the same amount restores the exact bytes, so the two turns lose nothing to
    // rounding for this colour.
    ASSERT_EQ(L_ChangeBitmapHue(&h, -1200), SUCCESS);
    EXPECT_EQ(L_GetPixelColor(&h, 0, 0), RGBColor(200, 100, 50));
    // Middle channels landing on an exact half round up: hue 220° + 30° puts red at
    // 3 · 1/6 = 0.5 → 1; 240° + 137° puts green at 30 · 0.2833… = 8.5 → 9.
    BitmapHandle ties = Row({RGBColor(0, 1, 3)});
    ASSERT_EQ(L_ChangeBitmapHue(&ties, 300), SUCCESS);
    EXPECT_EQ(L_GetPixelColor(&ties, 0, 0), RGBColor(1, 0, 3));
    ties = Row({RGBColor(0, 0, 30)});
    ASSERT_EQ(L_ChangeBitmapHue(&ties, 1370), SUCCESS);
    EXPECT_EQ(L_GetPixelColor(&ties, 0, 0), RGBColor(30, 9, 0));
}

// Both halftone types must map flat black to all black and flat white to all white. Mid-tones are
// checked by their share of white pixels, not by pattern.
TEST(Colour, HalfToneIsOneBitWithTheBrightnessAsCoverage) {
    auto flat = [](int w, int h, int v) {
        BitmapHandle b;
        EXPECT_EQ(L_CreateBitmap(&b, 1, w, h, 24), SUCCESS);
        EXPECT_EQ(L_FillBitmap(&b, RGBColor(v, v, v)), SUCCESS);
        return b;
    };
    // Counts only pixels that are exactly white. On the one-bit result every pixel is either black
    // or white, so this share is the coverage.
    auto whiteShare = [](const BitmapHandle& b) {
        int white = 0;
        for (int y = 0; y < b.Height; ++y)
            for (int x = 0; x < b.Width; ++x) white += L_GetPixelColor(&b, x, y) == 0xFFFFFF;
        return double(white) / (b.Width * b.Height);
    };
    for (int type : {HT_VIEW, HT_PRINT}) {
        SCOPED_TRACE(type);
        BitmapHandle black = flat(16, 16, 0), white = flat(16, 16, 255);
        ASSERT_EQ(L_HalfToneBitmap(&black, type, 0, 1), SUCCESS);
        ASSERT_EQ(L_HalfToneBitmap(&white, type, 0, 1), SUCCESS);
        EXPECT_EQ(black.BitsPerPixel, 1);
        // The one-bit palette is black at index 0 and white at index 1.
        EXPECT_EQ(black.Palette, (ColorPalette{RgbQuad{0, 0, 0, 0}, RgbQuad{255, 255, 255, 0}}));
        EXPECT_EQ(whiteShare(black), 0.0);
        EXPECT_EQ(whiteShare(white), 1.0);
    }
    // The Bayer thresholds 2, 6, … 254 put exactly half of mid-grey at white.
    BitmapHandle grey = flat(16, 16, 128);
    ASSERT_EQ(L_HalfToneBitmap(&grey, HT_VIEW, 0, 1), SUCCESS);
    EXPECT_EQ(whiteShare(grey), 0.5);
    // HT_PRINT, called with 4500 and 2, is held only to the brightness: 191/255 ≈ 0.749, within
    // 0.05 of three quarters. A 96-pixel square gives the pattern room to average out.
    BitmapHandle light = flat(96, 96, 191);
    ASSERT_EQ(L_HalfToneBitmap(&light, HT_PRINT, 4500, 2), SUCCESS);
    EXPECT_NEAR(whiteShare(light), 0.75, 0.05);
}

TEST(Colour, RedEyeTurnsOnlyRedPixels) {
    // A pupil's red reflection, skin, and a white highlight.
    BitmapHandle b = Row({RGBColor(200, 40, 50), RGBColor(220, 160, 130), RGBColor(250, 250, 250)});
    BitmapHandle none = b;
    ASSERT_EQ(L_RemoveRedeyeBitmap(&b, RGBColor(255, 255, 255), 145, 100), SUCCESS);
    // Redness 200 − 45 ≥ 256 − 145: the pupil takes white shaded by (40 + 50) / 2.
    EXPECT_EQ(Colours(b), (std::vector<ColorRef>{RGBColor(45, 45, 45), RGBColor(220, 160, 130),
                                                 RGBColor(250, 250, 250)}));
    BitmapHandle brown = Row({RGBColor(200, 40, 50)});
    ASSERT_EQ(L_RemoveRedeyeBitmap(&brown, RGBColor(120, 80, 40), 145, 200), SUCCESS);
    // 120 · 45 / 255 · 2 = 42.4, 28.2, 14.1.
    EXPECT_EQ(L_GetPixelColor(&brown, 0, 0), RGBColor(42, 28, 14));
    // By the rule above, a threshold of 0 asks for redness of at least 256, which no 8-bit pixel
    // can reach, so even the pupil stays as it was.
    ASSERT_EQ(L_RemoveRedeyeBitmap(&none, RGBColor(0, 0, 0), 0, 100), SUCCESS);
    EXPECT_EQ(L_GetPixelColor(&none, 0, 0), RGBColor(200, 40, 50));
}

// On an 8-bit palette bitmap, invert rewrites the palette entries and leaves the index bytes
// untouched.
TEST(Colour, PaletteBitmapsChangeThePaletteAndKeepTheIndices) {
    const BitmapHandle original = kivo::test::MakePhotoFixtureAtDepth(12, 9, 8);
    BitmapHandle b = original;
    ASSERT_EQ(L_InvertBitmap(&b), SUCCESS);
    ASSERT_EQ(b.BitsPerPixel, 8);
    // At 8 bits per pixel, the 12 columns are exactly 12 bytes per row, so memcmp covers every
    // index.
    for (int y = 0; y < 9; ++y) EXPECT_EQ(0, std::memcmp(b.Row(y), original.Row(y), 12));
    ASSERT_EQ(b.Palette.size(), original.Palette.size());
    for (size_t i = 0; i < b.Palette.size(); ++i) {
        EXPECT_EQ(b.Palette[i].Red, 255 - original.Palette[i].Red);
        EXPECT_EQ(b.Palette[i].Blue, 255 - original.Palette[i].Blue);
    }
}

TEST(Colour, SixteenBitAndAlphaPictures) {
    BitmapHandle b16 = kivo::test::MakePhotoFixtureAtDepth(6, 4, 16);
    const ColorRef before = L_GetPixelColor(&b16, 2, 1);
    // Inverting a 16-bit picture gives 24 bits. XOR with 0xFFFFFF is 255 − v for each channel,
    // which makes it the same inversion as on 24 bits.
    ASSERT_EQ(L_InvertBitmap(&b16), SUCCESS);
    EXPECT_EQ(b16.BitsPerPixel, 24);
    EXPECT_EQ(L_GetPixelColor(&b16, 2, 1), 0xFFFFFFu ^ before);

    BitmapHandle b32 = kivo::test::MakePhotoFixtureAtDepth(6, 4, 32);
    const BitmapHandle original = b32;
    ASSERT_EQ(L_PosterizeBitmap(&b32, 3), SUCCESS);
    // The alpha byte sits at offset 3 of each 4-byte pixel; posterizing must leave it exactly as
    // it was.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(b32.Row(y)[4 * x + 3], original.Row(y)[4 * x + 3]);
}

// Every input depth from 1 to 32 bits gives 8 bits with a full 256-entry grey palette.
TEST(Colour, GrayScaleGivesEightBitGreyFromAnyDepth) {
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(bpp);
        const BitmapHandle original = kivo::test::MakePhotoFixtureAtDepth(9, 5, bpp);
        BitmapHandle b = original;
        ASSERT_EQ(L_GrayScaleBitmap(&b, 8), SUCCESS);
        ASSERT_EQ(b.BitsPerPixel, 8);
        ASSERT_EQ(b.Palette.size(), 256u);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x) {
                const ColorRef c = L_GetPixelColor(&original, x, y);
                // Integer luma with +500 for rounding to nearest, in the same weights as the
                // saturation comment. For (0, 63, 64) this is (36981 + 7296 + 500) / 1000 = 44.
                const int luma =
                    (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114 + 500) / 1000;
                EXPECT_EQ(L_GetPixelColor(&b, x, y), RGBColor(luma, luma, luma));
            }
    }
    BitmapHandle b = Row({0});
    // Only 8 is accepted as the grey depth here, and 16 is refused.
    EXPECT_EQ(L_GrayScaleBitmap(&b, 16), ERROR_INV_PARAMETER);
}

TEST(Colour, OutOfRangeArgumentsAreRefused) {
    BitmapHandle b = Row({RGBColor(1, 2, 3)});
    // Posterize takes 2 to 64 levels: 1 and 65 are refused, while 2 and 4 work above. Solarize
    // accepts 0 and 128 but refuses 256, and saturation refuses anything below −1000.
    EXPECT_EQ(L_PosterizeBitmap(&b, 1), ERROR_INV_PARAMETER);
    EXPECT_EQ(L_PosterizeBitmap(&b, 65), ERROR_INV_PARAMETER);
    EXPECT_EQ(L_SolarizeBitmap(&b, 256), ERROR_INV_PARAMETER);
    EXPECT_EQ(L_ChangeBitmapSaturation(&b, -1001), ERROR_INV_PARAMETER);
    // Refused calls leave the pixels as they were.
    EXPECT_EQ(L_GetPixelColor(&b, 0, 0), RGBColor(1, 2, 3));
    BitmapHandle empty;
    // An unallocated handle is reported as ERROR_NO_BITMAP rather than as a bad parameter.
    EXPECT_EQ(L_InvertBitmap(&empty), ERROR_NO_BITMAP);
}

}  // namespace

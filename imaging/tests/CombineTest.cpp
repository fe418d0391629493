/*
 * Checks L_CombineBitmap, L_FeatherAlphaBlendBitmap and L_StretchAlphaBlendBitmap against results
 * worked out by hand or built from simpler calls. Row and the photo fixtures supply small inputs
 * for the combine tests: every operation code on two-pixel rows, clipping of the asked rectangle,
 * an 8-bit source, a bitmap combined with itself, a 32-bit destination, and masked blends.
 * BorderFixture makes soft-edged borders, and StretchThenBlend is the reference that
 * L_StretchAlphaBlendBitmap must match byte for byte. The stretch runs cover every size, depth and
 * resize flag, alternating hand-written SIMD and the progress callback. The last test checks that
 * a bitmap region limits the change and that bad arguments are refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kivo/imaging/Bitmap.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/Combine.h"
#include "kivo/imaging/Geometry.h"
#include "kivo/imaging/Region.h"
#include "effects/EffectSupport.h"
#include "support/PhotoFixture.h"

namespace {

// Builds a bitmap one pixel high with one pixel per colour, left to right. EXPECT rather than
// ASSERT lets it still return a handle when a call fails.
BitmapHandle Row(const std::vector<ColorRef>& colours, int bpp = 24) {
    BitmapHandle b;
    EXPECT_EQ(L_CreateBitmap(&b, 1, int(colours.size()), 1, bpp), SUCCESS);
    for (size_t i = 0; i < colours.size(); ++i)
        EXPECT_EQ(L_PutPixelColor(&b, int(i), 0, colours[i]), SUCCESS);
    return b;
}

// Destination and source channel pairs that reach every clamp and the zero divisors.
const std::vector<ColorRef> Dst = {RGBColor(200, 100, 0), RGBColor(10, 0, 255)};
const std::vector<ColorRef> Src = {RGBColor(100, 200, 50), RGBColor(0, 0, 128)};

// Worked examples: ADD clamps 200+100 to 255; SUBSRC is d−s floored at 0 (255−128 = 127, 100−200 →
// 0); SUBDST is s−d; AVERAGE rounds halves up ((255+128)/2 = 191.5 → 192).
TEST(Combine, EveryOperationCodeByHand) {
    struct Case {
        int Op;
        std::vector<ColorRef> Expected;
    } cases[] = {
        {CB_OP_ADD, {RGBColor(255, 255, 50), RGBColor(10, 0, 255)}},
        {CB_OP_AND, {RGBColor(200 & 100, 100 & 200, 0), RGBColor(0, 0, 128)}},
        {CB_OP_OR, {RGBColor(200 | 100, 100 | 200, 50), RGBColor(10, 0, 255)}},
        {CB_OP_XOR, {RGBColor(200 ^ 100, 100 ^ 200, 50), RGBColor(10, 0, 127)}},
        {CB_OP_SUBSRC, {RGBColor(100, 0, 0), RGBColor(10, 0, 127)}},
        {CB_OP_SUBDST, {RGBColor(0, 100, 50), RGBColor(0, 0, 0)}},
        // d·s/255 rounded: 20000/255 = 78.4, 32640/255 = 128.
        {CB_OP_MULTIPLY, {RGBColor(78, 78, 0), RGBColor(0, 0, 128)}},
        // d·255/s: 510, 127.5 → 128, 0; a zero divisor gives white.
        {CB_OP_DIVDST, {RGBColor(255, 128, 0), RGBColor(255, 255, 255)}},
        // s·255/d: 127.5 → 128, 510, s/0; 0/10, 0/0, 128·255/255.
        {CB_OP_DIVSRC, {RGBColor(128, 255, 255), RGBColor(0, 255, 128)}},
        {CB_OP_AVERAGE, {RGBColor(150, 150, 25), RGBColor(5, 0, 192)}},
        {CB_OP_MINIMUM, {RGBColor(100, 100, 0), RGBColor(0, 0, 128)}},
        {CB_OP_MAXIMUM, {RGBColor(200, 200, 50), RGBColor(10, 0, 255)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Op);
        // A fresh destination for each case, since the combine writes into d.
        BitmapHandle d = Row(Dst);
        const BitmapHandle s = Row(Src);
        ASSERT_EQ(L_CombineBitmap(&d, 0, 0, 2, 1, &s, 0, 0, c.Op), SUCCESS);
        EXPECT_EQ(L_GetPixelColor(&d, 0, 0), c.Expected[0]);
        EXPECT_EQ(L_GetPixelColor(&d, 1, 0), c.Expected[1]);
    }
    BitmapHandle d = Row(Dst);
    const BitmapHandle s = Row(Src);
    EXPECT_EQ(L_CombineBitmap(&d, 0, 0, 2, 1, &s, 0, 0, 0x0C00), ERROR_INV_PARAMETER);
    EXPECT_EQ(L_CombineBitmap(&d, 0, 0, 2, 1, &s, 0, 0, 0x0101), ERROR_INV_PARAMETER);
}

TEST(Combine, RectanglesAreClippedToBothBitmaps) {
    const BitmapHandle src = kivo::test::MakePhotoFixture(5, 4, 2);
    const BitmapHandle original = kivo::test::MakePhotoFixture(8, 6);
    BitmapHandle dst = original;
    // Asked: 10 × 10 at dst (6, -1) from src (0, 0); what lies in both is dst x 6..7, y 0..2
    // from src x 0..1, y 1..3.
    ASSERT_EQ(L_CombineBitmap(&dst, 6, -1, 10, 10, &src, 0, 0, CB_OP_MAXIMUM), SUCCESS);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const ColorRef d = L_GetPixelColor(&original, x, y);
            ColorRef expected = d;
            // Only dst x 6..7, y 0..2 were changed; dst (x, y) read src (x−6, y+1), so dst (7, 0)
            // took src (1, 1).
            if (x >= 6 && y <= 2) {
                const ColorRef s = L_GetPixelColor(&src, x - 6, y + 1);
                expected = RGBColor(std::max(GetRValue(d), GetRValue(s)),
                                    std::max(GetGValue(d), GetGValue(s)),
                                    std::max(GetBValue(d), GetBValue(s)));
            }
            EXPECT_EQ(L_GetPixelColor(&dst, x, y), expected) << x << "," << y;
        }
    // Nothing lies in both (dst x 6.. needs src x -2..): nothing changes.
    const BitmapHandle before = dst;
    // A source origin left of the bitmap and a destination origin at x = 8, past the last column,
    // both clip to nothing and still return SUCCESS.
    ASSERT_EQ(L_CombineBitmap(&dst, 6, 0, 10, 10, &src, -2, 0, CB_OP_ADD), SUCCESS);
    ASSERT_EQ(L_CombineBitmap(&dst, 8, 0, 4, 4, &src, 0, 0, CB_OP_ADD), SUCCESS);
    // Compares the first 24 bytes of each row: eight pixels at three bytes each.
    for (int y = 0; y < 6; ++y) EXPECT_EQ(0, std::memcmp(dst.Row(y), before.Row(y), 8 * 3));
}

TEST(Combine, SourceAtAnyDepthAndTheSameHandle) {
    BitmapHandle d = Row(Dst);
    const BitmapHandle s8 = Row(Src, 8);  // a grey-ramp palette: the nearest greys
    const ColorRef grey0 = L_GetPixelColor(&s8, 0, 0);
    ASSERT_EQ(L_CombineBitmap(&d, 0, 0, 1, 1, &s8, 0, 0, CB_OP_MINIMUM), SUCCESS);
    // The destination's blue is 0, so the minimum's blue is 0 whatever grey the palette gave.
    EXPECT_EQ(L_GetPixelColor(&d, 0, 0), RGBColor(std::min(200, int(GetRValue(grey0))),
                                                  std::min(100, int(GetGValue(grey0))), 0));

    // Combined with itself shifted by one: each pixel added to its left neighbour as it was.
    BitmapHandle self = Row({RGBColor(10, 20, 30), RGBColor(1, 2, 3), RGBColor(100, 100, 100)});
    // Pixel 2 must be 100 plus pixel 1 as it was before (1, 2, 3), giving 101, 102, 103. Reading
    // the already-written 11, 22, 33 would give 111, 122, 133, so the source must be read before
    // it is overwritten.
    ASSERT_EQ(L_CombineBitmap(&self, 1, 0, 2, 1, &self, 0, 0, CB_OP_ADD), SUCCESS);
    EXPECT_EQ(L_GetPixelColor(&self, 1, 0), RGBColor(11, 22, 33));
    EXPECT_EQ(L_GetPixelColor(&self, 2, 0), RGBColor(101, 102, 103));
}

TEST(Combine, AlphaOfTheDestinationIsKept) {
    BitmapHandle d = kivo::test::MakePhotoFixtureAtDepth(6, 3, 32);
    const BitmapHandle original = d;
    const BitmapHandle s = kivo::test::MakePhotoFixture(6, 3, 3);
    ASSERT_EQ(L_CombineBitmap(&d, 0, 0, 6, 3, &s, 0, 0, CB_OP_AVERAGE), SUCCESS);
    ASSERT_EQ(d.BitsPerPixel, 32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(d.Row(y)[4 * x + 3], original.Row(y)[4 * x + 3]);
}

TEST(Combine, FeatherAlphaBlendMixesByTheMask) {
    BitmapHandle d = Row({RGBColor(100, 100, 100), RGBColor(100, 100, 100), RGBColor(100, 100, 100),
                          RGBColor(1, 2, 3)});
    const BitmapHandle s =
        Row({RGBColor(200, 0, 50), RGBColor(200, 0, 50), RGBColor(200, 0, 50), RGBColor(9, 9, 9)});
    BitmapHandle mask;
    ASSERT_EQ(L_CreateBitmap(&mask, 1, 4, 1, 8), SUCCESS);
    const uint8_t m[4] = {0, 255, 128, 255};
    // Mask bytes 0, 255 and 128 give no source, all source and about half. The fourth byte is 255
    // but lies outside the asked width.
    std::memcpy(mask.Row(0), m, 4);
    // Only the first three pixels are asked for.
    ASSERT_EQ(L_FeatherAlphaBlendBitmap(&d, 0, 0, 3, 1, &s, 0, 0, &mask), SUCCESS);
    EXPECT_EQ(L_GetPixelColor(&d, 0, 0), RGBColor(100, 100, 100));
    EXPECT_EQ(L_GetPixelColor(&d, 1, 0), RGBColor(200, 0, 50));
    // 100 + (s − 100) · 128/255: 150.2, 49.8, 74.9.
    EXPECT_EQ(L_GetPixelColor(&d, 2, 0), RGBColor(150, 50, 75));
    EXPECT_EQ(L_GetPixelColor(&d, 3, 0), RGBColor(1, 2, 3));

    // Placed at an offset: the source and mask are read from their own origin.
    BitmapHandle big = kivo::test::MakePhotoFixture(6, 4);
    const BitmapHandle before = big;
    // The four asked pixels clip to dst x 4..5 of a six-wide bitmap. Dst x 4 takes mask byte 0
    // (value 0) and stays as it was; dst x 5 takes mask byte 1 (255) and source pixel 1.
    ASSERT_EQ(L_FeatherAlphaBlendBitmap(&big, 4, 2, 4, 1, &s, 0, 0, &mask), SUCCESS);
    EXPECT_EQ(L_GetPixelColor(&big, 4, 2), L_GetPixelColor(&before, 4, 2));
    EXPECT_EQ(L_GetPixelColor(&big, 5, 2), RGBColor(200, 0, 50));
    EXPECT_EQ(L_GetPixelColor(&big, 5, 1), L_GetPixelColor(&before, 5, 1));
    // Row's default depth makes this mask a 24-bit, one-pixel bitmap, unlike the 8-bit mask above.
    BitmapHandle wrongMask = Row({0});
    EXPECT_EQ(L_FeatherAlphaBlendBitmap(&big, 0, 0, 1, 1, &s, 0, 0, &wrongMask),
              ERROR_INV_PARAMETER);
}

}  // namespace

namespace {

// A border-like picture: opaque round the edge, clear in the middle, soft in between, and a
// speckle of in-between alpha over the edge, so the blend meets all three kinds of pixel.
BitmapHandle BorderFixture(int width, int height, int bitsPerPixel) {
    BitmapHandle b = kivo::test::MakePhotoFixtureAtDepth(width, height, 32, 7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Distance to the nearest side. The band widths below come from width alone, even for
            // distances measured from the top or bottom.
            const int edge = std::min({x, y, width - 1 - x, height - 1 - y});
            // For width 40: edge 0..4 is opaque, edge 5..9 falls 255, 215, 175, 135, 95, and edge
            // 10 and up is clear.
            int a = edge < width / 8 ? 255 : edge < width / 4 ? 255 - 40 * (edge - width / 8) : 0;
            if (edge < width / 4 && (x * 7 + y * 13) % 11 == 0) a = (x * 31 + y * 17) % 256;
            // The clamp matters for wide borders. At width 120 the band runs to edge 29, where 255
            // − 40·14 = −305 becomes 0.
            b.Row(y)[4 * x + 3] = uint8_t(std::clamp(a, 0, 255));
        }
    // Other depths come back as a converted copy in a separate handle, returned in place of the
    // 32-bit one.
    if (bitsPerPixel != 32) {
        BitmapHandle lower;
        EXPECT_EQ(L_ColorResBitmap(&b, &lower, bitsPerPixel, CRF_BYTEORDERBGR), SUCCESS);
        return lower;
    }
    return b;
}

// What stretching and blending meant before it was one step: a stretched copy, its alpha, the
// masked blend.
BitmapHandle StretchThenBlend(BitmapHandle picture, const BitmapHandle& border, int flags) {
    BitmapHandle stretched = border, alpha;
    // Resized to the picture's size, so the blend below covers the whole picture from its origin.
    EXPECT_EQ(L_SizeBitmap(&stretched, picture.Width, picture.Height, flags), SUCCESS);
    EXPECT_EQ(L_GetBitmapAlpha(&stretched, &alpha), SUCCESS);
    EXPECT_EQ(L_FeatherAlphaBlendBitmap(&picture, 0, 0, stretched.Width, stretched.Height,
                                        &stretched, 0, 0, &alpha),
              SUCCESS);
    return picture;
}

// Counts the status callbacks through the user pointer and returns SUCCESS each time.
int CountCalls(int, void* calls) {
    ++*static_cast<int*>(calls);
    return SUCCESS;
}

}  // namespace

TEST(Combine, StretchAlphaBlendIsTheStretchedCopyBlendedThroughItsAlpha) {
    struct Size {
        int Width, Height;
    };
    // Enlarged (as a border over a photo), reduced, unchanged, one row.
    const std::pair<Size, Size> sizes[] = {
        {{37, 23}, {301, 203}}, {{120, 90}, {41, 30}}, {{40, 30}, {40, 30}}, {{16, 4}, {90, 1}}};
    // Every size, depth and method; the in-place and the built-aside path (a progress callback)
    // and the plain and hand-written resize loops take turns.
    int turn = 0;
    for (const auto& [borderSize, pictureSize] : sizes)
        for (int borderDepth : {32, 24, 8}) {
            const BitmapHandle border =
                BorderFixture(borderSize.Width, borderSize.Height, borderDepth);
            for (int pictureDepth : {24, 32, 8}) {
                const BitmapHandle picture = kivo::test::MakePhotoFixtureAtDepth(
                    pictureSize.Width, pictureSize.Height, pictureDepth, 3);
                for (int flags : {SIZE_BICUBIC, SIZE_RESAMPLE, SIZE_NORMAL}) {
                    // Turns 0, 1, 2, 3 give hand SIMD alone, plain alone, hand SIMD with progress,
                    // plain with progress. Each combination therefore comes round every four runs.
                    const bool handSimd = turn % 2 == 0, callback = turn / 2 % 2 == 1;
                    ++turn;
                    SCOPED_TRACE(testing::Message()
                                 << borderSize.Width << "x" << borderSize.Height << "@"
                                 << borderDepth << " over " << pictureSize.Width << "x"
                                 << pictureSize.Height << "@" << pictureDepth << " flags " << flags
                                 << (handSimd ? "" : " plain")
                                 << (callback ? " with progress" : ""));
                    // The reference is built before the SIMD switch and the callback are changed,
                    // so only the call under test runs with them.
                    const BitmapHandle expected = StretchThenBlend(picture, border, flags);
                    kivo::effects::AllowHandSimd(handSimd);
                    int calls = 0;
                    L_SetStatusCallBack(callback ? CountCalls : nullptr, &calls);
                    BitmapHandle got = picture;
                    const int status = L_StretchAlphaBlendBitmap(&got, &border, flags);
                    // Both settings are restored before any ASSERT can return, so a failure does
                    // not carry them into later runs.
                    L_SetStatusCallBack(nullptr);
                    kivo::effects::AllowHandSimd(true);
                    ASSERT_EQ(status, SUCCESS);
                    ASSERT_EQ(got.BitsPerPixel, expected.BitsPerPixel);
                    // The result keeps the picture's size, not the border's.
                    ASSERT_EQ(got.Width, pictureSize.Width);
                    ASSERT_EQ(got.Height, pictureSize.Height);
                    for (int y = 0; y < got.Height; ++y) {
                        // Compares whole lines, BytesPerLine bytes each, padding included.
                        ASSERT_EQ(std::memcmp(got.Row(y), expected.Row(y),
                                              size_t(got.BytesPerLine)),
                                  0)
                            << "row " << y;
                    }
                    if (callback) {
                        EXPECT_GT(calls, 0);
                    }
                }
            }
        }
}

TEST(Combine, StretchAlphaBlendKeepsWhatLiesOutsideTheRegionAndRefusesBadArguments) {
    BitmapHandle picture = kivo::test::MakePhotoFixture(60, 40, 5);
    const BitmapRect inside{10, 5, 50, 30};
    ASSERT_EQ(L_SetBitmapRgnEllipse(&picture, nullptr, &inside, L_RGN_SET), SUCCESS);
    const BitmapHandle before = picture;
    const BitmapHandle border = BorderFixture(40, 24, 32);
    ASSERT_EQ(L_StretchAlphaBlendBitmap(&picture, &border, SIZE_BICUBIC), SUCCESS);
    BitmapHandle whole = before;
    // Without the region the same call gives the reference for pixels inside it.
    whole.Region.reset();
    ASSERT_EQ(L_StretchAlphaBlendBitmap(&whole, &border, SIZE_BICUBIC), SUCCESS);
    ASSERT_TRUE(picture.Region);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) {
            // L_IsPtInBitmapRgn takes the row before the column, unlike L_GetPixelColor.
            const bool in = L_IsPtInBitmapRgn(&picture, y, x);
            ASSERT_EQ(L_GetPixelColor(&picture, x, y), L_GetPixelColor(in ? &whole : &before, x, y))
                << x << "," << y;
        }
    // The region's middle row: the border's opaque left edge changed it, its clear middle not.
    EXPECT_TRUE(L_IsPtInBitmapRgn(&picture, 17, 11));
    // Row 17, column 11 lies in the border's opaque left band once stretched, so the pixel must
    // differ; (30, 20) lies in its clear middle and must not.
    EXPECT_NE(L_GetPixelColor(&picture, 11, 17), L_GetPixelColor(&before, 11, 17));
    EXPECT_EQ(L_GetPixelColor(&picture, 30, 20), L_GetPixelColor(&before, 30, 20));

    BitmapHandle empty;
    // An empty handle is refused with ERROR_NO_BITMAP on either side.
    EXPECT_EQ(L_StretchAlphaBlendBitmap(&picture, &empty, SIZE_BICUBIC), ERROR_NO_BITMAP);
    EXPECT_EQ(L_StretchAlphaBlendBitmap(&empty, &border, SIZE_BICUBIC), ERROR_NO_BITMAP);
    // These flag values are refused with ERROR_INV_PARAMETER, unlike the SIZE_ flags used above.
    EXPECT_EQ(L_StretchAlphaBlendBitmap(&picture, &border, 3), ERROR_INV_PARAMETER);
    EXPECT_EQ(L_StretchAlphaBlendBitmap(&picture, &border, 5), ERROR_INV_PARAMETER);
}

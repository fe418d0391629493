/*
 * Tests the bitmap geometry operations: quarter and half turns, flips and reverses, rotation by
 * any angle with and without resizing, shear, and resizing by each method, along with refusal of
 * bad arguments. Most tests build a fixture with MakePhotoFixture or MakePhotoFixtureAtDepth and
 * turn a copy. They then map each result pixel back to its source coordinate by hand and compare
 * L_GetPixelColor on both bitmaps. SamePixels compares only the bits that pixels occupy, and
 * PaddingIsClear checks that everything after them is zero. One test switches the hand-written
 * SIMD loops off and turns them back on after its loops.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "effects/EffectSupport.h"
#include "kivo/imaging/Bitmap.h"
#include "kivo/imaging/Geometry.h"
#include "support/PhotoFixture.h"
#include "support/PnmWrite.h"

namespace {

using kivo::test::MakePhotoFixture;
using kivo::test::MakePhotoFixtureAtDepth;

// Whole stored rows (without padding) and palettes equal.
bool SamePixels(const BitmapHandle& a, const BitmapHandle& b) {
    // Size and depth must match before rows are compared, so that both bitmaps' rows hold the same
    // number of pixel bits.
    if (a.Width != b.Width || a.Height != b.Height || a.BitsPerPixel != b.BitsPerPixel)
        return false;
    if (a.Palette != b.Palette) return false;
    // Meaningful bits per row. For example, 13 pixels at 4 bits give 52 bits: memcmp checks 6
    // whole bytes, then 4 bits of the seventh are compared under a mask.
    const size_t bits = size_t(a.Width) * size_t(a.BitsPerPixel);
    for (int y = 0; y < a.Height; ++y) {
        if (std::memcmp(a.Row(y), b.Row(y), bits / 8)) return false;
        if (bits % 8) {
            // Keeps the top bits % 8 bits of the partial byte, which is where the last pixels sit.
            // For 52 bits, 0xFF << 4 truncates to 0xF0, so the low nibble (padding) is ignored.
            const uint8_t mask = uint8_t(0xFF << (8 - bits % 8));
            if ((a.Row(y)[bits / 8] & mask) != (b.Row(y)[bits / 8] & mask)) return false;
        }
    }
    return true;
}

// The packed palette depths 1 and 4 have rows that can end inside a byte, while the others are
// whole bytes per pixel.
const int AllDepths[] = {1, 4, 8, 16, 24, 32};

TEST(Geometry, QuarterTurnsMovePixelsExactlyAtEveryDepth) {
    for (int bpp : AllDepths) {
        SCOPED_TRACE("bpp " + std::to_string(bpp));
        // Odd sizes, and widths that end inside a byte at 1 and 4 bits.
        const BitmapHandle original = MakePhotoFixtureAtDepth(13, 7, bpp);
        BitmapHandle b = original;
        // Angles are in hundredths of a degree, so 9000 is a quarter turn clockwise.
        ASSERT_EQ(L_RotateBitmap(&b, 9000, ROTATE_RESIZE, 0), SUCCESS);
        // ROTATE_RESIZE swaps the sides, so 13×7 becomes 7×13. New (x, y) reads the original at
        // (y, 6 − x), 6 being the old last row; new (0, 0) reads old (0, 6).
        EXPECT_EQ(b.Width, 7);
        EXPECT_EQ(b.Height, 13);
        EXPECT_EQ(b.BitsPerPixel, bpp);
        // Clockwise: the old bottom-left corner is the new top-left.
        for (int y = 0; y < b.Height; ++y)
            for (int x = 0; x < b.Width; ++x)
                ASSERT_EQ(L_GetPixelColor(&b, x, y), L_GetPixelColor(&original, y, 6 - x))
                    << x << "," << y;
        // Three more quarter turns make a full turn, so the stored bits and palette must equal the
        // original's exactly.
        for (int i = 0; i < 3; ++i) ASSERT_EQ(L_RotateBitmap(&b, 9000, ROTATE_RESIZE, 0), SUCCESS);
        EXPECT_TRUE(SamePixels(b, original));

        // A half turn equals a vertical flip plus a horizontal reverse, and both routes must give
        // identical bits.
        BitmapHandle half = original, flipped = original;
        ASSERT_EQ(L_RotateBitmap(&half, 18000, ROTATE_RESIZE, 0), SUCCESS);
        ASSERT_EQ(L_FlipBitmap(&flipped), SUCCESS);
        ASSERT_EQ(L_ReverseBitmap(&flipped), SUCCESS);
        EXPECT_TRUE(SamePixels(half, flipped));

        // A negative quarter turn followed by three positive ones nets two quarter turns. This
        // checks that negative angles and 27000 land on the same half turn.
        BitmapHandle left = original;
        ASSERT_EQ(L_RotateBitmap(&left, -9000, ROTATE_RESIZE, 0), SUCCESS);
        ASSERT_EQ(L_RotateBitmap(&left, 27000, ROTATE_RESIZE, 0), SUCCESS);
        EXPECT_TRUE(SamePixels(left, half));
    }
}

// The bits and bytes after the last pixel of every row are zero.
bool PaddingIsClear(const BitmapHandle& b) {
    // Counterpart of the mask in SamePixels. For 52 bits, the low nibble 0x0F of byte 6 and every
    // byte from 7 up to BytesPerLine must be zero.
    const size_t bits = size_t(b.Width) * size_t(b.BitsPerPixel);
    for (int y = 0; y < b.Height; ++y) {
        const uint8_t* row = b.Row(y);
        if (bits % 8 && (row[bits / 8] & (0xFF >> (bits % 8)))) return false;
        for (size_t i = (bits + 7) / 8; i < size_t(b.BytesPerLine); ++i)
            if (row[i]) return false;
    }
    return true;
}

// Pictures larger than the tiles of the quarter turn, with rows and columns left over at both
// ends, an odd and an even height for the half turn's middle row, and widths whose 24-bit rows
// have no padding (the last column is read, and the last pixel of a row written, without a byte
// beyond it; the sanitizer build sees a stray one). The source rows' padding is dirty: the
// turned rows must not carry it. With and without the hand-written SIMD loops.
// Turns and mirrors (which work in the picture's own rows) at every depth.
TEST(Geometry, TurnsAreExactAcrossTilesAndLeaveThePaddingClear) {
    struct Size {
        int W, H;
    };
    // 1×5 and 7×1 give single-column and single-row pictures, where a turn yields one row or one
    // column.
    const Size sizes[] = {{133, 516}, {68, 131}, {1, 5}, {7, 1}};
    struct Turn {
        int Angle;  // 0: the mirrors, by Apply
        // SourceX and SourceY map a result pixel back to the original, given the original's w and
        // h. For 9000 on 133×516, result (0, 0) reads (0, 515).
        int (*SourceX)(int x, int y, int w, int h);
        int (*SourceY)(int x, int y, int w, int h);
        // A null Apply means L_RotateBitmap with Angle. The mirrors have Angle 0, so the quarter
        // check below keeps their size unchanged.
        int (*Apply)(BitmapHandle* b) = nullptr;
    };
    const Turn turns[] = {
        {9000, [](int, int y, int, int) { return y; },
         [](int x, int, int, int h) { return h - 1 - x; }},
        {18000, [](int x, int, int w, int) { return w - 1 - x; },
         [](int, int y, int, int h) { return h - 1 - y; }},
        {-9000, [](int, int y, int w, int) { return w - 1 - y; },
         [](int x, int, int, int) { return x; }},
        {0, [](int x, int, int, int) { return x; },
         [](int, int y, int, int h) { return h - 1 - y; }, L_FlipBitmap},
        {0, [](int x, int, int w, int) { return w - 1 - x; },
         [](int, int y, int, int) { return y; }, L_ReverseBitmap},
    };
    // AllowHandSimd is a global switch; each depth, size and turn runs once with the hand loops
    // and once with the portable code.
    for (const bool simd : {true, false}) {
        kivo::effects::AllowHandSimd(simd);
        for (int bpp : AllDepths) {
            for (const Size& size : sizes) {
                BitmapHandle original = MakePhotoFixtureAtDepth(size.W, size.H, bpp);
                const size_t bits = size_t(size.W) * size_t(bpp);
                for (int y = 0; y < size.H; ++y) {
                    uint8_t* row = original.Row(y);
                    // Dirties the source padding: the unused low bits of the partial byte are set
                    // and the remaining bytes become 0xA5. A turn that copies source padding into
                    // its rows then fails PaddingIsClear.
                    if (bits % 8) row[bits / 8] |= uint8_t(0xFF >> (bits % 8));
                    std::memset(row + (bits + 7) / 8, 0xA5,
                                size_t(original.BytesPerLine) - (bits + 7) / 8);
                }
                for (const Turn& t : turns) {
                    SCOPED_TRACE(std::string(simd ? "simd" : "portable") + ", bpp " +
                                 std::to_string(bpp) + ", " + std::to_string(size.W) + "x" +
                                 std::to_string(size.H) + ", angle " + std::to_string(t.Angle) +
                                 (t.Apply == L_FlipBitmap      ? " (flip)"
                                  : t.Apply == L_ReverseBitmap ? " (reverse)"
                                                               : ""));
                    BitmapHandle b = original;
                    // Mirrors run through their own function; the turns run through L_RotateBitmap
                    // with resizing.
                    ASSERT_EQ(t.Apply ? t.Apply(&b) : L_RotateBitmap(&b, t.Angle, ROTATE_RESIZE, 0),
                              SUCCESS);
                    const bool quarter = t.Angle == 9000 || t.Angle == -9000;
                    ASSERT_EQ(b.Width, quarter ? size.H : size.W);
                    ASSERT_EQ(b.Height, quarter ? size.W : size.H);
                    ASSERT_EQ(b.BitsPerPixel, bpp);
                    // Geometry moves pixel indices, so the palette must come through unchanged.
                    EXPECT_EQ(b.Palette, original.Palette);
                    for (int y = 0; y < b.Height; ++y)
                        for (int x = 0; x < b.Width; ++x)
                            ASSERT_EQ(L_GetPixelColor(&b, x, y),
                                      L_GetPixelColor(&original, t.SourceX(x, y, size.W, size.H),
                                                      t.SourceY(x, y, size.W, size.H)))
                                << x << "," << y;
                    EXPECT_TRUE(PaddingIsClear(b));
                }
            }
        }
    }
    // Turns the hand loops back on so that later tests run with the default setting.
    kivo::effects::AllowHandSimd(true);
}

TEST(Geometry, QuarterTurnWithoutResizeKeepsTheSizeCentredAndFilled) {
    const BitmapHandle original = MakePhotoFixture(10, 4);
    BitmapHandle b = original;
    const ColorRef fill = RGBColor(1, 2, 3);
    // Flags 0 keep the 10×4 size. The turned 4×10 picture is centred: (10 − 4) / 2 = 3 empty
    // columns each side get the fill, and 3 of its rows are cut off above and below.
    ASSERT_EQ(L_RotateBitmap(&b, 9000, 0, fill), SUCCESS);
    ASSERT_EQ(b.Width, 10);
    ASSERT_EQ(b.Height, 4);
    // The turned picture is 4 wide and 10 high, centred: columns 3..6, rows 3..6 of it.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 10; ++x) {
            if (x < 3 || x > 6) {
                EXPECT_EQ(L_GetPixelColor(&b, x, y), fill);
            } else {
                // tx and ty are coordinates in the turned 4×10 picture, which reads the original
                // at (ty, 3 − tx). For example, (3, 0) gives tx 0, ty 3, original (3, 3).
                const int tx = x - 3, ty = y + 3;
                EXPECT_EQ(L_GetPixelColor(&b, x, y), L_GetPixelColor(&original, ty, 3 - tx));
            }
        }
    }
}

// Flip mirrors rows (y to 5 − y) and reverse mirrors columns (x to 10 − x). Doing either twice
// must restore the exact bits.
TEST(Geometry, FlipAndReverseAreInvolutionsAtEveryDepth) {
    for (int bpp : AllDepths) {
        SCOPED_TRACE("bpp " + std::to_string(bpp));
        const BitmapHandle original = MakePhotoFixtureAtDepth(11, 6, bpp);
        BitmapHandle f = original, r = original;
        ASSERT_EQ(L_FlipBitmap(&f), SUCCESS);
        ASSERT_EQ(L_ReverseBitmap(&r), SUCCESS);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 11; ++x) {
                ASSERT_EQ(L_GetPixelColor(&f, x, y), L_GetPixelColor(&original, x, 5 - y));
                ASSERT_EQ(L_GetPixelColor(&r, x, y), L_GetPixelColor(&original, 10 - x, y));
            }
        }
        ASSERT_EQ(L_FlipBitmap(&f), SUCCESS);
        ASSERT_EQ(L_ReverseBitmap(&r), SUCCESS);
        EXPECT_TRUE(SamePixels(f, original));
        EXPECT_TRUE(SamePixels(r, original));
    }
}

TEST(Geometry, RotateWithResizeHoldsTheWholePicture) {
    struct Case {
        int Angle, Width, Height;
    } cases[] = {
        {4500, 107, 107},                   // 100·cos 45° + 50·sin 45° = 106.07
        {3000, 112, 94},                    // 86.6 + 25, 50 + 43.3
        {-3000, 112, 94}, {1250, 109, 71},  // 97.63 + 10.82, 21.64 + 48.81
        {9000, 50, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Angle);
        BitmapHandle b = MakePhotoFixture(100, 50);
        ASSERT_EQ(L_RotateBitmap(&b, c.Angle, ROTATE_RESIZE, 0), SUCCESS);
        // The expected sizes are the bounding box rounded up. At 3000, 86.6 + 25 = 111.6 gives 112
        // and 43.3 + 50 = 93.3 gives 94.
        EXPECT_EQ(b.Width, c.Width);
        EXPECT_EQ(b.Height, c.Height);
        BitmapHandle kept = MakePhotoFixture(100, 50);
        // Without ROTATE_RESIZE the size stays 100×50 at every angle.
        ASSERT_EQ(L_RotateBitmap(&kept, c.Angle, 0, 0), SUCCESS);
        EXPECT_EQ(kept.Width, 100);
        EXPECT_EQ(kept.Height, 50);
    }
}

TEST(Geometry, RotateAndBackRestoresTheMiddle) {
    const BitmapHandle original = MakePhotoFixture(120, 90);
    BitmapHandle b = original;
    // At 12.5° the corner (0, 0) falls outside the turned picture and takes the red fill.
    ASSERT_EQ(L_RotateBitmap(&b, 1250, 0, RGBColor(255, 0, 0)), SUCCESS);
    // The corners are cut away and filled.
    EXPECT_EQ(L_GetPixelColor(&b, 0, 0), RGBColor(255, 0, 0));
    ASSERT_EQ(L_RotateBitmap(&b, -1250, 0, 0), SUCCESS);
    // Two bilinear passes blur a little; the middle must still match closely.
    BitmapHandle middle, expected;
    // The 60×40 window at (30, 25) leaves 30 columns and 25 rows on each side of the 120×90
    // picture, away from the filled corners.
    ASSERT_EQ(L_CopyBitmapRect(&middle, &b, 30, 25, 60, 40), SUCCESS);
    ASSERT_EQ(L_CopyBitmapRect(&expected, &original, 30, 25, 60, 40), SUCCESS);
    // A PSNR above 30 dB allows the small blur of two interpolations.
    EXPECT_GT(kivo::test::Psnr(middle, expected), 30.0);
}

TEST(Geometry, BilinearRotateOfAFlatPictureStaysFlatAndTurnsPaletteTo24Bits) {
    BitmapHandle b;
    ASSERT_EQ(L_CreateBitmap(&b, 1, 40, 30, 8), SUCCESS);
    ASSERT_EQ(L_FillBitmap(&b, RGBColor(200, 200, 200)), SUCCESS);
    // Bilinear interpolation of equal neighbours gives the same value, so the centre stays exactly
    // 200 grey. The corner lies outside the turned 40×30 picture and takes the blue fill.
    ASSERT_EQ(L_RotateBitmap(&b, 2000, ROTATE_RESIZE, RGBColor(0, 0, 255)), SUCCESS);
    EXPECT_EQ(b.BitsPerPixel, 24);
    EXPECT_EQ(L_GetPixelColor(&b, b.Width / 2, b.Height / 2), RGBColor(200, 200, 200));
    EXPECT_EQ(L_GetPixelColor(&b, 0, 0), RGBColor(0, 0, 255));
}

TEST(Geometry, ShearZeroChangesNothing) {
    for (int bpp : AllDepths) {
        const BitmapHandle original = MakePhotoFixtureAtDepth(9, 5, bpp);
        for (bool horizontal : {true, false}) {
            BitmapHandle b = original;
            // A zero shear in either direction must leave every depth's bits untouched.
            ASSERT_EQ(L_ShearBitmap(&b, 0, horizontal, RGBColor(255, 255, 255)), SUCCESS);
            EXPECT_TRUE(SamePixels(b, original)) << bpp;
        }
    }
}

TEST(Geometry, ShearBy45DegreesSlidesEachLineByWholePixels) {
    const BitmapHandle original = MakePhotoFixture(6, 4);
    const ColorRef fill = RGBColor(9, 8, 7);
    BitmapHandle h = original, v = original;
    ASSERT_EQ(L_ShearBitmap(&h, 4500, true, fill), SUCCESS);
    ASSERT_EQ(L_ShearBitmap(&v, 4500, false, fill), SUCCESS);
    // 45° slides by one pixel per line, so the picture grows by height − 1 = 3 columns, or by
    // width − 1 = 5 rows.
    ASSERT_EQ(h.Width, 6 + 3);
    ASSERT_EQ(h.Height, 4);
    ASSERT_EQ(v.Width, 6);
    ASSERT_EQ(v.Height, 4 + 5);
    // Horizontal: the top row slides right by 3, the bottom row stays.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < h.Width; ++x) {
            // Row y slides right by 3 − y, so result (3, 0) reads original (0, 0). Positions with
            // no source take the fill.
            const int sx = x - (3 - y);
            EXPECT_EQ(L_GetPixelColor(&h, x, y),
                      sx >= 0 && sx < 6 ? L_GetPixelColor(&original, sx, y) : fill);
        }
    // Vertical: the left column slides down by 5, the right one stays.
    for (int y = 0; y < v.Height; ++y)
        for (int x = 0; x < 6; ++x) {
            // Column x slides down by 5 − x, so the left column moves 5 and the right column 0.
            const int sy = y - (5 - x);
            EXPECT_EQ(L_GetPixelColor(&v, x, y),
                      sy >= 0 && sy < 4 ? L_GetPixelColor(&original, x, sy) : fill);
        }
}

TEST(Geometry, SizeGivesTheAskedSizeByEveryMethod) {
    for (int method : {SIZE_NORMAL, SIZE_FAVORBLACK, SIZE_RESAMPLE, SIZE_BICUBIC}) {
        for (int bpp : AllDepths) {
            SCOPED_TRACE("method " + std::to_string(method) + " bpp " + std::to_string(bpp));
            // The targets include growing one side while shrinking the other, and the 1×1 extreme.
            for (auto [w, h] : {std::pair{37, 11}, std::pair{3, 50}, std::pair{1, 1}}) {
                BitmapHandle b = MakePhotoFixtureAtDepth(20, 15, bpp);
                ASSERT_EQ(L_SizeBitmap(&b, w, h, method), SUCCESS);
                EXPECT_EQ(b.Width, w);
                EXPECT_EQ(b.Height, h);
                const bool moves = method == SIZE_NORMAL || method == SIZE_FAVORBLACK;
                // SIZE_NORMAL and SIZE_FAVORBLACK keep the depth; the other two methods give 24
                // bits below 24. For example, 8 bits becomes 24, while 32 stays 32.
                EXPECT_EQ(b.BitsPerPixel, moves || bpp >= 24 ? bpp : 24);
            }
        }
    }
}

TEST(Geometry, NearestDoublingAndHalvingAreExact) {
    const BitmapHandle original = MakePhotoFixtureAtDepth(7, 5, 4);
    BitmapHandle big = original;
    // Doubling a 7×5 picture at 4 bits: result (x, y) reads (x / 2, y / 2) by integer division,
    // keeping the palette.
    ASSERT_EQ(L_SizeBitmap(&big, 14, 10, SIZE_NORMAL), SUCCESS);
    EXPECT_EQ(big.Palette, original.Palette);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 14; ++x)
            ASSERT_EQ(L_GetPixelColor(&big, x, y), L_GetPixelColor(&original, x / 2, y / 2));
    // Halving back picks one pixel of each 2×2 block, all copies of the same source, so the
    // original returns bit for bit.
    ASSERT_EQ(L_SizeBitmap(&big, 7, 5, SIZE_NORMAL), SUCCESS);
    EXPECT_TRUE(SamePixels(big, original));
}

TEST(Geometry, AreaResampleAveragesBlocks) {
    const BitmapHandle original = MakePhotoFixture(16, 12);
    BitmapHandle b = original;
    // 16×12 to 4×4 makes each new pixel cover columns 4x..4x+3 and rows 3y..3y+2.
    ASSERT_EQ(L_SizeBitmap(&b, 4, 4, SIZE_RESAMPLE), SUCCESS);
    // Each new pixel covers 4 × 3 old ones; two rounded passes stay within 1 of the exact mean.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            int sum[3] = {0, 0, 0};
            for (int sy = 3 * y; sy < 3 * y + 3; ++sy)
                for (int sx = 4 * x; sx < 4 * x + 4; ++sx) {
                    ColorRef c = L_GetPixelColor(&original, sx, sy);
                    sum[0] += GetRValue(c);
                    sum[1] += GetGValue(c);
                    sum[2] += GetBValue(c);
                }
            ColorRef c = L_GetPixelColor(&b, x, y);
            EXPECT_NEAR(GetRValue(c), sum[0] / 12.0, 1.0);
            EXPECT_NEAR(GetGValue(c), sum[1] / 12.0, 1.0);
            EXPECT_NEAR(GetBValue(c), sum[2] / 12.0, 1.0);
        }
}

TEST(Geometry, FavourBlackKeepsAThinDarkLine) {
    BitmapHandle b;
    ASSERT_EQ(L_CreateBitmap(&b, 1, 40, 40, 1), SUCCESS);
    // Palette index 0 is black and 1 is white; the one-pixel line runs down column 17 of 40.
    b.Palette = {RgbQuad{0, 0, 0, 0}, RgbQuad{255, 255, 255, 0}};
    ASSERT_EQ(L_FillBitmap(&b, RGBColor(255, 255, 255)), SUCCESS);
    for (int y = 0; y < 40; ++y) ASSERT_EQ(L_PutPixelColor(&b, 17, y, 0), SUCCESS);
    BitmapHandle nearest = b;
    ASSERT_EQ(L_SizeBitmap(&b, 10, 10, SIZE_FAVORBLACK), SUCCESS);
    ASSERT_EQ(L_SizeBitmap(&nearest, 10, 10, SIZE_NORMAL), SUCCESS);
    EXPECT_EQ(b.BitsPerPixel, 1);
    for (int y = 0; y < 10; ++y) {
        // Shrinking by 4 puts old columns 16..19 into new column 4. Favour-black keeps the line
        // there and leaves column 3 white, and the depth stays at 1 bit.
        EXPECT_EQ(L_GetPixelColor(&b, 4, y), RGBColor(0, 0, 0));
        EXPECT_EQ(L_GetPixelColor(&b, 3, y), RGBColor(255, 255, 255));
        // Nearest samples column 18 for new column 4 and loses the line.
        EXPECT_EQ(L_GetPixelColor(&nearest, 4, y), RGBColor(255, 255, 255));
    }
}

// ImageMagick's Catrom and Triangle filters are the same kernels, with the same centre
// convention and the same widening when shrinking; it computes in floating point, we in 14-bit
// fixed point with a rounded intermediate row, so a couple of levels apart at most.
TEST(Geometry, BicubicAndBilinearMatchImageMagick) {
    kivo::test::TempDir dir;
    // Tall enough that the new rows are split into bands over threads and chunks.
    const BitmapHandle original = MakePhotoFixture(64, 300);
    // ImageMagick reads the same fixture from a PPM file in the temporary directory.
    kivo::test::WritePnm(original, dir / "in.ppm");
    struct Case {
        int Method, Width, Height;
        const char* Filter;
    } cases[] = {
        {SIZE_BICUBIC, 29, 170, "Catrom"},
        {SIZE_BICUBIC, 150, 701, "Catrom"},
        {SIZE_RESAMPLE, 130, 607, "Triangle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Filter + std::to_string(c.Width));
        BitmapHandle b = original;
        ASSERT_EQ(L_SizeBitmap(&b, c.Width, c.Height, c.Method), SUCCESS);
        // The "!" in the size makes ImageMagick give exactly the asked width and height, ignoring
        // the aspect ratio.
        const kivo::test::PnmImage peer = kivo::test::PeerDecode(
            std::string(kivo::test::ImageMagickConvert) + " " + (dir / "in.ppm").string() +
            " -filter " + c.Filter + " -resize " + std::to_string(c.Width) + "x" +
            std::to_string(c.Height) + "! ppm:-");
        // An empty answer means every pixel is within 2 levels of ImageMagick's.
        EXPECT_EQ(kivo::test::ComparePixels(b, peer, 2), "");
    }
}

TEST(Geometry, BadArgumentsAreRefusedAndChangeNothing) {
    BitmapHandle empty;
    // A handle with no bitmap is refused with ERROR_NO_BITMAP, and a null pointer with
    // ERROR_INV_PARAMETER.
    EXPECT_EQ(L_RotateBitmap(&empty, 9000, 1, 0), ERROR_NO_BITMAP);
    EXPECT_EQ(L_FlipBitmap(nullptr), ERROR_INV_PARAMETER);
    const BitmapHandle original = MakePhotoFixture(8, 8);
    BitmapHandle b = original;
    // Refused in turn: width zero, height 40000, method 3, a shear of 4501 (just past 45°) and a
    // rotation of 36001 (just past a full turn). None of these may touch b.
    EXPECT_EQ(L_SizeBitmap(&b, 0, 8, 0), ERROR_INV_PARAMETER);
    EXPECT_EQ(L_SizeBitmap(&b, 8, 40000, 0), ERROR_INV_PARAMETER);
    EXPECT_EQ(L_SizeBitmap(&b, 4, 4, 3), ERROR_INV_PARAMETER);
    EXPECT_EQ(L_ShearBitmap(&b, 4501, true, 0), ERROR_INV_PARAMETER);
    EXPECT_EQ(L_RotateBitmap(&b, 36001, 0, 0), ERROR_INV_PARAMETER);
    EXPECT_TRUE(SamePixels(b, original));
}

}  // namespace

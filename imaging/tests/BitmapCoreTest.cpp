/*
 * Checks the bitmap core and the helpers around it. Row padding, allocation and freeing, deep
 * copies, pixel access and fill at each depth, rectangle copies, row-order flips, auto-trim, alpha
 * extraction and the size limit are each tested on small pictures built by Make. Other tests cover
 * the progress callback, the parallel row split, the background page prefault, JPEG quality
 * mapping and the save-format table. The progress test swaps a process-wide callback and puts the
 * previous one back before it ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/BackgroundPrefault.h"
#include "core/ParallelRows.h"
#include "core/Progress.h"
#include "kivo/imaging/Bitmap.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/SaveTable.h"

namespace {

// Uses EXPECT_EQ because ASSERT macros need a void function; the handle is returned even on
// failure.
BitmapHandle Make(int w, int h, int bpp) {
    BitmapHandle b;
    EXPECT_EQ(L_CreateBitmap(&b, 1, w, h, bpp), SUCCESS);
    return b;
}

TEST(BitmapCore, RowsArePaddedToFourBytes) {
    // Rows round width · bpp bits up to a multiple of 32, e.g. 33 pixels at 1 bit is 33 bits, so 8
    // bytes; 9 at 4 bits is 36 bits, so 8 bytes; 5 at 24 bits is 15 bytes, so 16.
    struct Case {
        int Width, Bpp, Expected;
    } cases[] = {{1, 1, 4}, {33, 1, 8}, {9, 4, 8}, {5, 8, 8}, {3, 16, 8}, {5, 24, 16}, {3, 32, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Bpp);
        EXPECT_EQ(BytesPerLineFor(c.Width, c.Bpp), c.Expected);
        EXPECT_EQ(Make(c.Width, 2, c.Bpp).BytesPerLine, c.Expected);
    }
}

TEST(BitmapCore, InitFreeAndAllocatedFlag) {
    BitmapHandle b = Make(4, 4, 24);
    EXPECT_TRUE(b.Allocated());
    EXPECT_EQ(L_FreeBitmap(&b), SUCCESS);
    EXPECT_FALSE(b.Allocated());
    // Initialising with zero size still leaves nothing allocated, and copying from such a handle
    // reports ERROR_NO_BITMAP, not success.
    EXPECT_EQ(L_InitBitmap(&b, 0, 0, 0), SUCCESS);
    EXPECT_FALSE(b.Allocated());
    BitmapHandle copy;
    EXPECT_EQ(L_CopyBitmap(&copy, &b), ERROR_NO_BITMAP);
}

TEST(BitmapCore, CopyIsDeep) {
    BitmapHandle a = Make(3, 2, 24);
    L_FillBitmap(&a, RGBColor(10, 20, 30));
    BitmapHandle b;
    ASSERT_EQ(L_CopyBitmap(&b, &a), SUCCESS);
    // Changing the source after the copy must leave the copy's pixels as they were.
    L_PutPixelColor(&a, 0, 0, RGBColor(1, 2, 3));
    EXPECT_EQ(L_GetPixelColor(&b, 0, 0), RGBColor(10, 20, 30));
    EXPECT_EQ(L_GetPixelColor(&a, 0, 0), RGBColor(1, 2, 3));
}

// Pixel 9 sits between 8 and 10 on the same row, so at 1 and 4 bits the test sees whether a write
// touches only its own bits in a shared byte; new pixels are expected to read black.
TEST(BitmapCore, PixelAccessAtEveryDepth) {
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(bpp);
        BitmapHandle b = Make(11, 3, bpp);
        // White exists in every palette (grey ramps end at 255) and survives 5-bit channels.
        ASSERT_EQ(L_PutPixelColor(&b, 9, 2, RGBColor(255, 255, 255)), SUCCESS);
        EXPECT_EQ(L_GetPixelColor(&b, 9, 2), RGBColor(255, 255, 255));
        EXPECT_EQ(L_GetPixelColor(&b, 8, 2), RGBColor(0, 0, 0));
        EXPECT_EQ(L_GetPixelColor(&b, 10, 2), RGBColor(0, 0, 0));
        // x = 11 is one past the last column of an 11-wide picture.
        EXPECT_EQ(L_PutPixelColor(&b, 11, 0, 0), ERROR_INV_PARAMETER);
    }
}

TEST(BitmapCore, FillReachesEveryPixelOfEveryRow) {
    struct Case {
        int Bpp;
        ColorRef Colour;  // one that survives the depth's channels
    };
    for (const Case c : {Case{16, RGBColor(255, 0, 255)}, Case{24, RGBColor(10, 200, 77)},
                         Case{32, RGBColor(10, 200, 77)}}) {
        // Narrow widths leave pad bytes in each row, e.g. 7 pixels at 24 bits are 21 bytes of a
        // 24-byte row, and every pixel must still be filled.
        for (int width : {1, 7, 203}) {
            SCOPED_TRACE(std::to_string(c.Bpp) + " bits, " + std::to_string(width) + " wide");
            BitmapHandle b = Make(width, 41, c.Bpp);
            ASSERT_EQ(L_FillBitmap(&b, c.Colour), SUCCESS);
            int wrong = 0;
            for (int y = 0; y < b.Height; ++y)
                for (int x = 0; x < b.Width; ++x) wrong += L_GetPixelColor(&b, x, y) != c.Colour;
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(BitmapCore, CopyRectOfSubBytePixelsRealigns) {
    BitmapHandle b = Make(16, 2, 1);
    // White lands at x = 0, 3, 6, 9, 12, 15; copying from x = 2 starts mid-byte, so the copy's set
    // pixels must shift to 1, 4 and 7.
    for (int x = 0; x < 16; x += 3) L_PutPixelColor(&b, x, 1, RGBColor(255, 255, 255));
    BitmapHandle part;
    ASSERT_EQ(L_CopyBitmapRect(&part, &b, 2, 1, 9, 1), SUCCESS);
    EXPECT_EQ(part.Width, 9);
    EXPECT_EQ(part.Height, 1);
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(L_GetPixelColor(&part, x, 0), L_GetPixelColor(&b, x + 2, 1)) << x;
}

TEST(BitmapCore, CopyRectIsClippedToThePicture) {
    BitmapHandle b = Make(10, 8, 24);
    BitmapHandle part;
    // A 10 by 10 request at (6, 5) on a 10 by 8 picture is clipped to 10 - 6 = 4 wide and 8 - 5 =
    // 3 high.
    ASSERT_EQ(L_CopyBitmapRect(&part, &b, 6, 5, 10, 10), SUCCESS);
    EXPECT_EQ(part.Width, 4);
    EXPECT_EQ(part.Height, 3);
    // A rectangle that starts at the right edge, or ends at 0 from -5, holds no pixel and is an
    // error rather than an empty copy.
    EXPECT_EQ(L_CopyBitmapRect(&part, &b, 10, 0, 5, 5), ERROR_INV_PARAMETER);
    EXPECT_EQ(L_CopyBitmapRect(&part, &b, -5, -5, 5, 5), ERROR_INV_PARAMETER);
}

TEST(BitmapCore, ViewPerspectiveFlipsBottomUpRows) {
    // Each 3-byte row is padded to 4 bytes, so the second row starts at byte 4.
    uint8_t rows[2 * 4] = {1, 2, 3, 0, 4, 5, 6, 0};  // two 1-pixel rows, bottom row first
    BitmapHandle b;
    ASSERT_EQ(L_CreateBitmap(&b, 1, 1, 2, 24, 1, nullptr, BOTTOM_LEFT, rows, sizeof rows), SUCCESS);
    ASSERT_EQ(L_ChangeBitmapViewPerspective(&b, &b, 0), SUCCESS);
    EXPECT_EQ(b.ViewPerspective, TOP_LEFT);
    // After the flip, the top row holds the bytes that came second in memory.
    EXPECT_EQ(b.Row(0)[0], 4);
    EXPECT_EQ(b.Row(1)[0], 1);
    // Already top-down: nothing moves.
    ASSERT_EQ(L_ChangeBitmapViewPerspective(&b, &b, 0), SUCCESS);
    EXPECT_EQ(b.Row(0)[0], 4);
}

TEST(BitmapCore, AutoTrimFindsContentOrReportsUniform) {
    BitmapHandle mask = Make(20, 10, 8);
    L_FillBitmap(&mask, RGBColor(255, 255, 255));
    BitmapRect r;
    ASSERT_EQ(L_GetAutoTrimRect(&mask, 0, &r), SUCCESS);
    // A uniform picture gives a rectangle of zero width.
    EXPECT_EQ(r.Right - r.Left, 0);
    L_PutPixelColor(&mask, 3, 4, 0);
    L_PutPixelColor(&mask, 15, 7, 0);
    ASSERT_EQ(L_GetAutoTrimRect(&mask, 0, &r), SUCCESS);
    // Right and bottom are one past the last content pixel: columns 3 to 15 and rows 4 to 7 give
    // 16 and 8.
    EXPECT_EQ(r, (BitmapRect{3, 4, 16, 8}));
    BitmapHandle empty;
    EXPECT_EQ(L_GetAutoTrimRect(&empty, 0, &r), ERROR_NO_BITMAP);
}

TEST(BitmapCore, AlphaOfOpaqueAndTranslucentBitmaps) {
    BitmapHandle rgba = Make(2, 1, 32);
    rgba.Row(0)[3] = 7;
    rgba.Row(0)[7] = 200;
    BitmapHandle alpha;
    ASSERT_EQ(L_GetBitmapAlpha(&rgba, &alpha), SUCCESS);
    EXPECT_EQ(alpha.BitsPerPixel, 8);
    EXPECT_EQ(alpha.Row(0)[0], 7);
    EXPECT_EQ(alpha.Row(0)[1], 200);
    BitmapHandle rgb = Make(2, 1, 24);
    ASSERT_EQ(L_GetBitmapAlpha(&rgb, &alpha), SUCCESS);
    // A 24-bit picture has no alpha bytes and reads as fully opaque.
    EXPECT_EQ(alpha.Row(0)[1], 255);
}

TEST(BitmapCore, PixelLimitIsCheckedBeforeAllocating) {
    BitmapHandle b;
    // 2^20 by 2^20 pixels is refused before any memory is taken, and the handle stays unallocated.
    EXPECT_EQ(L_CreateBitmap(&b, 1, 1 << 20, 1 << 20, 24), ERROR_IMAGE_TOO_LARGE);
    EXPECT_FALSE(b.Allocated());
}

// Returns nonzero to continue, and zero once the percentage reaches 50.
int AbortAtHalf(int percent, void*) { return percent < 50; }

TEST(BitmapCore, ProgressStopsWhenTheCallbackSaysSo) {
    StatusCallback previous = L_SetStatusCallBack(AbortAtHalf);
    kivo::Progress progress(10);
    int done = 0;
    while (done < 10 && progress.Report(done)) ++done;
    // The test expects step 5 of 10 to report 50 percent, the first report the callback refuses.
    EXPECT_EQ(done, 5);
    EXPECT_TRUE(progress.Aborted());
    // Restoring returns the callback it replaces, which proves AbortAtHalf was installed and keeps
    // the process-wide setting from leaking into other tests.
    EXPECT_EQ(L_SetStatusCallBack(previous), AbortAtHalf);
}

TEST(BitmapCore, ParallelRowsCoversEveryRowOnce) {
    for (int height : {1, 7, 100, 1001}) {
        std::vector<int> hits(size_t(height), 0);
        kivo::ParallelRows(
            height,
            [&](int first, int end) {
                for (int y = first; y < end; ++y) ++hits[size_t(y)];
            },
            1);
        // Every row counted exactly once shows that the split leaves no gaps and no overlaps for
        // heights both below and above any chunk size.
        for (int y = 0; y < height; ++y) ASSERT_EQ(hits[size_t(y)], 1) << height << " " << y;
    }
}

// The helper thread only maps pages: bytes stored before it starts and while it runs (from the
// front, as a decoder does) are all there after it stops.
TEST(BitmapCore, BackgroundPrefaultKeepsEveryStoredByte) {
    BitmapHandle b;
    // 3000 · 2000 · 4 bytes is 24,000,000 bytes.
    ASSERT_EQ(b.Allocate(3000, 2000, 32), SUCCESS);  // 24 MB, fresh pages
    // A byte that changes with the index, so a lost or misplaced store is seen.
    auto pattern = [](size_t i) { return uint8_t(i * 2654435761u >> 13); };
    // The first MiB is written before the helper starts and the rest while it runs.
    const size_t head = size_t(1) << 20;
    for (size_t i = 0; i < head; ++i) b.Data()[i] = pattern(i);
    {
        // The block ends the prefault object's life before the bytes are checked.
        kivo::BackgroundPrefault prefault;
        prefault.Start(b.Data() + 7, b.DataSize() - 7);
        for (size_t i = head; i < b.DataSize(); ++i) b.Data()[i] = pattern(i);
    }
    size_t wrong = 0;
    for (size_t i = 0; i < b.DataSize(); ++i) wrong += b.Data()[i] != pattern(i);
    EXPECT_EQ(wrong, 0u);
}

// Factors 2 to 255 map from quality 100 down to 1, values outside that range clamp to the nearest
// end, and the mapping never rises as the factor grows.
TEST(QualityFactor, MapsTwoTo255OntoJpegQualityMonotonically) {
    EXPECT_EQ(L_QualityFactorToJpegQuality(2), 100);
    EXPECT_EQ(L_QualityFactorToJpegQuality(255), 1);
    EXPECT_EQ(L_QualityFactorToJpegQuality(0), 100);
    EXPECT_EQ(L_QualityFactorToJpegQuality(1000), 1);
    for (int f = 3; f <= 255; ++f)
        EXPECT_LE(L_QualityFactorToJpegQuality(f), L_QualityFactorToJpegQuality(f - 1)) << f;
}

TEST(SaveTable, DepthRulesOfTheSaveFormats) {
    struct Case {
        // Passed is the depth the format's row gives for a source of Bpp bits.
        int FilterIndex, Bpp, Format, Passed;
    } cases[] = {
        {1, 8, FILE_LEAD1JFIF, 24}, {1, 32, FILE_LEAD1JFIF, 32},  {2, 4, FILE_BMP, 4},
        {5, 24, FILE_GIF, 8},       {5, 4, FILE_GIF, 4},          {6, 16, FILE_WMF, 24},
        {7, 16, FILE_EMF, 24},      {7, 8, FILE_EMF, 8},          {8, 16, FILE_XPM, 16},
        {9, 32, FILE_IFF_CAT, 24},  {10, 4, FILE_PSD, 4},         {11, 16, FILE_PNG, 24},
        {12, 4, FILE_TGA, 24},      {13, 32, FILE_RAS, 32},       {14, 32, FILE_PCT, 24},
        {15, 32, FILE_WEBP, 32},    {15, 8, FILE_WEBP, 24},       {15, 16, FILE_WEBP, 24},
        {0, 8, FILE_LEAD1JFIF, 24}, {16, 32, FILE_LEAD1JFIF, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "filter " << c.FilterIndex << " bpp " << c.Bpp);
        const SaveTableRow& row = SaveRowForFilterIndex(c.FilterIndex);
        EXPECT_EQ(row.Format, c.Format);
        EXPECT_EQ(row.DepthFor(c.Bpp), c.Passed);
    }
    ASSERT_NE(SaveRowForExtension("png"), nullptr);
    // Extension lookup ignores letter case and a leading dot; an unknown extension gives nullptr.
    EXPECT_EQ(SaveRowForExtension(".Png")->FilterIndex, 11);
    EXPECT_EQ(SaveRowForExtension(".jpeg")->Format, FILE_LEAD1JFIF);
    EXPECT_EQ(SaveRowForExtension("webp")->FilterIndex, 15);
    EXPECT_EQ(SaveRowForExtension(".doc"), nullptr);
}

}  // namespace

// The reduced load: the DCT scale it picks, pixels equal to libjpeg-turbo's own djpeg at the
// same scale, the EXIF thumbnail taken only when it is big enough and of the photo's shape, other
// formats at full size, and the status callback kept to the thread that installed it.

#include <gtest/gtest.h>

#include <thread>

#include "kivo/imaging/File.h"
#include "support/Peer.h"
#include "support/PhotoFixture.h"

using namespace kivo::test;

namespace {

struct ScaleCase {
    int MinWidth, MinHeight;
    int Width, Height;  // of the decoded picture of a 1600 × 1200 JPEG
    int Denominator;    // the djpeg scale it must equal
};

class ScaledLoad : public ::testing::Test {
protected:
    void SetUp() override {
        BitmapHandle photo = MakePhotoFixture(1600, 1200);
        ASSERT_EQ(L_SaveBitmap((Dir / "photo.jpg").string(), &photo, FILE_LEAD1JFIF, 24, 20),
                  SUCCESS);
    }
    TempDir Dir;
};

TEST_F(ScaledLoad, PicksTheSmallestScaleAndMatchesDjpeg) {
    const ScaleCase cases[] = {
        {100, 75, 200, 150, 8},  {200, 150, 200, 150, 8}, {201, 150, 400, 300, 4},
        {400, 100, 400, 300, 4}, {500, 375, 800, 600, 2}, {801, 10, 1600, 1200, 1},
        {0, 0, 200, 150, 8},
    };
    const std::string photo = (Dir / "photo.jpg").string();
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.MinWidth) + "x" + std::to_string(c.MinHeight));
        BitmapHandle b;
        FileInfo info;
        ASSERT_EQ(L_LoadBitmapScaled(photo, &b, c.MinWidth, c.MinHeight, 0, &info), SUCCESS);
        EXPECT_EQ(b.Width, c.Width);
        EXPECT_EQ(b.Height, c.Height);
        EXPECT_EQ(info.Width, 1600);
        EXPECT_EQ(info.Height, 1200);
        EXPECT_EQ(info.Format, int(FILE_JPEG));
        const CommandResult djpeg = RunCommand(
            "djpeg -pnm -scale 1/" + std::to_string(c.Denominator) + " " + ShellQuote(photo));
        ASSERT_EQ(djpeg.ExitCode, 0);
        PnmImage pnm;
        ASSERT_TRUE(ParsePnm(djpeg.Output, &pnm));
        EXPECT_EQ(ComparePixels(b, pnm), "");
    }
    // The size asked for can depend on the picture's own size.
    BitmapHandle b;
    ASSERT_EQ(L_LoadBitmapScaled(photo, &b,
                                 [](int w, int h, int* mw, int* mh) {
                                     *mw = w / 3;
                                     *mh = h / 3;
                                 }),
              SUCCESS);
    EXPECT_EQ(b.Width, 800);
}

TEST_F(ScaledLoad, ExifThumbnailOnlyWhenBigEnoughAndOfTheSameShape) {
    const std::string photo = (Dir / "photo.jpg").string();
    // A red 160 × 120 thumbnail, so it can be told from the photo.
    BitmapHandle red;
    L_CreateBitmap(&red, 1, 160, 120, 24);
    L_FillBitmap(&red, RGBColor(255, 0, 0));
    ASSERT_EQ(L_SaveBitmap((Dir / "thumb.jpg").string(), &red, FILE_JPEG, 24), SUCCESS);
    BitmapHandle wide;
    L_CreateBitmap(&wide, 1, 160, 90, 24);
    L_FillBitmap(&wide, RGBColor(0, 255, 0));
    ASSERT_EQ(L_SaveBitmap((Dir / "wide.jpg").string(), &wide, FILE_JPEG, 24), SUCCESS);
    const std::string withThumb = (Dir / "with.jpg").string();
    const std::string withWide = (Dir / "withwide.jpg").string();
    std::filesystem::copy_file(photo, withThumb);
    std::filesystem::copy_file(photo, withWide);
    ASSERT_EQ(RunCommand("exiftool -q -overwrite_original '-ThumbnailImage<=" +
                         (Dir / "thumb.jpg").string() + "' " + ShellQuote(withThumb))
                  .ExitCode,
              0);
    ASSERT_EQ(RunCommand("exiftool -q -overwrite_original '-ThumbnailImage<=" +
                         (Dir / "wide.jpg").string() + "' " + ShellQuote(withWide))
                  .ExitCode,
              0);

    BitmapHandle b;
    FileInfo info;
    ASSERT_EQ(L_LoadBitmapScaled(withThumb, &b, 124, 81, LOAD_SCALED_EXIF_THUMBNAIL, &info),
              SUCCESS);
    EXPECT_EQ(b.Width, 160);
    EXPECT_EQ(GetRValue(L_GetPixelColor(&b, 80, 60)), 254);
    EXPECT_EQ(info.Width, 1600);
    // Too small for the size asked: the photo itself, reduced.
    ASSERT_EQ(L_LoadBitmapScaled(withThumb, &b, 300, 200, LOAD_SCALED_EXIF_THUMBNAIL), SUCCESS);
    EXPECT_EQ(b.Width, 400);
    // Without the flag the thumbnail is never used.
    ASSERT_EQ(L_LoadBitmapScaled(withThumb, &b, 124, 81), SUCCESS);
    EXPECT_EQ(b.Width, 200);
    // A 16:9 thumbnail of a 4:3 photo (black bars or a crop) is not the photo.
    ASSERT_EQ(L_LoadBitmapScaled(withWide, &b, 124, 81, LOAD_SCALED_EXIF_THUMBNAIL), SUCCESS);
    EXPECT_EQ(b.Width, 200);
}

TEST_F(ScaledLoad, OtherFormatsAndFailures) {
    BitmapHandle photo = MakePhotoFixture(300, 200);
    const std::string bmp = (Dir / "p.jpg").string();  // a BMP named .jpg: content decides
    ASSERT_EQ(L_SaveBitmap(bmp, &photo, FILE_BMP, 24), SUCCESS);
    BitmapHandle b;
    ASSERT_EQ(L_LoadBitmapScaled(bmp, &b, 10, 10), SUCCESS);
    EXPECT_EQ(b.Width, 300);
    const std::string cut = (Dir / "cut.jpg").string();
    std::filesystem::copy_file(Dir / "photo.jpg", cut);
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 3);
    EXPECT_EQ(L_LoadBitmapScaled(cut, &b, 100, 100), ERROR_FILE_CORRUPT);
    EXPECT_EQ(L_LoadBitmapScaled((Dir / "none.jpg").string(), &b, 100, 100), ERROR_FILE_OPEN);
    // The limit is on the photo's own size, not on the reduced one.
    const uint64_t limit = L_GetMaxPixels();
    L_SetMaxPixels(1000 * 1000);
    EXPECT_EQ(L_LoadBitmapScaled((Dir / "photo.jpg").string(), &b, 10, 10), ERROR_IMAGE_TOO_LARGE);
    L_SetMaxPixels(limit);
}

int Calls = 0;
int CountingCallback(int, void*) {
    ++Calls;
    return 1;
}

// Work started on another thread never runs the interface thread's callback (it would run that
// thread's event loop from a worker).
TEST_F(ScaledLoad, StatusCallbackStaysOnItsThread) {
    const std::string photo = (Dir / "photo.jpg").string();
    L_SetStatusCallBack(CountingCallback);
    Calls = 0;
    std::thread([&] {
        BitmapHandle b;
        EXPECT_EQ(L_LoadBitmap(photo, &b), SUCCESS);
    }).join();
    EXPECT_EQ(Calls, 0);
    BitmapHandle b;
    EXPECT_EQ(L_LoadBitmap(photo, &b), SUCCESS);
    EXPECT_GT(Calls, 0);
    L_SetStatusCallBack(nullptr);
}

}  // namespace

// Borders with a version for portrait pictures beside them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <unistd.h>

#include "AlphaBorder.h"
#include "kivo/imaging/File.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own directory, named from the process id and the test's name, so concurrent
// runs and tests do not share files.
struct TempDir {
    fs::path Path;
    TempDir() {
        Path = fs::temp_directory_path() /
               ("kivo-border-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers from an earlier crashed run are removed before the directory is created.
        fs::remove_all(Path);
        fs::create_directories(Path);
    }
    ~TempDir() { fs::remove_all(Path); }
    // This returns plain strings so they compare directly with the paths the border functions
    // return.
    std::string operator/(const std::string& name) const { return (Path / name).string(); }
};

// An opaque border of one colour.
void WriteBorder(const std::string& path, int w, int h, ColorRef colour) {
    BitmapHandle b;
    // The border is made at 32 bits so that the PNG is saved with an alpha channel. Each pixel is
    // written in B, G, R, A byte order, with A = 255 making it opaque.
    L_CreateBitmap(&b, 1, w, h, 32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b.Row(y) + 4 * x;
            p[0] = GetBValue(colour), p[1] = GetGValue(colour), p[2] = GetRValue(colour), p[3] = 255;
        }
    // Because this helper returns void, a failed ASSERT only leaves the helper; the calling test
    // carries on.
    ASSERT_EQ(L_SaveBitmap(path, &b, FILE_PNG, 32), SUCCESS);
}

}  // namespace

TEST(AlphaBorder, PortraitVersionsGoWithTheirBorder) {
    TempDir dir;
    WriteBorder(dir / "snow.png", 40, 30, RGBColor(255, 0, 0));
    WriteBorder(dir / "snow.portrait.png", 30, 40, RGBColor(0, 0, 255));
    // Upper-case extensions check that the portrait name keeps the border's own spelling of the
    // extension.
    WriteBorder(dir / "Lace.PNG", 40, 30, RGBColor(255, 0, 0));
    WriteBorder(dir / "Lace.portrait.PNG", 30, 40, RGBColor(0, 0, 255));
    WriteBorder(dir / "lone.portrait.png", 30, 40, RGBColor(0, 0, 255));
    EXPECT_EQ(PortraitBorderPath(dir / "snow.png"), dir / "snow.portrait.png");
    EXPECT_EQ(PortraitBorderPath(dir / "Lace.PNG"), dir / "Lace.portrait.PNG");
    EXPECT_TRUE(IsPortraitBorderVersion(dir / "snow.portrait.png"));
    EXPECT_TRUE(IsPortraitBorderVersion(dir / "Lace.portrait.PNG"));
    EXPECT_FALSE(IsPortraitBorderVersion(dir / "snow.png"));
    // A portrait file counts as a version only when its base border exists beside it.
    EXPECT_FALSE(IsPortraitBorderVersion(dir / "lone.portrait.png"));  // no border beside it
    // A name that is only the suffix, with nothing before it, is not a version.
    EXPECT_FALSE(IsPortraitBorderVersion(dir / ".portrait.png"));
    const struct {
        const char* Border;
        int W, H;
        const char* Expected;
    } cases[] = {
        {"snow.png", 6000, 4000, "snow.png"},          {"snow.png", 4000, 6000, "snow.portrait.png"},
        {"snow.png", 3000, 3000, "snow.png"},          {"Lace.PNG", 30, 40, "Lace.portrait.PNG"},
        {"lone.portrait.png", 30, 40, "lone.portrait.png"},
    };
    // Landscape and square pictures keep the base border, so a tie is not portrait. A portrait
    // picture gets the portrait file. A lone portrait border that is named directly comes back
    // unchanged.
    for (const auto& c : cases) {
        // The trace tags any failure with the border and size, since the loop runs several cases
        // through one check.
        SCOPED_TRACE(std::string(c.Border) + " " + std::to_string(c.W) + "x" + std::to_string(c.H));
        EXPECT_EQ(BorderFileFor(dir / c.Border, c.W, c.H), dir / c.Expected);
    }
}

// kivo-image border takes the portrait version for a portrait picture, as the dialog does.
TEST(AlphaBorder, CommandLineTakesThePortraitVersion) {
    TempDir dir;
    WriteBorder(dir / "snow.png", 40, 30, RGBColor(255, 0, 0));
    WriteBorder(dir / "snow.portrait.png", 30, 40, RGBColor(0, 0, 255));
    const std::string tool = KIVO_IMAGE_TOOL;
    // Each photo size is paired with the colour its border file was written in: 80 × 60 is
    // landscape and expects red, 60 × 80 is portrait and expects blue.
    for (const auto& [w, h, colour] : {std::tuple{80, 60, RGBColor(255, 0, 0)}, {60, 80, RGBColor(0, 0, 255)}}) {
        BitmapHandle photo;
        L_CreateBitmap(&photo, 1, w, h, 24);
        L_FillBitmap(&photo, RGBColor(0, 100, 0));
        ASSERT_EQ(L_SaveBitmap(dir / "in.bmp", &photo, FILE_BMP, 24), SUCCESS);
        ASSERT_EQ(std::system((tool + " border " + dir / "snow.png" + " " + dir / "in.bmp" + " " +
                               dir / "out.bmp").c_str()),
                  0);
        BitmapHandle out;
        ASSERT_EQ(L_LoadBitmap(dir / "out.bmp", &out), SUCCESS);
        // The border is opaque everywhere, so at the picture's centre the border's colour shows
        // instead of the photo's green.
        EXPECT_EQ(L_GetPixelColor(&out, w / 2, h / 2), colour) << w << "x" << h;
    }
}

// EXIF, XMP and ICC blocks travel with the picture from L_LoadBitmap to L_SaveBitmap, as exiftool
// sees them; `kivo-image convert --strip` leaves none; photos open upright by their EXIF
// orientation, pixel for pixel as ImageMagick turns them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "kivo/imaging/Bitmap.h"
#include "kivo/imaging/Colour.h"
#include "kivo/imaging/File.h"
#include "support/IccProfile.h"
#include "support/Peer.h"
#include "support/PhotoFixture.h"
#include "support/PnmWrite.h"

namespace {

using namespace kivo::test;
namespace fs = std::filesystem;

std::string Q(const fs::path& p) { return ShellQuote(p.string()); }

// A JPEG photo as a camera leaves it: EXIF with GPS, a thumbnail and an orientation, XMP and an
// ICC profile, all written by exiftool.
fs::path MakeTaggedJpeg(const TempDir& dir, int orientation) {
    const fs::path photo = dir / "photo.jpg";
    EXPECT_EQ(L_SaveBitmap(photo.string(), &static_cast<const BitmapHandle&>(
                                                  MakePhotoFixture(64, 48)),
                           FILE_JPEG, 24, 10),
              SUCCESS);
    BitmapHandle small = MakePhotoFixture(16, 12, 7);
    EXPECT_EQ(L_SaveBitmap((dir / "thumb.jpg").string(), &small, FILE_JPEG, 24), SUCCESS);
    WriteFileBytes(dir / "profile.icc", MakeIccProfile("Kivo test RGB"));
    const std::string cmd =
        "exiftool -q -q -overwrite_original -Make=Canon -Model='EOS R6' -Artist='Kim Minji' "
        "-Copyright='(c) Kim' -ImageDescription='Harbour at dusk' "
        "-DateTimeOriginal='2024:05:06 18:30:00' -ExposureTime=1/250 -FNumber=5.6 -ISO=400 "
        "-FocalLength=35 -LensModel='RF35mm' -GPSLatitude=35.1 -GPSLatitudeRef=N "
        "-GPSLongitude=129.04 -GPSLongitudeRef=E -ExifImageWidth=64 -ExifImageHeight=48 "
        "-XMP-dc:Title='Busan' -XMP-dc:Subject=harbour -XMP-dc:Subject=dusk "
        "-XMP-xmp:Rating=4 -XMP-photoshop:City=Busan -XMP-tiff:Orientation#=" +
        std::to_string(orientation) + " -Orientation#=" + std::to_string(orientation) +
        " '-ThumbnailImage<=" + (dir / "thumb.jpg").string() + "' '-ICC_Profile<=" +
        (dir / "profile.icc").string() + "' " + Q(photo);
    EXPECT_EQ(RunCommand(cmd).ExitCode, 0);
    return photo;
}

// exiftool's tags of a file, one "[Group] Name : value" per entry, without the ones that
// describe the file rather than the photo, or that a save must change: the orientation
// (the pixels are upright), the sizes, the thumbnail and the XMP writer's name.
std::set<std::string> PhotoTags(const fs::path& file) {
    const std::string dump = CommandText("exiftool -a -G1 -s " + Q(file));
    std::set<std::string> tags;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        const size_t close = line.find(']');
        if (close == std::string::npos) continue;
        const std::string group = line.substr(1, close - 1);
        std::istringstream rest(line.substr(close + 1));
        std::string name;
        rest >> name;
        static const std::set<std::string> fileGroups = {"ExifTool", "System", "File", "JFIF",
                                                         "Composite", "PNG", "RIFF", "IFD1"};
        static const std::set<std::string> changed = {
            "Orientation",    "ImageWidth",      "ImageHeight",     "ExifImageWidth",
            "ExifImageHeight", "XMPToolkit",     "ThumbnailImage",  "ThumbnailOffset",
            "ThumbnailLength", "ImageSize",      "Megapixels"};
        if (fileGroups.count(group) || changed.count(name)) continue;
        tags.insert(line);
    }
    return tags;
}

// The values of tags, one per line, "-" for a tag the file lacks.
std::string Tags(const fs::path& file, const std::string& tags) {
    return CommandText("exiftool -s3 -n -f " + tags + " " + Q(file));
}

struct SaveCase {
    const char* Name;
    int Format;
};

// The tags the TIFF writer owns: how its strips are stored, and its own resolution.
bool TiffOwns(const std::string& line) {
    for (const char* name : {"XResolution", "YResolution", "ResolutionUnit", "YCbCrPositioning",
                             "BitsPerSample", "Compression", "PhotometricInterpretation",
                             "StripOffsets", "SamplesPerPixel", "RowsPerStrip",
                             "StripByteCounts", "PlanarConfiguration", "Predictor"})
        if (line.find(std::string(" ") + name + " ") != std::string::npos) return true;
    return false;
}

TEST(Metadata, EveryTagKeptThroughOpenFilterSave) {
    const SaveCase cases[] = {{"saved.jpg", FILE_LEAD1JFIF}, {"saved.png", FILE_PNG},
                              {"saved.tif", FILE_TIF}, {"saved.webp", FILE_WEBP}};
    TempDir dir;
    const fs::path photo = MakeTaggedJpeg(dir, 6);
    const std::set<std::string> before = PhotoTags(photo);
    ASSERT_GT(before.size(), 40u);  // EXIF, GPS, XMP and ICC all written
    BitmapHandle b;
    ASSERT_EQ(L_LoadBitmap(photo.string(), &b), SUCCESS);
    ASSERT_TRUE(b.Metadata);
    ASSERT_EQ(L_InvertBitmap(&b), SUCCESS);
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path saved = dir / c.Name;
        ASSERT_EQ(L_SaveBitmap(saved.string(), &b, c.Format, 24), SUCCESS);
        std::set<std::string> after = PhotoTags(saved);
        std::set<std::string> expected = before;
        if (c.Format == FILE_TIF) {
            std::erase_if(after, TiffOwns);
            std::erase_if(expected, TiffOwns);
        }
        std::vector<std::string> lost, added;
        std::set_difference(expected.begin(), expected.end(), after.begin(), after.end(),
                            std::back_inserter(lost));
        std::set_difference(after.begin(), after.end(), expected.begin(), expected.end(),
                            std::back_inserter(added));
        EXPECT_EQ(lost, std::vector<std::string>{});
        EXPECT_EQ(added, std::vector<std::string>{});
        // What a save must change: upright, the new size, no thumbnail of the old picture.
        EXPECT_EQ(Tags(saved, "-IFD0:Orientation -XMP-tiff:Orientation -ExifIFD:ExifImageWidth "
                              "-ExifIFD:ExifImageHeight -ThumbnailImage"),
                  "1\n1\n48\n64\n-");
        if (c.Format == FILE_WEBP) {  // the chunks and the VP8X header that announces them
            EXPECT_EQ(RunCommand("webpinfo -quiet " + Q(saved)).ExitCode, 0);
        }
        BitmapHandle again;
        ASSERT_EQ(L_LoadBitmap(saved.string(), &again), SUCCESS);
        EXPECT_EQ(again.Width, 48);  // not turned a second time
    }
}

TEST(Metadata, ConvertKeepsAndStripLeavesNone) {
    TempDir dir;
    const fs::path photo = MakeTaggedJpeg(dir, 1);
    for (const char* name : {"out.jpg", "out.png", "out.tif", "out.webp"}) {
        SCOPED_TRACE(name);
        const fs::path kept = dir / (std::string("kept-") + name);
        const fs::path stripped = dir / (std::string("stripped-") + name);
        const std::string tool = std::string(KIVO_IMAGE_TOOL) + " convert ";
        ASSERT_EQ(RunCommand(tool + Q(photo) + " " + Q(kept)).ExitCode, 0);
        ASSERT_EQ(RunCommand(tool + "--strip " + Q(photo) + " " + Q(stripped)).ExitCode, 0);
        EXPECT_EQ(Tags(kept, "-IFD0:Artist -XMP-dc:Title -ICC_Profile:ProfileDescription"),
                  "Kim Minji\nBusan\nKivo test RGB");
        std::set<std::string> left = PhotoTags(stripped);
        std::erase_if(left, TiffOwns);
        EXPECT_EQ(left, std::set<std::string>{});
    }
}

// Each EXIF orientation opens upright: a JPEG pixel for pixel as ImageMagick's -auto-orient
// turns it, a PNG (eXIf chunk) as the turn the orientation names.
TEST(Metadata, EveryOrientationOpensUpright) {
    // What the stored rows need to be upright, in ImageMagick's words.
    const char* const turns[] = {"", "-flop", "-rotate 180", "-flip", "-transpose",
                                 "-rotate 90", "-transverse", "-rotate 270"};
    TempDir dir;
    const BitmapHandle photo = MakePhotoFixture(37, 23);
    ASSERT_EQ(L_SaveBitmap((dir / "plain.jpg").string(), &photo, FILE_JPEG, 24), SUCCESS);
    ASSERT_EQ(L_SaveBitmap((dir / "plain.png").string(), &photo, FILE_PNG, 24), SUCCESS);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        for (const char* ext : {".jpg", ".png"}) {
            SCOPED_TRACE(std::to_string(orientation) + ext);
            const fs::path file = dir / ("o" + std::to_string(orientation) + ext);
            fs::copy_file(dir / (std::string("plain") + ext), file);
            ASSERT_EQ(RunCommand("exiftool -q -q -overwrite_original -Orientation#=" +
                                 std::to_string(orientation) + " " + Q(file))
                          .ExitCode,
                      0);
            const std::string how = std::string(ext) == ".jpg"
                                        ? std::string("-auto-orient")
                                        : std::string(turns[orientation - 1]);
            const PnmImage expected =
                PeerDecode("convert-im6.q16 " + Q(file) + " " + how + " ppm:-");
            BitmapHandle b;
            ASSERT_EQ(L_LoadBitmap(file.string(), &b), SUCCESS);
            EXPECT_EQ(orientation >= 5 ? 23 : 37, b.Width);
            EXPECT_EQ(ComparePixels(b, expected), "");
            // The reduced load of thumbnails and the batch tool, asked for the full upright
            // size, gives the same picture.
            BitmapHandle scaled;
            FileInfo info;
            ASSERT_EQ(L_LoadBitmapScaled(file.string(), &scaled, b.Width, b.Height, 0, &info),
                      SUCCESS);
            EXPECT_EQ(info.Width, b.Width);
            EXPECT_EQ(ComparePixels(scaled, expected), "");
        }
    }
}

}  // namespace

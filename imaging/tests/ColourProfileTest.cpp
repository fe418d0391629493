// Pictures tagged with a wide-gamut profile: saved where the profile cannot go (BMP, TGA, the
// command line's convert) they carry the sRGB values ImageMagick computes from the profile;
// saved as JPEG, PNG, TIFF or WebP they keep the profile (exiftool) and their own values; the
// picture in memory never changes. Damaged, grey, CMYK and huge profiles are taken as sRGB.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kivo/imaging/Bitmap.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/ColourProfile.h"
#include "kivo/imaging/File.h"
#include "support/CodecInterop.h"
#include "support/ColourFixture.h"
#include "support/Peer.h"
#include "support/PnmWrite.h"

namespace {

using namespace kivo::test;
namespace fs = std::filesystem;

std::string Q(const fs::path& p) { return ShellQuote(p.string()); }

struct TaggedCase {
    const char* Name;
    kivo::IccProfile (*Profile)();  // made from primaries
    const char* Extension;  // the tagged picture's format, written by ImageMagick
};

kivo::IccProfile Adobe() { return AdobeRgbCompatibleProfile(); }

const TaggedCase TaggedCases[] = {
    {"adobe-jpeg", Adobe, "jpg"},
    {"adobe-png", Adobe, "png"},
    {"p3-jpeg", DisplayP3CompatibleProfile, "jpg"},
    {"p3-png", DisplayP3CompatibleProfile, "png"},
};

class TaggedPicture : public ::testing::TestWithParam<TaggedCase> {};

TEST_P(TaggedPicture, SavedWithoutRoomForTheProfileHoldsTheSrgbValues) {
    const TaggedCase& c = GetParam();
    TempDir dir;
    const fs::path tagged = WriteTaggedPicture(dir, c.Profile(), c.Extension);
    const PnmImage expected = PeerSrgb(dir, tagged);

    BitmapHandle picture;
    ASSERT_EQ(L_LoadBitmap(tagged.string(), &picture), SUCCESS);
    ASSERT_TRUE(picture.Metadata && !picture.Metadata->Icc.empty());
    const BitmapHandle before = picture;

    struct Target {
        const char* Name;
        int Format;
        const char* Reader;  // a peer that reads the file as it is, without colour management
    } targets[] = {{"bmp", FILE_BMP, "bmptopnm"}, {"tga", FILE_TGA, "tgatoppm"}};
    for (const Target& t : targets) {
        SCOPED_TRACE(t.Name);
        const fs::path out = dir / (std::string("saved.") + t.Name);
        ASSERT_EQ(L_SaveBitmap(out.string(), &picture, t.Format, 24), SUCCESS);
        const PnmImage read = PeerDecode(std::string(t.Reader) + " " + Q(out) + " 2>/dev/null");
        BitmapHandle asRead;
        ASSERT_EQ(L_LoadBitmap(out.string(), &asRead), SUCCESS);
        EXPECT_EQ(ComparePixels(asRead, read), "");
        EXPECT_EQ(ComparePixels(asRead, expected, 1), "");
    }
    // The picture being edited keeps its own values and profile.
    EXPECT_EQ(std::memcmp(before.Row(0), picture.Row(0), picture.DataSize()), 0);
    EXPECT_EQ(picture.Metadata->Icc, before.Metadata->Icc);

    // The command line saves through the same function.
    const fs::path converted = dir / "cli.bmp";
    ASSERT_EQ(RunCommand(std::string(KIVO_IMAGE_TOOL) + " convert " + Q(tagged) + " " +
                         Q(converted) + " >/dev/null 2>&1")
                  .ExitCode,
              0);
    EXPECT_EQ(ComparePixels(LoadAs(converted, FILE_BMP), expected, 1), "");

    // A file the editor reads back as the same picture keeps the values as they are.
    const fs::path exchange = dir / "exchange.bmp";
    ASSERT_EQ(L_SaveBitmap(exchange.string(), &picture, FILE_BMP, 24, 2, SAVE_AS_STORED),
              SUCCESS);
    const BitmapHandle back = LoadAs(exchange, FILE_BMP);
    EXPECT_EQ(ComparePixels(back, PeerDecode("bmptopnm " + Q(exchange) + " 2>/dev/null")), "");
    EXPECT_EQ(std::memcmp(back.Row(0), picture.Row(0), picture.DataSize()), 0);
}

TEST_P(TaggedPicture, SavedWhereTheProfileGoesKeepsItAndTheValues) {
    const TaggedCase& c = GetParam();
    TempDir dir;
    const kivo::IccProfile profile = c.Profile();
    const fs::path tagged = WriteTaggedPicture(dir, profile, c.Extension);
    BitmapHandle picture;
    ASSERT_EQ(L_LoadBitmap(tagged.string(), &picture), SUCCESS);

    struct Target {
        const char* Name;
        int Format;
        bool Lossless;
    } targets[] = {{"jpg", FILE_JPEG, false},
                   {"png", FILE_PNG, true},
                   {"tif", FILE_TIF, true},
                   {"webp", FILE_WEBP, false}};
    for (const Target& t : targets) {
        SCOPED_TRACE(t.Name);
        const fs::path out = dir / (std::string("kept.") + t.Name);
        ASSERT_EQ(L_SaveBitmap(out.string(), &picture, t.Format, 24), SUCCESS);
        // The profile comes back byte for byte, so other programs convert as we do.
        ASSERT_EQ(RunCommand("exiftool -q -b -ICC_Profile " + Q(out) + " > " +
                             Q(dir / "extracted.icc"))
                      .ExitCode,
                  0);
        EXPECT_EQ(ReadFileBytes(dir / "extracted.icc"), profile);
        fs::remove(dir / "extracted.icc");
        if (t.Lossless) {
            EXPECT_EQ(ComparePixels(picture, PeerDecode(std::string(ImageMagickConvert) + " " +
                                                        Q(out) + " ppm:-")),
                      "");
        }
    }
    // Without its metadata a file cannot say what its values mean: they become sRGB.
    const fs::path stripped = dir / "stripped.png";
    ASSERT_EQ(L_SaveBitmap(stripped.string(), &picture, FILE_PNG, 24, 2, SAVE_NO_METADATA),
              SUCCESS);
    EXPECT_EQ(CommandText("exiftool -s3 -ICC_Profile:ProfileDescription " + Q(stripped)), "");
    EXPECT_EQ(ComparePixels(LoadAs(stripped, FILE_PNG), PeerSrgb(dir, tagged), 1), "");
}

INSTANTIATE_TEST_SUITE_P(Profiles, TaggedPicture, ::testing::ValuesIn(TaggedCases),
                         [](const auto& info) {
                             std::string name = info.param.Name;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

// Palette pictures are converted by their palette; the indices stay.
TEST(ColourProfile, PalettePictureSavedAsGifHoldsSrgbColours) {
    TempDir dir;
    const fs::path tagged = WriteTaggedPicture(dir, AdobeRgbCompatibleProfile(), "png");
    BitmapHandle picture;
    ASSERT_EQ(L_LoadBitmap(tagged.string(), &picture, 8), SUCCESS);
    ASSERT_EQ(picture.BitsPerPixel, 8);
    BitmapHandle srgb;
    ASSERT_EQ(kivo::ConvertToSrgb(picture, srgb), SUCCESS);
    ASSERT_EQ(srgb.BitsPerPixel, 8);
    EXPECT_TRUE(!srgb.Metadata || srgb.Metadata->Icc.empty());
    // The palette's colours through ImageMagick: one pixel per entry.
    BitmapHandle entries;
    ASSERT_EQ(L_CreateBitmap(&entries, 1, int(picture.Palette.size()), 1, 24), SUCCESS);
    for (size_t i = 0; i < picture.Palette.size(); ++i) {
        const RgbQuad& q = picture.Palette[i];
        L_PutPixelColor(&entries, int(i), 0, RGBColor(q.Red, q.Green, q.Blue));
    }
    const fs::path palette = dir / "palette.ppm";
    WritePnm(entries, palette);
    WriteFileBytes(dir / "picture.icc", AdobeRgbCompatibleProfile());
    const PnmImage expected = PeerDecode(std::string(ImageMagickConvert) + " " + Q(palette) +
                                         " -profile " + Q(dir / "picture.icc") + " -profile " +
                                         Q(WriteSrgbProfile(dir)) + " ppm:-");
    for (size_t i = 0; i < srgb.Palette.size(); ++i)
        L_PutPixelColor(&entries, int(i), 0,
                        RGBColor(srgb.Palette[i].Red, srgb.Palette[i].Green,
                                 srgb.Palette[i].Blue));
    EXPECT_EQ(ComparePixels(entries, expected, 1), "");

    const fs::path gif = dir / "saved.gif";
    ASSERT_EQ(L_SaveBitmap(gif.string(), &picture, FILE_GIF, 8), SUCCESS);
    BitmapHandle asSaved = LoadAs(gif, FILE_GIF);
    ASSERT_EQ(L_ColorResBitmap(&asSaved, &asSaved, 24, CRF_BYTEORDERBGR), SUCCESS);
    BitmapHandle expectedPicture = srgb;
    ASSERT_EQ(L_ColorResBitmap(&expectedPicture, &expectedPicture, 24, CRF_BYTEORDERBGR),
              SUCCESS);
    EXPECT_EQ(ComparePixels(asSaved, PeerDecode("giftopnm " + Q(gif) + " 2>/dev/null")), "");
    EXPECT_GT(Psnr(asSaved, expectedPicture), 40.0);
}

// Profiles that cannot be converted from: the picture opens, its values are taken as sRGB (a
// BMP gets them as they are) and nothing crashes.
TEST(ColourProfile, UnusableProfilesAreTakenAsSrgb) {
    const kivo::IccProfile adobe = AdobeRgbCompatibleProfile();
    struct Case {
        const char* Name;
        kivo::IccProfile Profile;
    } cases[] = {
        {"truncated", kivo::IccProfile(adobe.begin(), adobe.begin() + long(adobe.size() / 2))},
        {"header only", kivo::IccProfile(adobe.begin(), adobe.begin() + 128)},
        {"tag table past the end", TagTablePastTheEnd(adobe)},
        {"garbage", kivo::IccProfile(3000, 0xA5)},
        {"cmyk", WithColourSpace(adobe, "CMYK")},
        {"grey", GreyProfile()},
        {"huge", HugeProfile(20u << 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        // Written by our own PNG writer: the iCCP chunk carries the bytes as they are.
        BitmapHandle source = ColourFixture();
        auto metadata = std::make_shared<BitmapMetadata>();
        metadata->Icc = c.Profile;
        source.Metadata = metadata;
        const fs::path tagged = dir / "tagged.png";
        ASSERT_EQ(L_SaveBitmap(tagged.string(), &source, FILE_PNG, 24), SUCCESS);

        BitmapHandle picture;
        ASSERT_EQ(L_LoadBitmap(tagged.string(), &picture), SUCCESS);
        EXPECT_EQ(ComparePixels(picture, PeerDecode(std::string(ImageMagickConvert) + " " +
                                                    Q(tagged) + " +profile '*' ppm:- 2>/dev/null")),
                  "");
        const bool usable = kivo::IsUsableRgbProfile(c.Profile.data(), c.Profile.size());
        EXPECT_EQ(usable, std::string(c.Name) == "huge");
        if (usable) continue;
        EXPECT_FALSE(kivo::NeedsTransform(&c.Profile, nullptr));
        const fs::path bmp = dir / "saved.bmp";
        ASSERT_EQ(L_SaveBitmap(bmp.string(), &picture, FILE_BMP, 24), SUCCESS);
        EXPECT_EQ(ComparePixels(source, PeerDecode("bmptopnm " + Q(bmp) + " 2>/dev/null")), "");
    }
}

// A huge but valid profile is read once, then its transform is kept.
TEST(ColourProfile, HugeProfileConvertsLikeItsSmallTwin) {
    const kivo::IccProfile huge = HugeProfile(20u << 20);
    BitmapHandle a = ColourFixture(), b = ColourFixture();
    ASSERT_TRUE(kivo::TransformPixels(&huge, nullptr, a.Row(0), a.Width, a.Height,
                                      a.BytesPerLine, kivo::ColourLayout::Bgr));
    const kivo::IccProfile adobe = AdobeRgbCompatibleProfile();
    ASSERT_TRUE(kivo::TransformPixels(&adobe, nullptr, b.Row(0), b.Width, b.Height,
                                      b.BytesPerLine, kivo::ColourLayout::Bgr));
    EXPECT_EQ(std::memcmp(a.Row(0), b.Row(0), a.DataSize()), 0);
}

}  // namespace

namespace {

// Our matrix-shaper loop against lcms2's own transform, over the whole cube in steps of 3.
TEST(ColourProfile, MatrixShaperLoopAgreesWithLcms) {
    const kivo::IccProfile adobe = AdobeRgbCompatibleProfile(), p3 = DisplayP3CompatibleProfile();
    struct Pair {
        const char* Name;
        const kivo::IccProfile* From;
        const kivo::IccProfile* To;
    } pairs[] = {{"adobe to srgb", &adobe, nullptr},
                 {"p3 to srgb", &p3, nullptr},
                 {"srgb to p3", nullptr, &p3},
                 {"adobe to p3", &adobe, &p3}};
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.Name);
        for (const kivo::ColourLayout layout : {kivo::ColourLayout::Bgr, kivo::ColourLayout::Bgra}) {
            const int step = layout == kivo::ColourLayout::Bgra ? 4 : 3;
            const int side = 86;  // 0, 3, ... 255
            std::vector<uint8_t> ours(size_t(side * side * side * step));
            size_t i = 0;
            for (int b = 0; b < side; ++b)
                for (int g = 0; g < side; ++g)
                    for (int r = 0; r < side; ++r) {
                        ours[i++] = uint8_t(b * 3);
                        ours[i++] = uint8_t(g * 3);
                        ours[i++] = uint8_t(r * 3);
                        if (step == 4) ours[i++] = uint8_t(r + g);
                    }
            std::vector<uint8_t> lcms = ours;
            const int width = side * side;
            ASSERT_TRUE(kivo::TransformPixels(pair.From, pair.To, ours.data(), width, side,
                                              ptrdiff_t(width) * step, layout));
            ASSERT_TRUE(kivo::TransformPixels(pair.From, pair.To, lcms.data(), width, side,
                                              ptrdiff_t(width) * step, layout, true));
            int worst = 0;
            size_t alphaChanged = 0;
            for (size_t k = 0; k < ours.size(); ++k) {
                if (step == 4 && k % 4 == 3) {
                    alphaChanged += ours[k] != lcms[k];
                    continue;
                }
                worst = std::max(worst, std::abs(int(ours[k]) - int(lcms[k])));
            }
            EXPECT_LE(worst, 1);
            EXPECT_EQ(alphaChanged, 0u);
        }
    }
}

// A damaged curve that overflows must not reach the loop's table look-ups as NaN (the fuzzer
// found one reading far outside the table): the pair converts as lcms2 converts it.
TEST(ColourProfile, OverflowingCurveConvertsAsLcmsDoes) {
    const kivo::IccProfile damaged = OverflowingCurveProfile();
    ASSERT_TRUE(kivo::IsUsableRgbProfile(damaged.data(), damaged.size()));
    for (const kivo::ColourLayout layout : {kivo::ColourLayout::Bgr, kivo::ColourLayout::Bgra}) {
        const int step = layout == kivo::ColourLayout::Bgra ? 4 : 3;
        std::vector<uint8_t> ours(size_t(256 * step));
        for (size_t i = 0; i < ours.size(); ++i) ours[i] = uint8_t(i * 7 + i / 3);
        std::vector<uint8_t> lcms = ours;
        kivo::TransformPixels(&damaged, nullptr, ours.data(), 256, 1, 256 * step, layout);
        kivo::TransformPixels(&damaged, nullptr, lcms.data(), 256, 1, 256 * step, layout, true);
        EXPECT_EQ(ours, lcms);
    }
}

}  // namespace

namespace {

// Phones describe wide-gamut photos by code points (nclx) rather than an ICC profile; libheif
// gives the primaries, which make the picture's profile. Written by avifenc, lossless.
TEST(ColourProfile, HeifColourDescriptionBecomesTheProfile) {
    TempDir dir;
    WritePnm(ColourFixture(), dir / "fixture.ppm");
    ASSERT_EQ(RunCommand(std::string(ImageMagickConvert) + " " + Q(dir / "fixture.ppm") + " " +
                         Q(dir / "fixture.png"))
                  .ExitCode,
              0);
    const fs::path p3Tagged = WriteTaggedPicture(dir, DisplayP3CompatibleProfile(), "png");
    struct Case {
        const char* Name;
        const char* Cicp;  // primaries / transfer / matrix
        bool Profile;
    } cases[] = {{"display p3", "12/13/0", true},
                 {"srgb", "1/13/0", false},
                 {"p3 primaries, hdr curve", "12/16/0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const fs::path avif = dir / "photo.avif";
        ASSERT_EQ(RunCommand("avifenc -l --cicp " + std::string(c.Cicp) + " " +
                             Q(dir / "fixture.png") + " " + Q(avif) + " >/dev/null 2>&1")
                      .ExitCode,
                  0);
        BitmapHandle picture;
        ASSERT_EQ(L_LoadBitmap(avif.string(), &picture), SUCCESS);
        EXPECT_EQ(std::memcmp(picture.Row(0), ColourFixture().Row(0), picture.DataSize()), 0);
        const bool hasProfile = picture.Metadata && !picture.Metadata->Icc.empty();
        EXPECT_EQ(hasProfile, c.Profile);
        if (!hasProfile) continue;
        BitmapHandle srgb;
        ASSERT_EQ(kivo::ConvertToSrgb(picture, srgb), SUCCESS);
        EXPECT_EQ(ComparePixels(srgb, PeerSrgb(dir, p3Tagged), 1), "");
    }
}

}  // namespace

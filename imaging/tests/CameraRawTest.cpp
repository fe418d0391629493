// Camera RAW files (libraw) made by our DNG fixture: a Bayer mosaic of a known picture opens as
// that picture (white balance, colour matrix, sRGB curve, orientation), damaged files fail with a
// clear status and leave the caller's picture alone, the reduced read takes the camera's preview
// or a half-size decode, and RAW files are told from plain TIFF pictures by content.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "codecs/Codec.h"
#include "kivo/imaging/Bitmap.h"
#include "kivo/imaging/Blur.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/FileNames.h"
#include "kivo/imaging/Geometry.h"
#include "kivo/imaging/Status.h"
#include "support/DngWrite.h"
#include "support/Peer.h"
#include "support/PhotoFixture.h"

namespace {

using namespace kivo::test;
namespace fs = std::filesystem;

// A picture demosaiced from its own mosaic comes back this close; a picture without the white
// balance, the matrix or the tone curve, or turned the wrong way, is far below.
constexpr double RawPsnr = 30.0;

std::string Q(const fs::path& p) { return ShellQuote(p.string()); }

// The scene a camera sees: the photo fixture through a lens, softened a little as by a sensor's
// anti-aliasing filter (its pixel noise alone would be beyond any demosaicing).
BitmapHandle Scene(int width, int height, uint32_t seed = 1) {
    BitmapHandle b = MakePhotoFixture(width, height, seed);
    EXPECT_EQ(L_GaussianFilterBitmap(&b, 8), SUCCESS);
    return b;
}

TEST(CameraRaw, DngOpensAsTheKnownPictureUprightForEveryOrientation) {
    TempDir dir;
    const BitmapHandle photo = Scene(240, 160);
    for (int orientation : {1, 3, 6, 8}) {
        SCOPED_TRACE(orientation);
        DngOptions options;
        options.Orientation = orientation;
        const fs::path file = dir / ("o" + std::to_string(orientation) + ".dng");
        ASSERT_TRUE(WriteDng(photo, file.string(), options));
        BitmapHandle loaded;
        FileInfo info;
        ASSERT_EQ(L_LoadBitmap(file.string(), &loaded, 0, 1, nullptr, &info), SUCCESS);
        EXPECT_EQ(info.Format, FILE_RAW);
        ASSERT_EQ(loaded.BitsPerPixel, 24);
        ASSERT_EQ(loaded.Width, photo.Width);
        ASSERT_EQ(loaded.Height, photo.Height);
        EXPECT_GE(Psnr(loaded, photo), RawPsnr);
        // The camera's EXIF travels with the picture, as a JPEG's does.
        ASSERT_NE(loaded.Metadata, nullptr);
        const std::string exif(loaded.Metadata->Exif.begin(), loaded.Metadata->Exif.end());
        EXPECT_NE(exif.find("Fixture One"), std::string::npos);
    }
}

TEST(CameraRaw, OpensAsLibrawsOwnToolRendersItAtTheSameSettings) {
    // dcraw_emu: the camera's white balance, sRGB, the sRGB curve, no automatic brightening.
    TempDir dir;
    const BitmapHandle photo = Scene(96, 64);
    const BitmapHandle preview = Scene(48, 32, 2);
    DngOptions options;
    options.Orientation = 6;
    options.Preview = &preview;
    const fs::path file = dir / "peer.dng";
    ASSERT_TRUE(WriteDng(photo, file.string(), options));
    const fs::path ppm = dir / "peer.ppm";
    ASSERT_EQ(RunCommand("dcraw_emu -w -o 1 -g 2.4 12.92 -W -Z " + Q(ppm) + " " + Q(file))
                  .ExitCode,
              0);
    PnmImage peer;
    ASSERT_TRUE(ParsePnm(ReadFileBytes(ppm), &peer));
    BitmapHandle loaded;
    ASSERT_EQ(L_LoadBitmap(file.string(), &loaded), SUCCESS);
    EXPECT_EQ(ComparePixels(loaded, peer, 0), "");
    EXPECT_GE(Psnr(loaded, photo), RawPsnr);
}

TEST(CameraRaw, TheCommandLineConvertsADngAndNamesADamagedOne) {
    TempDir dir;
    const BitmapHandle photo = Scene(120, 80);
    DngOptions options;
    options.Orientation = 8;
    const fs::path file = dir / "camera.dng";
    ASSERT_TRUE(WriteDng(photo, file.string(), options));
    const std::string tool = ShellQuote(KIVO_IMAGE_TOOL);
    EXPECT_EQ(CommandText(tool + " info " + Q(file)),
              "width=120 height=80 bpp=24 format=" + std::to_string(FILE_RAW));
    const fs::path ppm = dir / "camera.bmp";
    ASSERT_EQ(RunCommand(tool + " convert " + Q(file) + " " + Q(ppm)).ExitCode, 0);
    BitmapHandle converted;
    ASSERT_EQ(L_LoadBitmap(ppm.string(), &converted), SUCCESS);
    EXPECT_GE(Psnr(converted, photo), RawPsnr);

    Bytes cut = ReadFileBytes(file);
    cut.resize(cut.size() * 2 / 3);
    const fs::path damaged = dir / "cut.dng";
    WriteFileBytes(damaged, cut);
    const CommandResult failed = RunCommand(tool + " convert " + Q(damaged) + " " +
                                            Q(dir / "cut.bmp") + " 2>&1");
    EXPECT_NE(failed.ExitCode, 0);
    const std::string message(failed.Output.begin(), failed.Output.end());
    EXPECT_NE(message.find("cut.dng"), std::string::npos) << message;
    EXPECT_NE(message.find(L_StatusText(ERROR_FILE_CORRUPT)), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(dir / "cut.bmp"));
}

TEST(CameraRaw, DamagedFilesFailWithAClearStatusAndLeaveThePictureAlone) {
    TempDir dir;
    const BitmapHandle photo = Scene(64, 48);
    const BitmapHandle preview = Scene(32, 24, 2);
    DngOptions options;
    options.Preview = &preview;
    const fs::path file = dir / "whole.dng";
    ASSERT_TRUE(WriteDng(photo, file.string(), options));
    const Bytes whole = ReadFileBytes(file);
    struct Damage {
        const char* Name;
        size_t Keep;  // bytes kept of the file
        int Status;
    };
    const Damage damages[] = {
        {"mosaic cut in the middle", whole.size() / 2, ERROR_FILE_CORRUPT},
        {"last row missing", whole.size() - 64 * 2, ERROR_FILE_CORRUPT},
        {"directories only", whole.size() - 64 * 48 * 2, ERROR_FILE_CORRUPT},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.Name);
        const fs::path cut = dir / "cut.dng";
        WriteFileBytes(cut, Bytes(whole.begin(), whole.begin() + long(d.Keep)));
        BitmapHandle kept = MakePhotoFixture(5, 3);
        const BitmapHandle before = MakePhotoFixture(5, 3);
        EXPECT_EQ(L_LoadBitmap(cut.string(), &kept), d.Status);
        ASSERT_TRUE(kept.Allocated());
        EXPECT_EQ(kept.Width, 5);
        EXPECT_EQ(Psnr(kept, before), 99);
    }
}

// The reduced read the thumbnail strip and the batch's shrinking use.
TEST(CameraRaw, ReducedReadTakesThePreviewOrAHalfSizeDecode) {
    TempDir dir;
    const BitmapHandle photo = Scene(200, 120);
    // The preview differs from the picture, so its pixels show which one was read.
    const BitmapHandle preview = MakePhotoFixture(100, 60, 7);
    DngOptions withPreview;
    withPreview.Orientation = 6;
    withPreview.Preview = &preview;
    const fs::path previewed = dir / "previewed.dng";
    ASSERT_TRUE(WriteDng(photo, previewed.string(), withPreview));
    DngOptions plain;
    const fs::path bare = dir / "bare.dng";
    ASSERT_TRUE(WriteDng(photo, bare.string(), plain));

    struct Case {
        const char* Name;
        const fs::path* File;
        int MinWidth, MinHeight, Flags;
        int Width, Height;  // of the picture read
        bool Preview;       // the preview's pixels, else the picture's
    };
    const Case cases[] = {
        {"preview big enough", &previewed, 90, 50, LOAD_SCALED_EXIF_THUMBNAIL, 100, 60, true},
        {"preview not asked for", &previewed, 90, 50, 0, 100, 60, false},
        {"preview too small", &previewed, 101, 50, LOAD_SCALED_EXIF_THUMBNAIL, 200, 120, false},
        {"no preview: half size", &bare, 90, 50, LOAD_SCALED_EXIF_THUMBNAIL, 100, 60, false},
        {"half too small: full", &bare, 101, 50, LOAD_SCALED_EXIF_THUMBNAIL, 200, 120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        BitmapHandle small;
        FileInfo info;
        ASSERT_EQ(L_LoadBitmapScaled(c.File->string(), &small, c.MinWidth, c.MinHeight, c.Flags,
                                     &info),
                  SUCCESS);
        EXPECT_EQ(info.Format, FILE_RAW);
        EXPECT_EQ(info.Width, 200);
        EXPECT_EQ(info.Height, 120);
        ASSERT_EQ(small.Width, c.Width);
        ASSERT_EQ(small.Height, c.Height);
        if (c.Preview) {
            EXPECT_EQ(Psnr(small, preview), 99);
        } else {
            BitmapHandle expected;
            ASSERT_EQ(L_CopyBitmap(&expected, &photo), SUCCESS);
            ASSERT_EQ(L_SizeBitmap(&expected, c.Width, c.Height, SIZE_RESAMPLE), SUCCESS);
            EXPECT_GE(Psnr(small, expected), 28);
        }
    }
}

TEST(CameraRaw, RawFilesAreToldFromPlainTiffByContent) {
    TempDir dir;
    const BitmapHandle photo = Scene(32, 24);
    const fs::path dng = dir / "a.dng";
    DngOptions options;
    options.Preview = &photo;
    ASSERT_TRUE(WriteDng(photo, dng.string(), options));
    Bytes tiff;
    ASSERT_EQ(L_SaveBitmapMemory(&tiff, &photo, FILE_TIF, 24), SUCCESS);
    auto head = [](std::string_view text) {
        Bytes b(64, 0);
        std::memcpy(b.data(), text.data(), text.size());
        return b;
    };
    Bytes cr2 = tiff;  // Canon's mark after the TIFF header
    cr2[8] = 'C', cr2[9] = 'R', cr2[10] = 2;
    struct Case {
        const char* Name;
        Bytes Data;
        const char* Codec;
    };
    const Case cases[] = {
        {"DNG", ReadFileBytes(dng), "RAW"},
        {"plain TIFF", tiff, "TIFF"},
        {"CR2", cr2, "RAW"},
        {"RAF", head("FUJIFILMCCD-RAW 0201"), "RAW"},
        {"ORF", head("IIRO\x08"), "RAW"},
        {"RW2", head("IIU"), "RAW"},
        {"CR3", head(std::string_view("\0\0\0\x18" "ftypcrx ", 12)), "RAW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const kivo::CodecEntry* codec = kivo::CodecForData(c.Data.data(), c.Data.size());
        ASSERT_NE(codec, nullptr);
        EXPECT_STREQ(codec->Name, c.Codec);
    }
}

TEST(CameraRaw, RawNamesAreReadableButNeverWritten) {
    for (const char* name : {"a.dng", "B.CR2", "c.cr3", "d.NEF", "e.arw", "f.raf", "g.orf",
                             "h.Rw2", "i.pef"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(kivo::IsReadablePictureName(name));
        EXPECT_EQ(kivo::WritableFormatForName(name), 0);
    }
    EXPECT_TRUE(L_FormatSaveDepths(FILE_RAW).empty());
    BitmapHandle photo = MakePhotoFixture(8, 8);
    Bytes out;
    EXPECT_EQ(L_SaveBitmapMemory(&out, &photo, FILE_RAW, 24), ERROR_INV_FORMAT);
}

}  // namespace

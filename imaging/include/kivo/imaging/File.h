#pragma once

// Loading and saving pictures.
//
// A file's format is recognised from its content, never from its name: each codec has a sniff
// function over the first bytes, and formats with strong signatures are tried first. A picture is
// loaded at its own depth unless the caller asks for another (then L_ColorResBitmap converts it).
// Every decoder checks sizes and offsets against the data it has, and refuses pictures above the
// pixel limit (L_GetMaxPixels) before allocating.
//
// Saving replaces the target only when the picture is complete (ReplaceFile.h), so a failed or
// killed save never destroys an existing file; a read-only target is refused, a link is written
// through, and a failure names the system's reason (ERROR_DISK_FULL, ERROR_FILE_READONLY, ...).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kivo/imaging/Bitmap.h"
#include "kivo/imaging/Metadata.h"

enum FileFormat : int {
    FILE_PCX = 1,
    FILE_GIF = 2,
    FILE_TIF = 3,
    FILE_TGA = 4,
    FILE_BMP = 6,
    FILE_JPEG = 10,      // written with 4:4:4 chroma (no subsampling)
    FILE_WMF = 15,
    FILE_RAS = 55,
    FILE_PCT = 56,
    FILE_PNG = 75,
    FILE_PSD = 76,
    FILE_LEAD1JFIF = 98, // JPEG written with 4:2:0 chroma subsampling
    FILE_XPM = 109,
    FILE_IFF_CAT = 112,  // interchange file: IFF CAT holding one FORM ILBM
    FILE_EMF = 116,
    FILE_PNM = 200,      // netpbm P4/P5/P6: an extra format for the command line and benchmarks
    FILE_WEBP = 201,     // WebP (libwebp): lossy by the quality factor, or lossless (SAVE_LOSSLESS)
};

// Legacy formats that are read but never written; L_LoadBitmap reports these codes.
enum ReadOnlyFileFormat : int {
    FILE_MAC = 120,   // MacPaint (.mac), with or without the 128-byte MacBinary header
    FILE_MSP = 121,   // Microsoft Paint (.msp), versions 1 and 2
    FILE_IMG = 122,   // GEM raster (.img), 1 to 8 planes
    FILE_CALS = 140,  // CALS raster type 1 (.cal), CCITT group 4
    FILE_WPG = 141,   // WordPerfect graphics 1 and 2 (.wpg), bitmap records
    FILE_EPS = 142,   // DOS EPS binary (.eps): the TIFF or WMF preview
    FILE_PCD = 143,   // Kodak Photo CD (.pcd): the 768 × 512 base image
    FILE_HEIC = 150,  // HEIF with HEVC pictures (.heic, .heif), the primary image (libheif)
    FILE_AVIF = 151,  // HEIF with AV1 pictures (.avif), the primary image (libheif)
    FILE_RAW = 152,   // camera RAW (.dng, .cr2, .cr3, .nef, .arw, .raf, .orf, .rw2, .pef; libraw)
};

// Flags of L_SaveBitmap and L_ConvertFile.
enum SaveFlags : int {
    SAVE_NO_METADATA = 0x0100,  // write no EXIF, XMP or ICC block (Metadata.h), for privacy
    SAVE_LOSSLESS = 0x0200,     // WebP: lossless instead of lossy by the quality factor
    SAVE_OWNER_ONLY = 0x0400,   // the file is readable by its owner only (pictures handed on)
    // The pixels are written as they are even where the file will not carry the picture's
    // colour profile: for exchange files the editor reads back into the same picture.
    SAVE_AS_STORED = 0x0800,
};

struct FileInfo {
    int Format = 0;  // the FileFormat code of the format read
    // The picture's geometry as loaded (upright: after its EXIF orientation is applied).
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 0;
};

// bitsPerPixel 0 = as stored; colorOrder 1 = BGR (the only order). loadOptions is reserved.
// info, when given, receives the format and the picture's geometry. The picture comes upright
// (its EXIF orientation applied) and keeps the file's EXIF, XMP and ICC blocks (Metadata.h).
int L_LoadBitmap(const std::string& path, BitmapHandle* h, int bitsPerPixel = 0,
                 int colorOrder = 1, const void* loadOptions = nullptr, FileInfo* info = nullptr);
// A reduced load for thumbnails and shrinking: a JPEG is decoded with libjpeg-turbo's DCT
// scaling at the smallest of 1/8, 1/4, 1/2, 1/1 whose result is still at least minWidth ×
// minHeight (so shrinking from it loses nothing visible); with LOAD_SCALED_EXIF_THUMBNAIL the
// photo's EXIF thumbnail is taken instead when it is at least that big. A camera RAW file gives,
// with LOAD_SCALED_EXIF_THUMBNAIL, the camera's embedded preview when it is that big, else a
// half-size decode when that is big enough. Other formats load at full size, as L_LoadBitmap
// does. info receives the file's own size, not the reduced one. Like
// L_LoadBitmap, the picture (thumbnail or scaled) comes upright with the file's metadata, and
// info's size is the upright one.
enum : int { LOAD_SCALED_EXIF_THUMBNAIL = 1 };
int L_LoadBitmapScaled(const std::string& path, BitmapHandle* h, int minWidth, int minHeight,
                       int flags = 0, FileInfo* info = nullptr);
// The same, with the least size computed from the file's own size (a percentage, say).
using ScaledLoadSize = std::function<void(int width, int height, int* minWidth, int* minHeight)>;
int L_LoadBitmapScaled(const std::string& path, BitmapHandle* h, const ScaledLoadSize& needed,
                       int flags = 0, FileInfo* info = nullptr);
int L_LoadBitmapMemory(const uint8_t* data, size_t size, BitmapHandle* h, int bitsPerPixel = 0,
                       int colorOrder = 1, const void* loadOptions = nullptr,
                       FileInfo* info = nullptr);

// format: a FileFormat code; bitsPerPixel 0 keeps the bitmap's depth; a depth the format cannot
// store is refused with ERROR_INV_BITSPERPIXEL. quality: 2 (best) .. 255 (smallest), used by
// JPEG (see L_QualityFactorToJpegQuality) and lossy WebP, ignored by lossless formats. flags:
// SaveFlags. The bitmap's metadata is written into JPEG, PNG, TIFF and WebP files unless flags
// hold SAVE_NO_METADATA. A picture with a colour profile (ColourProfile.h) saved where the
// profile is not written (other formats, SAVE_NO_METADATA, a profile too big for the file) is
// written converted to sRGB, perceptual intent, as other programs read such files; the bitmap
// itself is unchanged. SAVE_AS_STORED writes the values as they are.
int L_SaveBitmap(const std::string& path, const BitmapHandle* h, int format, int bitsPerPixel,
                 int quality = 2, int flags = 0);
// The same encoders into memory. cancel, when given, is a flag another thread may set: the
// encoder looks at it between batches of rows (16 for JPEG) and stops with ERROR_USER_ABORT,
// out left as it was.
int L_SaveBitmapMemory(std::vector<uint8_t>* out, const BitmapHandle* h, int format,
                       int bitsPerPixel, int quality = 2, int flags = 0,
                       const std::atomic<bool>* cancel = nullptr);

// Loads `in` and saves it to `out` as `format` at the depth depthFor(the file's own depth)
// returns (0 keeps it), with the same result as L_LoadBitmap followed by L_SaveBitmap. Binary
// netpbm pictures written as JPEG at their own depth are encoded as their rows are read, so
// the picture is never held whole. info, when given, receives the input's format and
// geometry as soon as the input has been read (a failure after that is the output's).
int L_ConvertFile(const std::string& in, const std::string& out, int format,
                  const std::function<int(int)>& depthFor, int quality = 2,
                  FileInfo* info = nullptr, int flags = 0);

// Quality factor 2..255 → JPEG quality 100..1: q = 100 − round((factor − 2) × 99 / 253).
// Monotone: a higher factor never gives a higher JPEG quality. Factors outside 2..255 are
// clamped.
int L_QualityFactorToJpegQuality(int qualityFactor);

// The depths a format's writer accepts (empty for an unknown or read-only format).
std::vector<int> L_FormatSaveDepths(int format);
// A short name of the format ("BMP", "JPEG", …), or "" for an unknown code.
const char* L_FormatName(int format);

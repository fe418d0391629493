#pragma once

// Camera RAW files (DNG, Canon CR2 and CR3, Nikon NEF, Sony ARW, Fujifilm RAF, Olympus ORF,
// Panasonic RW2, Pentax PEF) through libraw; read only.
//
// Recognising: by content, as every format. The TIFF-based files (DNG, CR2, NEF, ARW, PEF) are
// told from plain TIFF pictures by their first directories: a DNG version, Canon's "CR" mark, or
// a colour filter array (or linear raw) image in IFD0 or one of its sub-directories. The others
// have signatures of their own (RAF, ORF, RW2, and CR3's "crx " brand).
//
// Reading: the full picture demosaiced to 8-bit sRGB (24 bits), with the camera's white balance
// (as shot), the sRGB tone curve, no automatic brightening (the exposure is the photo's own),
// and the camera's orientation applied, so the picture comes upright. The file's EXIF and XMP
// come along as the bitmap's metadata (exiv2 reads them), its orientation not applied again.
// libraw's allocations are bounded: the picture and its raw mosaic are checked against the pixel
// limit before anything is unpacked, libraw's raw buffer limit follows the pixel limit, and an
// embedded preview is taken only when the file holds all its bytes.

#include <cstddef>
#include <cstdint>

#include "codecs/Codec.h"
#include "kivo/imaging/File.h"

namespace kivo {

CodecEntry MakeCameraRawCodec();

bool SniffCameraRaw(const uint8_t* data, size_t size);
int ReadCameraRaw(ByteReader& in, BitmapHandle& out, Progress& progress);

// A reduced read for thumbnails and shrinking: with `preview`, the camera's embedded preview
// when it is at least the size `needed` asks for (and of the photo's shape); otherwise libraw's
// half-size decode (one pixel per 2 × 2 block of the mosaic, no demosaicing) when that is big
// enough; otherwise the full read. The picture comes upright; fullWidth × fullHeight receive
// the photo's own upright size.
int ReadCameraRawScaled(const uint8_t* data, size_t size, BitmapHandle& out, Progress& progress,
                        const ScaledLoadSize& needed, bool preview, int* fullWidth,
                        int* fullHeight);

}  // namespace kivo

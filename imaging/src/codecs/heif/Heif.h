#pragma once

// HEIC and AVIF (HEIF containers with HEVC or AV1 pictures) through libheif; read only.
//
// Reading: the primary image, decoded to 8-bit RGB (24 bits) or RGBA (32 bits) when it has an
// alpha plane, with the container's own turns and mirrors (irot, imir) applied, so the picture
// is upright; its EXIF orientation is not applied a second time. The EXIF and XMP blocks and
// the ICC profile come along as the bitmap's metadata. Images above the pixel limit are refused
// before decoding.
//
// HEIC and AVIF are two registry entries (two load format codes) sharing one reader; the file's
// brands decide which: AVIF when its major or a compatible brand is "avif" or "avis".

#include "codecs/Codec.h"

namespace kivo {

CodecEntry MakeHeicCodec();
CodecEntry MakeAvifCodec();

int ReadHeif(ByteReader& in, BitmapHandle& out, Progress& progress);

}  // namespace kivo

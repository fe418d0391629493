#pragma once

// WebP through libwebp.
//
// Reading: still pictures, lossy or lossless, decoded straight into the bitmap's rows: 24 bits
// (B, G, R) without alpha, 32 bits (B, G, R, A) with it. An animated file gives its first frame
// as the canvas shows it (the frame at its offset on a transparent canvas), decoded straight into
// the canvas-sized bitmap.
//
// Writing (format 201): 24 and 32 bits (alpha kept). Lossy by default, with the quality factor
// mapped as for JPEG (L_QualityFactorToJpegQuality gives libwebp's 1..100 quality), method 4 as
// cwebp's default; SAVE_LOSSLESS writes a lossless file (libwebp's lossless quality 75, method 4,
// cwebp -lossless), whose pixels read back exactly.

#include "codecs/Codec.h"

namespace kivo {

CodecEntry MakeWebpCodec();

int ReadWebp(ByteReader& in, BitmapHandle& out, Progress& progress);
int WriteWebp(const BitmapHandle& bmp, const SaveRequest& request, ByteWriter& out,
              Progress& progress);

}  // namespace kivo

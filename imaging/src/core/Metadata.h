#pragma once

// Reading and writing the EXIF, XMP and ICC blocks of a file (kivo/imaging/Metadata.h says what
// travels and what changes on save). exiv2 parses and edits the blocks; it also writes them into
// JPEG and TIFF files. PNG chunks (eXIf, iTXt, iCCP) and JPEG ICC segments (APP2), which the
// exiv2 of this system does not write, are spliced in here; WebP chunks go through libwebpmux.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kivo/imaging/Bitmap.h"

namespace kivo {

// The blocks of a JPEG, PNG, TIFF or WebP file, or null when it has none or they cannot be
// read. orientation receives the EXIF orientation 1..8 (1 when absent or out of range).
std::shared_ptr<const BitmapMetadata> ReadFileMetadata(const uint8_t* data, size_t size,
                                                       int* orientation);

// Writes the blocks into an encoded file of that format (JPEG, PNG, TIFF or WebP; others are
// left as they are), describing a picture of width × height upright pixels. False when the
// blocks could not be written; `file` is then unchanged.
bool EmbedMetadata(std::vector<uint8_t>& file, int format, const BitmapMetadata& metadata,
                   int width, int height);

// Turns a bitmap whose rows are stored as EXIF/TIFF orientation 2..8 says so that its first row
// is the top and its first column the left side; 1 and unknown values change nothing.
int TurnUpright(BitmapHandle& bmp, int orientation);

}  // namespace kivo

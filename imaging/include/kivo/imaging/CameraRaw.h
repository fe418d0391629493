#pragma once

// Camera RAW files beyond loading them (File.h loads them as any picture): recognising one and
// reading its camera information without decoding the picture, for the photo information viewer.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kivo {

// True when the bytes are a camera RAW file (DNG, CR2, CR3, NEF, ARW, RAF, ORF, RW2, PEF),
// recognised by content as a load recognises it; the first megabyte of a file is enough.
bool IsCameraRaw(const uint8_t* data, size_t size);

// The EXIF block a load attaches to the picture of a camera RAW file (TIFF structured, as after
// "Exif\0\0" in a JPEG; the tags that describe how the file stores its pixels left out), read from
// the whole file's bytes; empty when the file has none or is no camera RAW file.
std::vector<uint8_t> CameraRawExif(const uint8_t* data, size_t size);

}  // namespace kivo

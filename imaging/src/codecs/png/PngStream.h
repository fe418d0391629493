#pragma once

// Our own PNG stream writer for the row filters we apply ourselves (none and sub): the chunks
// are written directly and the image data is deflated in bands on every core by libdeflate
// (about three times as fast as zlib at the same level, and files 5-10 % smaller). libdeflate
// only makes complete streams, so every band but the last is walked to its final block, whose
// final mark is cleared, and ends with an empty stored block (a sync marker, as pigz writes);
// the bands then join into one zlib stream whose checksum combines the bands'.

#include <cstdint>

#include "codecs/Codec.h"

namespace kivo {

struct PngStreamLayout {
    int ColourType;              // PNG colour type: 0 grey, 2 RGB, 3 palette, 6 RGBA
    int BitDepth;                // 1, 4 or 8
    const uint8_t* PaletteRgb;   // PaletteSize × 3 bytes, for colour type 3
    int PaletteSize;
    int ZlibLevel;
    bool SubFilter;              // false: no filter on any row
};

int WritePngStream(const BitmapHandle& bmp, const PngStreamLayout& layout, ByteWriter& out,
                   Progress& progress);

}  // namespace kivo

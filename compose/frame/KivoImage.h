#pragma once

// TKivoImage: the picture pair of a frame file, a 24-bit colour image and its 8-bit mask, each
// read from a length-prefixed blob holding a complete image file (any format the imaging
// library recognises from its content).

#include "FrameStream.h"
#include "kivo/imaging/Bitmap.h"

class TKivoImage {
public:
    BitmapHandle Bitmap;  // the colour image, 24 bits per pixel
    BitmapHandle Mask;    // the mask, 8 bits per pixel (grey levels through its palette)

    bool IsLoaded() const { return Bitmap.Allocated(); }
    int Width() const { return IsLoaded() ? Bitmap.Width : 0; }
    int Height() const { return IsLoaded() ? Bitmap.Height : 0; }
    void Clear();

    // Reads the colour blob's length and blob, then the mask's; a length below 1 means no
    // blob (and, for the mask, the end). A blob the library cannot decode leaves its bitmap
    // empty and is not an error. False when a length runs past the end of the stream: the
    // stream is damaged, and nothing is allocated for the length it claims.
    bool LoadFromStream(TFrameStream& stream);
};

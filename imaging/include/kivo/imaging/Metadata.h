#pragma once

// The photo's own description that travels with its pixels: the EXIF block, the XMP packet and
// the ICC colour profile of the file it was loaded from.
//
// L_LoadBitmap fills BitmapHandle::Metadata from JPEG, PNG (eXIf, iTXt XML:com.adobe.xmp,
// iCCP), TIFF, WebP, HEIF and camera RAW files, and turns the picture upright by its EXIF
// orientation (TIFF, HEIF and RAW readers turn the picture themselves: their containers own
// the orientation).
// L_SaveBitmap writes the blocks back into JPEG, PNG, TIFF and WebP files unless the flags hold
// SAVE_NO_METADATA. What is written describes the new file: the orientation is "normal" (the
// pixels are upright), the pixel dimensions are the saved picture's, the embedded thumbnail is
// dropped (it would show the old picture), and the tags that describe how a TIFF stores its
// strips are left to the writer. Damaged metadata never stops a load: it is dropped.
//
// Effects keep the metadata of the picture they change; L_CopyBitmap and L_CopyBitmapRect pass
// it on; L_FreeBitmap, L_InitBitmap and L_CreateBitmap drop it.

#include <cstdint>
#include <string>
#include <vector>

struct BitmapMetadata {
    std::vector<uint8_t> Exif;  // TIFF-structured EXIF (what follows "Exif\0\0" in a JPEG APP1)
    std::string Xmp;            // the XMP packet
    std::vector<uint8_t> Icc;   // the ICC profile

    bool Empty() const { return Exif.empty() && Xmp.empty() && Icc.empty(); }
};

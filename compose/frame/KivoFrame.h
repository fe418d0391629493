#pragma once

// Frame files (.kfrm) and the frames they describe.
//
// A frame file is little-endian: a 156-byte header (TKivoFrameHeader), then the colour image
// blob and the mask blob, each preceded by its signed 32-bit length (no blob when the length is
// below 1). The frame picture holds four corners and one piece of each edge:
//
//   top-left     (0, 0, TopLeftWidth, TopLeftHeight)
//   top          (TopLeftWidth, 0, TopLeftWidth + TopWidth, TopHeight)
//   top-right    (iw − TopRightWidth, 0, iw, TopRightHeight)
//   left         (0, TopLeftHeight, LeftWidth, TopLeftHeight + LeftHeight)
//   right        (iw − RightWidth, TopRightHeight, iw, TopRightHeight + RightHeight)
//   bottom-left  (0, ih − BottomLeftHeight, BottomLeftWidth, ih)
//   bottom       (BottomLeftWidth, ih − BottomHeight, BottomLeftWidth + BottomWidth, ih)
//   bottom-right (iw − BottomRightWidth, ih − BottomRightHeight, iw, ih)
//
// (left, top, right, bottom; right and bottom outside; iw × ih the colour image's size). The
// mask uses the same rectangles. Compose builds the frame for a photo of a given size; the caller
// then places the photo at (PhotoLeft, PhotoTop) with PlaceFramePhoto.

#include <cstdint>
#include <string>

#include "FrameStream.h"
#include "KivoImage.h"
#include "kivo/imaging/Bitmap.h"

constexpr int FrameHeaderSize = 156;
constexpr int FrameNameSize = 64;

struct TKivoFrameHeader {
    int32_t Reserved0 = 0;             // offset 0, carries no meaning
    char Name[FrameNameSize] = {};     // offset 4, code page 949, ended by a zero byte or the field
    int32_t TopLeftWidth = 0;          // 68
    int32_t TopLeftHeight = 0;
    int32_t TopWidth = 0;              // 76
    int32_t TopHeight = 0;
    int32_t TopRightWidth = 0;         // 84
    int32_t TopRightHeight = 0;
    int32_t LeftWidth = 0;             // 92
    int32_t LeftHeight = 0;
    int32_t RightWidth = 0;            // 100
    int32_t RightHeight = 0;
    int32_t BottomLeftWidth = 0;       // 108
    int32_t BottomLeftHeight = 0;
    int32_t BottomWidth = 0;           // 116
    int32_t BottomHeight = 0;
    int32_t BottomRightWidth = 0;      // 124
    int32_t BottomRightHeight = 0;
    int32_t PhotoLeft = 0;             // 132: where the photo's top-left pixel goes
    int32_t PhotoTop = 0;
    int32_t ExtraWidth = 0;            // 140: composed size minus the photo's size
    int32_t ExtraHeight = 0;
    int32_t Stretch = 0;               // 148: 0 tiles the edge pieces, anything else stretches them
    int32_t Reserved152 = 0;

    // The 156 bytes as stored, and back.
    void Decode(const uint8_t* bytes);
    void Encode(uint8_t* bytes) const;
    // The name's bytes up to the first zero (at most 64).
    std::string NameBytes() const;
};

class TKivoFrame {
public:
    TKivoFrameHeader Header;
    TKivoImage Image;

    // SUCCESS; ERROR_FILE_OPEN for a file that is missing or cannot be opened (the frame is
    // left as it was); ERROR_FILE_CORRUPT for a file shorter than its header or than a length
    // field announces (the frame is left empty, as if never loaded).
    int LoadFromFile(const std::string& path);
    int LoadFromStream(TFrameStream& stream);

    // Creates colourOut (24 bits) and maskOut (8 bits, the source mask's palette), both
    // (innerWidth + ExtraWidth) × (innerHeight + ExtraHeight), black, with the edges tiled or
    // stretched between the corners and the corners drawn last. The caller owns both.
    // ERROR_INV_PARAMETER when the composed size is not positive or not representable.
    int Compose(int innerWidth, int innerHeight, BitmapHandle* colourOut,
                BitmapHandle* maskOut) const;

    int PhotoLeft() const { return Header.PhotoLeft; }
    int PhotoTop() const { return Header.PhotoTop; }
};

// The name in the file's header (the raw code page 949 bytes, at most 64, cut at the first
// zero). Reads only the header; empty when the file cannot be opened or is shorter than it.
std::string ReadFrameName(const std::string& path);

// Whether the file holds a whole header and both blobs its length fields announce:
// SUCCESS, ERROR_FILE_OPEN or ERROR_FILE_CORRUPT. Reads only the header and the two lengths.
int CheckFrameFile(const std::string& path);

// Paints photo unscaled onto colourOut with its top-left pixel at (left, top), covering what
// the frame drew there; the parts outside colourOut are cut off. A photo of another depth than
// 24 bits is converted first.
int PlaceFramePhoto(BitmapHandle* colourOut, const BitmapHandle* photo, int left, int top);

// Frames at the photo's size ("fit"): the frame keeps the share of the photo it has around a
// photo whose shorter side is FrameFitReference pixels, whatever the photo's size.
constexpr int FrameFitReference = 1024;
// The piece scale that fit gives a photoWidth × photoHeight photo: its shorter side over 1024.
double FrameFitScale(int photoWidth, int photoHeight);

// Compose around photo's size and PlaceFramePhoto in one go, into framed (24 bits; no mask): the
// same pixels, with the black fill left out where the photo goes and the rows on all cores.
// With a pieceScale other than 1 every piece is first resampled by it (cubic filter; each piece
// on its own, a tiled one between copies of itself so its copies join without a seam) and every
// size and the photo's position of the header scaled with it, then composed by the same rules.
// A frame whose pieces do not all lie inside its picture is composed at its own size.
int ComposeFramedPhoto(const TKivoFrame& frame, const BitmapHandle& photo, BitmapHandle* framed,
                       double pieceScale = 1.0);

// The whole of applying a frame: composes it around picture's size, places the picture and
// makes picture the framed result (24 bits, larger by the frame's extra size). fit: the pieces
// scaled by FrameFitScale of the picture's size first.
int FramePicture(const TKivoFrame& frame, BitmapHandle* picture, bool fit = false);

// The frame's thumbnail: the frame composed around a black 100 × 100 photo area, scaled to
// 100 × 100 and saved as an 8-bit BMP at thumbnailPath. The frame file is read afresh.
int MakeFrameThumbnail(const std::string& framePath, const std::string& thumbnailPath);

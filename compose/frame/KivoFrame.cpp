#include "KivoFrame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <climits>
#include <cstring>
#include <vector>

#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/Geometry.h"
#include "kivo/imaging/Parallel.h"

namespace {

int32_t GetInt32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                   (uint32_t(p[3]) << 24));
}

void PutInt32(uint8_t* p, int32_t value) {
    const uint32_t v = uint32_t(value);
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// The header's integer fields after the name, in file order (offset 68 on, 4 bytes apart).
template <class Header>
auto Fields(Header& h) {
    return std::array{&h.TopLeftWidth,     &h.TopLeftHeight,    &h.TopWidth,
                      &h.TopHeight,        &h.TopRightWidth,    &h.TopRightHeight,
                      &h.LeftWidth,        &h.LeftHeight,       &h.RightWidth,
                      &h.RightHeight,      &h.BottomLeftWidth,  &h.BottomLeftHeight,
                      &h.BottomWidth,      &h.BottomHeight,     &h.BottomRightWidth,
                      &h.BottomRightHeight, &h.PhotoLeft,       &h.PhotoTop,
                      &h.ExtraWidth,       &h.ExtraHeight,      &h.Stretch,
                      &h.Reserved152};
}

// Rectangles in 64 bits: the header's fields are signed 32-bit values that may be anything in
// a damaged file, and their sums must not overflow.
struct Rect64 {
    int64_t Left, Top, Right, Bottom;
};

int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Copies rectangle s of src into rectangle d of dst, stretched by nearest pixel (the centre of
// each destination pixel picks its source pixel), as a plain copy blit does. Only destination
// pixels inside dst whose source pixel lies inside src are written; an empty or inverted
// rectangle draws nothing. Both bitmaps have Bytes-byte pixels of the same layout.
template <int Bytes>
void PaintPiece(BitmapHandle& dst, const BitmapHandle& src, const Rect64& s, const Rect64& d) {
    const int64_t sw = s.Right - s.Left, sh = s.Bottom - s.Top;
    const int64_t dw = d.Right - d.Left, dh = d.Bottom - d.Top;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    const int64_t x0 = std::max<int64_t>(d.Left, 0), x1 = std::min<int64_t>(d.Right, dst.Width);
    const int64_t y0 = std::max<int64_t>(d.Top, 0), y1 = std::min<int64_t>(d.Bottom, dst.Height);
    if (x0 >= x1 || y0 >= y1) return;
    // Source coordinate of destination coordinate v along one axis.
    auto map = [](int64_t v, int64_t dFirst, int64_t dLen, int64_t sFirst, int64_t sLen) {
        if (dLen == sLen) return sFirst + (v - dFirst);
        const __int128 n = __int128(2 * (v - dFirst) + 1) * sLen;
        return sFirst + int64_t(n / (2 * dLen));
    };
    if (sw == dw) {
        // Unscaled across: each row is one block.
        const int64_t cx0 = std::max(x0, d.Left - s.Left), cx1 = std::min(x1, d.Left - s.Left + src.Width);
        if (cx0 >= cx1) return;
        const int64_t sx0 = s.Left + (cx0 - d.Left);
        for (int64_t y = y0; y < y1; ++y) {
            const int64_t sy = map(y, d.Top, dh, s.Top, sh);
            if (sy < 0 || sy >= src.Height) continue;
            std::memcpy(dst.Row(int(y)) + cx0 * Bytes, src.Row(int(sy)) + sx0 * Bytes,
                        size_t(cx1 - cx0) * Bytes);
        }
        return;
    }
    std::vector<int32_t> columns(size_t(x1 - x0));
    for (int64_t x = x0; x < x1; ++x) {
        const int64_t sx = map(x, d.Left, dw, s.Left, sw);
        columns[size_t(x - x0)] = sx < 0 || sx >= src.Width ? -1 : int32_t(sx);
    }
    // A piece stretched down repeats its source rows: where every column is inside src, a
    // row from the same source row as the one above is a copy of it.
    const bool wholeRows = std::find(columns.begin(), columns.end(), -1) == columns.end();
    int64_t previous = -1;
    for (int64_t y = y0; y < y1; ++y) {
        const int64_t sy = map(y, d.Top, dh, s.Top, sh);
        if (sy < 0 || sy >= src.Height) continue;
        uint8_t* out = dst.Row(int(y)) + x0 * Bytes;
        if (wholeRows && sy == previous) {
            std::memcpy(out, dst.Row(int(y - 1)) + x0 * Bytes, columns.size() * Bytes);
            continue;
        }
        previous = sy;
        const uint8_t* in = src.Row(int(sy));
        for (size_t i = 0; i < columns.size(); ++i, out += Bytes)
            if (columns[i] >= 0)
                for (int b = 0; b < Bytes; ++b) out[b] = in[size_t(columns[i]) * Bytes + size_t(b)];
    }
}

// Black (all zero bytes) over all of h except the rectangle [x0, x1) × [y0, y1), which the
// caller covers; the rows are shared out over the cores.
void FillBlackOutside(BitmapHandle& h, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    const size_t bytes = size_t(h.BitsPerPixel / 8);
    x0 = std::clamp<int64_t>(x0, 0, h.Width);
    x1 = std::clamp<int64_t>(x1, x0, h.Width);
    kivo::ParallelRows(h.Height, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            uint8_t* row = h.Row(y);
            if (y < y0 || y >= y1 || x0 == x1) {
                std::memset(row, 0, size_t(h.BytesPerLine));
                continue;
            }
            std::memset(row, 0, size_t(x0) * bytes);
            std::memset(row + size_t(x1) * bytes, 0, size_t(h.BytesPerLine) - size_t(x1) * bytes);
        }
    });
}

// The photo (24 bits) unscaled onto colourOut (24 bits) with its top-left pixel at (left, top),
// cut off at colourOut's edges; the rows are shared out over the cores.
void CopyPhotoRows(BitmapHandle& colourOut, const BitmapHandle& photo, int left, int top) {
    const int64_t x0 = std::max<int64_t>(left, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(left) + photo.Width, colourOut.Width);
    const int64_t y0 = std::max<int64_t>(top, 0);
    const int64_t y1 = std::min<int64_t>(int64_t(top) + photo.Height, colourOut.Height);
    if (x0 >= x1 || y0 >= y1) return;
    kivo::ParallelRows(int(y1 - y0), [&](int first, int end) {
        for (int64_t y = y0 + first; y < y0 + end; ++y)
            std::memcpy(colourOut.Row(int(y)) + x0 * 3, photo.Row(int(y - top)) + (x0 - left) * 3,
                        size_t(x1 - x0) * 3);
    });
}

// The eight pieces of a frame in drawing order, and where each is read from: a rectangle of a
// colour picture and of its mask (none: the mask is not drawn).
enum Piece { TopPiece, BottomPiece, LeftPiece, RightPiece, TopLeftPiece, TopRightPiece,
             BottomLeftPiece, BottomRightPiece, PieceCount };
struct PieceSource {
    const BitmapHandle* Colour = nullptr;
    const BitmapHandle* Mask = nullptr;
    Rect64 Rect{0, 0, 0, 0};
};
using PieceSources = std::array<PieceSource, PieceCount>;

// The pieces as the frame file lays them out in its picture (iw × ih):
//   top-left     (0, 0, TopLeftWidth, TopLeftHeight)
//   top          (TopLeftWidth, 0, TopLeftWidth + TopWidth, TopHeight)
//   top-right    (iw − TopRightWidth, 0, iw, TopRightHeight)
//   left         (0, TopLeftHeight, LeftWidth, TopLeftHeight + LeftHeight)
//   right        (iw − RightWidth, TopRightHeight, iw, TopRightHeight + RightHeight)
//   bottom-left  (0, ih − BottomLeftHeight, BottomLeftWidth, ih)
//   bottom       (BottomLeftWidth, ih − BottomHeight, BottomLeftWidth + BottomWidth, ih)
//   bottom-right (iw − BottomRightWidth, ih − BottomRightHeight, iw, ih)
PieceSources FilePieces(const TKivoFrame& frame, bool withMask) {
    const TKivoFrameHeader& f = frame.Header;
    const int64_t iw = frame.Image.Width(), ih = frame.Image.Height();
    const Rect64 rects[PieceCount] = {
        {f.TopLeftWidth, 0, int64_t(f.TopLeftWidth) + f.TopWidth, f.TopHeight},
        {f.BottomLeftWidth, ih - f.BottomHeight, int64_t(f.BottomLeftWidth) + f.BottomWidth, ih},
        {0, f.TopLeftHeight, f.LeftWidth, int64_t(f.TopLeftHeight) + f.LeftHeight},
        {iw - f.RightWidth, f.TopRightHeight, iw, int64_t(f.TopRightHeight) + f.RightHeight},
        {0, 0, f.TopLeftWidth, f.TopLeftHeight},
        {iw - f.TopRightWidth, 0, iw, f.TopRightHeight},
        {0, ih - f.BottomLeftHeight, f.BottomLeftWidth, ih},
        {iw - f.BottomRightWidth, ih - f.BottomRightHeight, iw, ih},
    };
    PieceSources pieces;
    for (int i = 0; i < PieceCount; ++i)
        pieces[size_t(i)] = {&frame.Image.Bitmap, withMask ? &frame.Image.Mask : nullptr, rects[i]};
    return pieces;
}

// Compose for header f with the pieces read from `pieces` (none: a frame without a picture,
// all black), with the black fill left out of the rectangle `hole` of the colour picture (where
// the caller's photo goes). maskPalette: the palette the composed mask takes.
int ComposePieces(const TKivoFrameHeader& f, const PieceSources* pieces, int innerWidth,
                  int innerHeight, BitmapHandle* colourOut, BitmapHandle* maskOut,
                  const ColorPalette* maskPalette, const Rect64& hole) {
    if (!colourOut) return ERROR_INV_PARAMETER;
    const int64_t W = int64_t(innerWidth) + f.ExtraWidth, H = int64_t(innerHeight) + f.ExtraHeight;
    if (W <= 0 || H <= 0 || W > INT32_MAX || H > INT32_MAX) return ERROR_INV_PARAMETER;
    int status = L_CreateBitmap(colourOut, 1, int(W), int(H), 24);
    if (status != SUCCESS) return status;
    FillBlackOutside(*colourOut, hole.Left, hole.Top, hole.Right, hole.Bottom);
    if (maskOut) {
        status = L_CreateBitmap(maskOut, 1, int(W), int(H), 8);
        if (status != SUCCESS) {
            L_FreeBitmap(colourOut);
            return status;
        }
        if (maskPalette && !maskPalette->empty()) maskOut->Palette = L_DupPalette(*maskPalette);
        L_FillBitmap(maskOut, RGBColor(0, 0, 0));
    }
    if (!pieces) return SUCCESS;

    auto draw = [&](Piece piece, const Rect64& d) {
        const PieceSource& p = (*pieces)[size_t(piece)];
        PaintPiece<3>(*colourOut, *p.Colour, p.Rect, d);
        if (maskOut && p.Mask) PaintPiece<1>(*maskOut, *p.Mask, p.Rect, d);
    };
    // One edge: its piece stretched between the corners, or repeated at its own size from the
    // first corner until a copy reaches the second (signed test; at least one copy when the
    // step is positive). Copies that would land wholly outside the picture are not drawn, which
    // changes no pixel.
    auto edge = [&](Piece piece, bool across, int64_t first, int64_t last, int64_t step,
                    int64_t near, int64_t far) {
        // across: the edge runs along x between first and last, its other extent near..far.
        auto at = [&](int64_t a, int64_t b) {
            return across ? Rect64{a, near, b, far} : Rect64{near, a, far, b};
        };
        if (f.Stretch != 0) {
            draw(piece, at(first, last));
            return;
        }
        if (step <= 0) return;
        const int64_t limit = across ? W : H;
        // The last copy i has first + (i+1)·step >= last; copies before the first visible
        // one (first + (i+1)·step <= 0) draw nothing.
        const int64_t lastCopy = std::max<int64_t>(0, FloorDiv(last - first + step - 1, step) - 1);
        const int64_t firstVisible = std::max<int64_t>(0, FloorDiv(-first, step));
        for (int64_t i = std::min(firstVisible, lastCopy); i <= lastCopy; ++i) {
            const int64_t a = first + i * step;
            if (a >= limit) break;
            draw(piece, at(a, a + step));
        }
    };
    edge(TopPiece, true, f.TopLeftWidth, W - f.TopRightWidth, f.TopWidth, 0, f.TopHeight);
    edge(BottomPiece, true, f.BottomLeftWidth, W - f.BottomRightWidth, f.BottomWidth,
         H - f.BottomHeight, H);
    edge(LeftPiece, false, f.TopLeftHeight, H - f.BottomLeftHeight, f.LeftHeight, 0, f.LeftWidth);
    edge(RightPiece, false, f.TopRightHeight, H - f.BottomRightHeight, f.RightHeight,
         W - f.RightWidth, W);

    draw(TopLeftPiece, {0, 0, f.TopLeftWidth, f.TopLeftHeight});
    draw(TopRightPiece, {W - f.TopRightWidth, 0, W, f.TopRightHeight});
    draw(BottomLeftPiece, {0, H - f.BottomLeftHeight, f.BottomLeftWidth, H});
    draw(BottomRightPiece, {W - f.BottomRightWidth, H - f.BottomRightHeight, W, H});
    return SUCCESS;
}

// Compose as the frame file lays it out.
int ComposeFrame(const TKivoFrame& frame, int innerWidth, int innerHeight,
                 BitmapHandle* colourOut, BitmapHandle* maskOut, const Rect64& hole) {
    const TKivoImage& image = frame.Image;
    const bool withMask = maskOut && image.Mask.Allocated() && image.Mask.BitsPerPixel == 8;
    const PieceSources pieces = FilePieces(frame, withMask);
    return ComposePieces(frame.Header, image.IsLoaded() ? &pieces : nullptr, innerWidth,
                         innerHeight, colourOut, maskOut, withMask ? &image.Mask.Palette : nullptr,
                         hole);
}

// A frame with its pieces resampled: the header's sizes and photo position scaled, and each
// piece as a picture of its own at its new size (colour only: the framed photo needs no mask).
struct ScaledFrame {
    TKivoFrameHeader Header;
    std::array<BitmapHandle, PieceCount> Pieces;
    PieceSources Sources() const {
        PieceSources sources;
        for (int i = 0; i < PieceCount; ++i) {
            const BitmapHandle& b = Pieces[size_t(i)];
            sources[size_t(i)] = {&b, nullptr, {0, 0, b.Width, b.Height}};
        }
        return sources;
    }
};

// Whether every piece of positive size lies inside the frame picture and no size is negative:
// only such a frame is resampled (a damaged one is composed as it is).
bool PiecesInsidePicture(const TKivoFrame& frame) {
    const TKivoFrameHeader& f = frame.Header;
    for (const int32_t v : {f.TopLeftWidth, f.TopLeftHeight, f.TopWidth, f.TopHeight,
                            f.TopRightWidth, f.TopRightHeight, f.LeftWidth, f.LeftHeight,
                            f.RightWidth, f.RightHeight, f.BottomLeftWidth, f.BottomLeftHeight,
                            f.BottomWidth, f.BottomHeight, f.BottomRightWidth, f.BottomRightHeight})
        if (v < 0) return false;
    const int64_t iw = frame.Image.Width(), ih = frame.Image.Height();
    for (const PieceSource& p : FilePieces(frame, false)) {
        const Rect64& r = p.Rect;
        if (r.Right <= r.Left || r.Bottom <= r.Top) continue;
        if (r.Left < 0 || r.Top < 0 || r.Right > iw || r.Bottom > ih) return false;
    }
    return true;
}

// piece (from picture's rectangle r) resampled to w × h with the cubic filter. A tiled piece
// is resampled between copies of itself (repeat: along x, along y), so that its copies still
// join without a seam.
int ResamplePiece(const BitmapHandle& picture, const Rect64& r, int w, int h, int repeat,
                  BitmapHandle* out) {
    if (w <= 0 || h <= 0 || r.Right <= r.Left || r.Bottom <= r.Top) return SUCCESS;  // no piece
    BitmapHandle piece;
    const int pw = int(r.Right - r.Left), ph = int(r.Bottom - r.Top);
    if (int status = L_CopyBitmapRect(&piece, &picture, int(r.Left), int(r.Top), pw, ph);
        status != SUCCESS)
        return status;
    if (pw == w && ph == h) {
        *out = std::move(piece);
        return SUCCESS;
    }
    const int copiesX = repeat == 1 ? 3 : 1, copiesY = repeat == 2 ? 3 : 1;
    BitmapHandle strip;
    if (int status = L_CreateBitmap(&strip, 1, pw * copiesX, ph * copiesY, 24); status != SUCCESS)
        return status;
    for (int cy = 0; cy < copiesY; ++cy)
        for (int y = 0; y < ph; ++y)
            for (int cx = 0; cx < copiesX; ++cx)
                std::memcpy(strip.Row(cy * ph + y) + size_t(cx) * size_t(pw) * 3, piece.Row(y),
                            size_t(pw) * 3);
    if (int status = L_SizeBitmap(&strip, w * copiesX, h * copiesY, SIZE_BICUBIC); status != SUCCESS)
        return status;
    // The middle copy.
    return L_CopyBitmapRect(out, &strip, copiesX == 3 ? w : 0, copiesY == 3 ? h : 0, w, h);
}

int ScaleFramePieces(const TKivoFrame& frame, double scale, ScaledFrame* scaled) {
    const TKivoFrameHeader& f = frame.Header;
    // Every size and position through one rounding, so sizes equal in the file (a corner and
    // its edge, the photo's position and the left edge) stay equal; a piece keeps one pixel.
    const auto g = [scale](int64_t v) {
        const int64_t r = std::llround(double(v) * scale);
        return int32_t(std::clamp<int64_t>(v > 0 ? std::max<int64_t>(r, 1) : r, INT32_MIN / 2,
                                           INT32_MAX / 2));
    };
    TKivoFrameHeader& h = scaled->Header;
    h = f;
    for (int32_t* v : {&h.TopLeftWidth, &h.TopLeftHeight, &h.TopWidth, &h.TopHeight,
                       &h.TopRightWidth, &h.TopRightHeight, &h.LeftWidth, &h.LeftHeight,
                       &h.RightWidth, &h.RightHeight, &h.BottomLeftWidth, &h.BottomLeftHeight,
                       &h.BottomWidth, &h.BottomHeight, &h.BottomRightWidth, &h.BottomRightHeight,
                       &h.PhotoLeft, &h.PhotoTop})
        *v = g(*v);
    // The margins beyond the photo scale as the margins before it do.
    h.ExtraWidth = h.PhotoLeft + g(int64_t(f.ExtraWidth) - f.PhotoLeft);
    h.ExtraHeight = h.PhotoTop + g(int64_t(f.ExtraHeight) - f.PhotoTop);
    const int tiled = f.Stretch == 0;
    const struct {
        Piece Which;
        int W, H, Repeat;
    } sizes[PieceCount] = {
        {TopPiece, h.TopWidth, h.TopHeight, tiled ? 1 : 0},
        {BottomPiece, h.BottomWidth, h.BottomHeight, tiled ? 1 : 0},
        {LeftPiece, h.LeftWidth, h.LeftHeight, tiled ? 2 : 0},
        {RightPiece, h.RightWidth, h.RightHeight, tiled ? 2 : 0},
        {TopLeftPiece, h.TopLeftWidth, h.TopLeftHeight, 0},
        {TopRightPiece, h.TopRightWidth, h.TopRightHeight, 0},
        {BottomLeftPiece, h.BottomLeftWidth, h.BottomLeftHeight, 0},
        {BottomRightPiece, h.BottomRightWidth, h.BottomRightHeight, 0},
    };
    const PieceSources file = FilePieces(frame, false);
    for (const auto& s : sizes)
        if (int status = ResamplePiece(frame.Image.Bitmap, file[size_t(s.Which)].Rect, s.W, s.H,
                                       s.Repeat, &scaled->Pieces[size_t(s.Which)]);
            status != SUCCESS)
            return status;
    return SUCCESS;
}

}  // namespace

void TKivoFrameHeader::Decode(const uint8_t* bytes) {
    Reserved0 = GetInt32(bytes);
    std::memcpy(Name, bytes + 4, FrameNameSize);
    const uint8_t* p = bytes + 4 + FrameNameSize;
    for (int32_t* field : Fields(*this)) {
        *field = GetInt32(p);
        p += 4;
    }
}

void TKivoFrameHeader::Encode(uint8_t* bytes) const {
    PutInt32(bytes, Reserved0);
    std::memcpy(bytes + 4, Name, FrameNameSize);
    uint8_t* p = bytes + 4 + FrameNameSize;
    for (const int32_t* field : Fields(*this)) {
        PutInt32(p, *field);
        p += 4;
    }
}

std::string TKivoFrameHeader::NameBytes() const {
    const char* end = static_cast<const char*>(std::memchr(Name, 0, FrameNameSize));
    return std::string(Name, end ? size_t(end - Name) : size_t(FrameNameSize));
}

int TKivoFrame::LoadFromFile(const std::string& path) {
    TFileFrameStream stream(path);
    if (!stream.IsOpen()) return ERROR_FILE_OPEN;
    return LoadFromStream(stream);
}

int TKivoFrame::LoadFromStream(TFrameStream& stream) {
    uint8_t bytes[FrameHeaderSize];
    bool whole = stream.Read(bytes, FrameHeaderSize);
    if (whole) {
        Header.Decode(bytes);
        whole = Image.LoadFromStream(stream);
    }
    if (!whole) {
        // A damaged file gives no frame at all rather than half of one.
        Header = TKivoFrameHeader();
        Image.Clear();
        return ERROR_FILE_CORRUPT;
    }
    BitmapRect content;
    if (L_GetAutoTrimRect(&Image.Mask, 0, &content) == SUCCESS && content.Right > content.Left &&
        content.Bottom > content.Top)
        return SUCCESS;
    // No mask, or one of a single value: the whole frame shows.
    L_FreeBitmap(&Image.Mask);
    if (Image.IsLoaded() &&
        L_CreateBitmap(&Image.Mask, 1, Image.Width(), Image.Height(), 8, 1, nullptr, 0) == SUCCESS)
        L_FillBitmap(&Image.Mask, RGBColor(255, 255, 255));
    return SUCCESS;
}

int TKivoFrame::Compose(int innerWidth, int innerHeight, BitmapHandle* colourOut,
                        BitmapHandle* maskOut) const {
    return ComposeFrame(*this, innerWidth, innerHeight, colourOut, maskOut, {0, 0, 0, 0});
}

std::string ReadFrameName(const std::string& path) {
    TFileFrameStream stream(path);
    uint8_t bytes[FrameHeaderSize];
    if (!stream.Read(bytes, FrameHeaderSize)) return std::string();
    TKivoFrameHeader header;
    header.Decode(bytes);
    return header.NameBytes();
}

int CheckFrameFile(const std::string& path) {
    TFileFrameStream stream(path);
    if (!stream.IsOpen()) return ERROR_FILE_OPEN;
    int32_t colourLength = 0, maskLength = 0;
    if (!stream.Skip(FrameHeaderSize) || !stream.ReadInt32(&colourLength) ||
        !stream.Skip(uint64_t(std::max(colourLength, 0))) || !stream.ReadInt32(&maskLength) ||
        (maskLength > 0 && uint64_t(maskLength) > stream.Remaining()))
        return ERROR_FILE_CORRUPT;
    return SUCCESS;
}

int PlaceFramePhoto(BitmapHandle* colourOut, const BitmapHandle* photo, int left, int top) {
    if (!colourOut || !photo || !colourOut->Allocated() || !photo->Allocated())
        return ERROR_NO_BITMAP;
    if (colourOut->BitsPerPixel != 24) return ERROR_INV_BITSPERPIXEL;
    BitmapHandle converted;
    if (photo->BitsPerPixel != 24) {
        if (int status = L_ColorResBitmap(photo, &converted, 24, 0); status != SUCCESS) return status;
        photo = &converted;
    }
    CopyPhotoRows(*colourOut, *photo, left, top);
    return SUCCESS;
}

double FrameFitScale(int photoWidth, int photoHeight) {
    return std::max(1, std::min(photoWidth, photoHeight)) / double(FrameFitReference);
}

int ComposeFramedPhoto(const TKivoFrame& frame, const BitmapHandle& photo, BitmapHandle* framed,
                       double pieceScale) {
    if (!framed || !photo.Allocated()) return ERROR_NO_BITMAP;
    if (!(pieceScale > 0) || !std::isfinite(pieceScale)) return ERROR_INV_PARAMETER;
    BitmapHandle converted;
    const BitmapHandle* source = &photo;
    if (photo.BitsPerPixel != 24) {
        if (int status = L_ColorResBitmap(&photo, &converted, 24, 0); status != SUCCESS)
            return status;
        source = &converted;
    }
    // Resampled pieces when asked for and possible; the file's own otherwise.
    ScaledFrame scaled;
    const bool resample =
        pieceScale != 1.0 && frame.Image.IsLoaded() && PiecesInsidePicture(frame);
    if (resample) {
        if (int status = ScaleFramePieces(frame, pieceScale, &scaled); status != SUCCESS)
            return status;
    }
    const TKivoFrameHeader& header = resample ? scaled.Header : frame.Header;
    // The frame is drawn black only around the photo's rectangle; the photo then covers it.
    const int64_t left = header.PhotoLeft, top = header.PhotoTop;
    const Rect64 hole{left, top, left + photo.Width, top + photo.Height};
    BitmapHandle colour;
    const PieceSources pieces = scaled.Sources();
    if (int status = resample ? ComposePieces(header, &pieces, photo.Width, photo.Height, &colour,
                                              nullptr, nullptr, hole)
                              : ComposeFrame(frame, photo.Width, photo.Height, &colour, nullptr, hole);
        status != SUCCESS)
        return status;
    CopyPhotoRows(colour, *source, header.PhotoLeft, header.PhotoTop);
    *framed = std::move(colour);
    return SUCCESS;
}

int FramePicture(const TKivoFrame& frame, BitmapHandle* picture, bool fit) {
    if (!picture || !picture->Allocated()) return ERROR_NO_BITMAP;
    BitmapHandle colour;
    // The callers never use the composed mask: it is not made.
    if (int status = ComposeFramedPhoto(
            frame, *picture, &colour, fit ? FrameFitScale(picture->Width, picture->Height) : 1.0);
        status != SUCCESS)
        return status;
    colour.Metadata = picture->Metadata;  // still the same photo: its EXIF goes with it
    *picture = std::move(colour);
    return SUCCESS;
}

int MakeFrameThumbnail(const std::string& framePath, const std::string& thumbnailPath) {
    TKivoFrame frame;
    if (int status = frame.LoadFromFile(framePath); status != SUCCESS) return status;
    BitmapHandle colour, mask;
    if (int status = frame.Compose(100, 100, &colour, &mask); status != SUCCESS) return status;
    if (int status = L_SizeBitmap(&colour, 100, 100, SIZE_NORMAL); status != SUCCESS) return status;
    return L_SaveBitmap(thumbnailPath, &colour, FILE_BMP, 8, 2);
}

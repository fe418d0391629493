/*
 * Turns bitmaps stored inside a metafile into BitmapHandles, and back again. DecodeDib hands a
 * header-plus-bits placement to ReadDib. ComposeDibs uses it in one of two ways: it crops a single
 * DIB to its source rectangle, or it paints several DIBs, scaled by nearest neighbour, onto a
 * white 24-bit canvas spanning all their destination rectangles. EncodeDib writes a BMP file and
 * keeps it without the file header.
 */
#include "codecs/wmf/MetafileDib.h"

#include <algorithm>
#include <cstring>

#include "codecs/bmp/Bmp.h"
#include "kivo/imaging/File.h"

namespace kivo {

int DecodeDib(const DibPlacement& dib, BitmapHandle& out, Progress& progress) {
    // 12 bytes is the smallest DIB header (BITMAPCOREHEADER), so anything shorter cannot be read.
    if (!dib.Info || dib.InfoSize < 12) return ERROR_FILE_CORRUPT;
    int status;
    if (!dib.Bits || dib.Bits == dib.Info + dib.InfoSize) {
        // Read where it lies: a packed DIB, or bits right after the header and colours.
        ByteReader reader(dib.Info, dib.InfoSize + (dib.Bits ? dib.BitsSize : 0));
        status = ReadDib(reader, 0, dib.Bits ? dib.InfoSize : 0, out, progress);
    } else {
        // Bits stored apart from the header: header, colours and bits are put in order.
        std::vector<uint8_t> whole(dib.InfoSize + dib.BitsSize);
        std::memcpy(whole.data(), dib.Info, dib.InfoSize);
        if (dib.BitsSize) std::memcpy(whole.data() + dib.InfoSize, dib.Bits, dib.BitsSize);
        ByteReader reader(whole.data(), whole.size());
        status = ReadDib(reader, 0, dib.InfoSize, out, progress);
    }
    // Inside a metafile an unreadable bitmap is damage to the metafile.
    return status == ERROR_FILE_FORMAT ? ERROR_FILE_CORRUPT : status;
}

int ComposeDibs(const std::vector<DibPlacement>& dibs, BitmapHandle& out, Progress& progress) {
    if (dibs.empty()) return ERROR_FEATURE_NOT_SUPPORTED;
    Progress quiet(100);  // the per-DIB progress of several records would jump back and forth
    if (dibs.size() == 1) {
        const DibPlacement& d = dibs[0];
        int status = DecodeDib(d, out, progress);
        if (status != SUCCESS) return status;
        // Windows counts the source rectangle from the bottom-left corner of the DIB.
        const int64_t w = std::llabs(d.SrcW), h = std::llabs(d.SrcH);
        // Turns a bottom-up source Y into a top-down row. Example: DIB height 100, SrcY 10, height
        // 30 gives top 60, so rows 60 to 89 are kept.
        const int64_t top = out.Height - d.SrcY - h;
        const bool whole = d.SrcX == 0 && d.SrcY == 0 && w == out.Width && h == out.Height;
        // A source rectangle that covers the whole DIB, is empty or falls outside it leaves the
        // decoded DIB as it is.
        if (whole || w <= 0 || h <= 0 || d.SrcX < 0 || top < 0 || d.SrcX + w > out.Width ||
            top + h > out.Height)
            return SUCCESS;  // no meaningful part: the whole DIB is the picture
        BitmapHandle part;
        status = L_CopyBitmapRect(&part, &out, int(d.SrcX), int(top), int(w), int(h));
        if (status != SUCCESS) return status;
        out = std::move(part);
        return SUCCESS;
    }
    // The canvas is the union of all destination rectangles, with negative extents normalised.
    // Example: DstX 50 with DstW -20 covers 30 to 50.
    int64_t left = INT64_MAX, topY = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    for (const DibPlacement& d : dibs) {
        const int64_t x0 = std::min(d.DstX, d.DstX + d.DstW), x1 = std::max(d.DstX, d.DstX + d.DstW);
        const int64_t y0 = std::min(d.DstY, d.DstY + d.DstH), y1 = std::max(d.DstY, d.DstY + d.DstH);
        left = std::min(left, x0);
        right = std::max(right, x1);
        topY = std::min(topY, y0);
        bottom = std::max(bottom, y1);
    }
    int status = AllocateChecked(out, right - left, bottom - topY, 24);
    if (status != SUCCESS) return status;
    // Parts of the canvas that no DIB covers stay white.
    std::memset(out.Data(), 255, out.DataSize());
    for (size_t i = 0; i < dibs.size(); ++i) {
        const DibPlacement& d = dibs[i];
        BitmapHandle dib;
        status = DecodeDib(d, dib, quiet);
        if (status != SUCCESS) return status;
        const int64_t dw = std::llabs(d.DstW), dh = std::llabs(d.DstH);
        int64_t sx0 = d.SrcX, sw = std::llabs(d.SrcW), sh = std::llabs(d.SrcH);
        int64_t sy0 = dib.Height - d.SrcY - sh;
        // An invalid source rectangle falls back to the whole DIB, as in the single-DIB case.
        if (sw <= 0 || sh <= 0 || sx0 < 0 || sy0 < 0 || sx0 + sw > dib.Width ||
            sy0 + sh > dib.Height) {
            sx0 = sy0 = 0;
            sw = dib.Width;
            sh = dib.Height;
        }
        const int64_t ox = std::min(d.DstX, d.DstX + d.DstW) - left;
        const int64_t oy = std::min(d.DstY, d.DstY + d.DstH) - topY;
        for (int64_t y = 0; y < dh; ++y) {
            // Nearest-neighbour scaling. Example: sh 100 and dh 50 map destination row y to source
            // row 2y.
            const int sy = int(sy0 + y * sh / dh);
            uint8_t* dst = out.Row(int(oy + y)) + size_t(ox) * 3;
            for (int64_t x = 0; x < dw; ++x) {
                // L_GetPixelColor reads every depth, palettes included; any alpha is dropped on
                // the 24-bit canvas.
                ColorRef c = L_GetPixelColor(&dib, int(sx0 + x * sw / dw), sy);
                dst[x * 3] = GetBValue(c);
                dst[x * 3 + 1] = GetGValue(c);
                dst[x * 3 + 2] = GetRValue(c);
            }
        }
        // Progress counts whole DIBs: with 3 DIBs it reports 33, 66 and then 100.
        if (!progress.Report(int64_t(i + 1) * 100 / int64_t(dibs.size()))) return ERROR_USER_ABORT;
    }
    return SUCCESS;
}

int EncodeDib(const BitmapHandle& bmp, std::vector<uint8_t>* dib, Progress& progress) {
    ByteWriter file;
    int status = WriteBmp(bmp, SaveRequest{FILE_BMP, bmp.BitsPerPixel, 2, 0}, file, progress);
    if (status != SUCCESS) return status;
    // The first 14 bytes of a BMP file are its file header (BITMAPFILEHEADER); dropping them
    // leaves a packed DIB.
    dib->assign(file.Buffer().begin() + 14, file.Buffer().end());
    return SUCCESS;
}

}  // namespace kivo

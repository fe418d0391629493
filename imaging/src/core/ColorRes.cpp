/*
 * L_ColorResBitmap checks the request, then takes one of three routes: it shares the source
 * unchanged, widens palette indices in place, or calls Convert. Convert allocates the result and
 * picks a path by target depth: expand to true colour, pack 16-bit 5-5-5, map to a given or fixed
 * palette, or first build a palette from a colour histogram and then map to it. Row work goes
 * through ChunkedRows, which spreads each band over the cores and reports progress between bands
 * on the calling thread. A converted result gets zeroed row padding and the source's perspective
 * and metadata, and reaches dst only on success.
 */
#include "kivo/imaging/ColorRes.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "core/Dither.h"
#include "core/ParallelRows.h"
#include "core/PixelRows.h"
#include "core/Progress.h"
#include "core/Quantize.h"

namespace {

using namespace kivo;

bool ValidDepth(int bpp) {
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

// Runs fn over rows [0, height) on all cores in chunks, reporting progressBase + rows done after
// each chunk (the status callback must not run on the worker threads). False on abort.
template <class Fn>
bool ChunkedRows(int height, Progress& progress, int64_t progressBase, Fn&& fn) {
    // Bands are at least 64 rows, or a sixteenth of the height when that is larger: 1000 rows give
    // 16 bands of 64 (the last has 40), and 4000 rows give 16 bands of 250. An abort is therefore
    // noticed at most one band late.
    const int chunk = std::max(64, height / 16);
    for (int y0 = 0; y0 < height; y0 += chunk) {
        const int y1 = std::min(height, y0 + chunk);
        ParallelRows(y1 - y0, [&](int first, int end) { fn(y0 + first, y0 + end); });
        if (!progress.Report(progressBase + y1)) return false;
    }
    return true;
}

// The bytes after the last pixel of each row, so that saved files do not carry stale memory.
void ClearPadding(BitmapHandle& out) {
    // Bytes a row's pixels occupy, rounded up. For example, 10 pixels at 4 bits are 40 bits, or 5
    // bytes; with BytesPerLine 8, the last 3 bytes of every row are cleared.
    const size_t used = (size_t(out.Width) * size_t(out.BitsPerPixel) + 7) / 8;
    if (used >= size_t(out.BytesPerLine)) return;
    for (int y = 0; y < out.Height; ++y)
        std::memset(out.Row(y) + used, 0, size_t(out.BytesPerLine) - used);
}

int IndexAt(const uint8_t* row, int bpp, int x) {
    switch (bpp) {
        case 1:
            // Pixels are packed from the most significant bit: x = 10 is in byte 1, at bit 7 - 2 =
            // 5.
            return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case 4:
            // An even x is the high nibble and an odd x the low one.
            return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
        default:
            return row[x];
    }
}

int ToTrueColour(const BitmapHandle& src, const std::array<RgbQuad, 256>& palette,
                 BitmapHandle& out, Progress& progress) {
    const bool four = out.BitsPerPixel == 32;
    bool ok = ChunkedRows(src.Height, progress, 0, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            if (four)
                ExpandRow<4>(src.Row(y), src.BitsPerPixel, src.Width, palette, out.Row(y));
            else
                ExpandRow<3>(src.Row(y), src.BitsPerPixel, src.Width, palette, out.Row(y));
        }
    });
    return ok ? SUCCESS : ERROR_USER_ABORT;
}

int To16(const BitmapHandle& src, const std::array<RgbQuad, 256>& palette, BitmapHandle& out,
         bool dither, Progress& progress) {
    bool ok;
    if (dither) {
        ok = DitherFloydSteinberg(
            src, palette, [] { return FiveBitQuantiser{}; },
            [&out](int y, const uint16_t* codes) { Pack16(codes, out.Width, out.Row(y)); },
            progress, 0);
    } else {
        ok = ChunkedRows(src.Height, progress, 0, [&](int first, int end) {
            std::vector<uint8_t> bgr(size_t(src.Width) * 3);
            for (int y = first; y < end; ++y) {
                ExpandRow<3>(src.Row(y), src.BitsPerPixel, src.Width, palette, bgr.data());
                uint8_t* row = out.Row(y);
                for (int x = 0; x < src.Width; ++x) {
                    // Packs 5 bits of each channel as X-R-G-B 1-5-5-5 and stores it little-endian.
                    // White (255, 255, 255) becomes 31 per channel, 0x7FFF, written as bytes FF
                    // 7F.
                    const unsigned v = (unsigned(bgr[3 * x + 2] >> 3) << 10) |
                                       (unsigned(bgr[3 * x + 1] >> 3) << 5) |
                                       unsigned(bgr[3 * x] >> 3);
                    row[2 * x] = uint8_t(v);
                    row[2 * x + 1] = uint8_t(v >> 8);
                }
            }
        });
    }
    return ok ? SUCCESS : ERROR_USER_ABORT;
}

// Picks the palette of a 1/4/8-bit result when the caller gave none: the exact colours when
// few enough, a grey ramp for a grey picture, else Wu's optimised palette.
int ChoosePalette(const BitmapHandle& src, const std::array<RgbQuad, 256>& palette, int bpp,
                  Progress& progress, ColorPalette* chosen) {
    // One histogram per worker thread, reused from chunk to chunk (each is 1.4 MB, and clearing
    // a fresh one per band would cost more than filling it on small pictures).
    std::vector<std::unique_ptr<ColourHistogram>> idle;
    // Guards only the pool of idle histograms. Each histogram is filled by one band at a time
    // outside the lock, so filling needs no locking.
    std::mutex pool;
    bool ok = ChunkedRows(src.Height, progress, 0, [&](int first, int end) {
        std::unique_ptr<ColourHistogram> h;
        {
            std::lock_guard<std::mutex> lock(pool);
            if (!idle.empty()) {
                h = std::move(idle.back());
                idle.pop_back();
            }
        }
        if (!h) h = std::make_unique<ColourHistogram>();
        h->AddRows(src, palette, first, end);
        std::lock_guard<std::mutex> lock(pool);
        idle.push_back(std::move(h));
    });
    if (!ok) return ERROR_USER_ABORT;
    // All partial histograms are folded into the first. After the pass, idle holds every histogram
    // that was created, one for each band that found the pool empty.
    ColourHistogram& total = *idle.front();
    for (size_t i = 1; i < idle.size(); ++i) total.Merge(*idle[i]);
    // Palette size for the target depth: 2, 16 or 256 entries.
    const int capacity = 1 << bpp;
    // At 8 bits a grey ramp holds every grey exactly, so a grey picture keeps its values.
    if (total.AllGrey() && bpp == 8) {
        *chosen = GreyRampPalette(bpp);
        return SUCCESS;
    }
    // A picture whose occupied histogram cells fit the palette is tried with its exact colours
    // first; ExactColours may still refuse, and then the grey ramp or Wu palette is used.
    if (total.OccupiedCells() <= capacity && ExactColours(src, palette, capacity, chosen))
        return SUCCESS;
    *chosen = total.AllGrey() ? GreyRampPalette(bpp) : total.WuPalette(capacity);
    return SUCCESS;
}

int ToPaletteDepth(const BitmapHandle& src, const std::array<RgbQuad, 256>& srcPalette,
                   BitmapHandle& out, const ColorPalette& target, bool dither, Progress& progress,
                   int64_t progressBase) {
    const InverseColourMap map(target);
    // The result's palette is cut to the entries the inverse map holds, so indices written below
    // always have an entry.
    out.Palette.assign(target.begin(), target.begin() + map.Size());
    const int bpp = out.BitsPerPixel;
    bool ok;
    if (dither) {
        ok = DitherFloydSteinberg(
            src, srcPalette, [&map] { return PaletteQuantiser(map); },
            [&out, bpp](int y, const uint16_t* codes) {
                PackIndices(codes, out.Width, bpp, out.Row(y));
            },
            progress, progressBase);
    } else {
        // A palette source maps each of its entries once.
        std::array<uint16_t, 256> entryMap{};
        // For 1-, 4- and 8-bit sources, each of the 256 padded entries is looked up once, and each
        // pixel costs a table read instead of a nearest-colour search.
        const bool byEntry = src.BitsPerPixel <= 8;
        if (byEntry)
            for (int i = 0; i < 256; ++i)
                entryMap[size_t(i)] = uint16_t(map.Nearest(srcPalette[size_t(i)].Blue,
                                                           srcPalette[size_t(i)].Green,
                                                           srcPalette[size_t(i)].Red));
        ok = ChunkedRows(src.Height, progress, progressBase, [&](int first, int end) {
            std::vector<uint8_t> bgr(size_t(src.Width) * 3);
            std::vector<uint16_t> codes(size_t(src.Width));
            // Made anew in each band call, so each worker has its own cache and none is shared
            // between threads.
            NearestCache cache(map);
            for (int y = first; y < end; ++y) {
                if (byEntry) {
                    const uint8_t* row = src.Row(y);
                    for (int x = 0; x < src.Width; ++x)
                        codes[size_t(x)] = entryMap[IndexAt(row, src.BitsPerPixel, x)];
                    PackIndices(codes.data(), src.Width, bpp, out.Row(y));
                    continue;
                }
                ExpandRow<3>(src.Row(y), src.BitsPerPixel, src.Width, srcPalette, bgr.data());
                // No packed 24-bit colour can equal 0xFFFFFFFF, so the first pixel always gets a
                // lookup. After that, a run of equal pixels reuses the last code.
                uint32_t last = 0xFFFFFFFFu;
                uint16_t lastCode = 0;
                for (int x = 0; x < src.Width; ++x) {
                    const uint8_t* p = &bgr[size_t(x) * 3];
                    const uint32_t c = uint32_t(p[0]) | (uint32_t(p[1]) << 8) |
                                       (uint32_t(p[2]) << 16);
                    if (c != last) {
                        last = c;
                        lastCode = uint16_t(cache.Nearest(p[0], p[1], p[2]));
                    }
                    codes[size_t(x)] = lastCode;
                }
                PackIndices(codes.data(), src.Width, bpp, out.Row(y));
            }
        });
    }
    return ok ? SUCCESS : ERROR_USER_ABORT;
}

int Convert(const BitmapHandle& src, BitmapHandle& out, int bpp, int flags,
            const RgbQuad* given, int colours) {
    const std::array<RgbQuad, 256> srcPalette = PaddedPalette(src.Palette);
    // Dithering needs the Floyd–Steinberg flag set and the no-dithering flag clear; the second
    // flag wins when both are set.
    const bool dither = (flags & CRF_FLOYDSTEINDITHERING) && !(flags & CRF_NODITHERING);
    int status = out.Allocate(src.Width, src.Height, bpp);
    if (status != SUCCESS) return status;

    if (bpp >= 24) {
        Progress progress(src.Height);
        status = ToTrueColour(src, srcPalette, out, progress);
    } else if (bpp == 16) {
        Progress progress(src.Height);
        status = To16(src, srcPalette, out, dither, progress);
    } else if (given || (flags & CRF_FIXEDPALETTE)) {
        Progress progress(src.Height);
        ColorPalette target = given ? ColorPalette(given, given + colours) : FixedPalette(bpp);
        status = ToPaletteDepth(src, srcPalette, out, target, dither, progress, 0);
    } else {
        // This path makes two passes: the histogram reports rows 0..height, and mapping starts
        // from base height and reports height..2×height. One progress scale spans both.
        Progress progress(int64_t(src.Height) * 2);
        ColorPalette target;
        status = ChoosePalette(src, srcPalette, bpp, progress, &target);
        if (status == SUCCESS)
            status = ToPaletteDepth(src, srcPalette, out, target, dither, progress, src.Height);
    }
    if (status != SUCCESS) return status;
    ClearPadding(out);
    return SUCCESS;
}

}  // namespace

int L_ColorResBitmap(const BitmapHandle* src, BitmapHandle* dst, int bitsPerPixel, int flags,
                     const RgbQuad* palette, int colours) {
    if (!src || !dst) return ERROR_INV_PARAMETER;
    if (!src->Allocated()) return ERROR_NO_BITMAP;
    if (!ValidDepth(bitsPerPixel) || !ValidDepth(src->BitsPerPixel))
        return ERROR_INV_BITSPERPIXEL;
    // A given palette must have between 1 and 2^bits entries: 1 to 16 at 4 bits. For 16 bits and
    // more, the palette is not checked and is ignored below.
    if (palette && bitsPerPixel <= 8 && (colours < 1 || colours > (1 << bitsPerPixel)))
        return ERROR_INV_PARAMETER;
    const RgbQuad* given = bitsPerPixel <= 8 ? palette : nullptr;
    try {
        // Staying at the same depth changes nothing unless a palette was asked for; a palette
        // picture going up to a larger palette keeps its palette and indices.
        const bool samePixels =
            bitsPerPixel == src->BitsPerPixel &&
            (bitsPerPixel >= 16 || (!given && !(flags & CRF_FIXEDPALETTE)));
        // Same depth with no palette request: dst becomes a copy of src (or stays itself) and only
        // loses its region.
        if (samePixels) {
            if (dst != src) *dst = *src;
            dst->Region.reset();
            return SUCCESS;
        }
        BitmapHandle out;
        int status;
        // Going from a smaller to a larger palette depth, such as 1 to 4 bits, keeps every index
        // value: index 1 stays 1, and only its packing changes. This route runs on the calling
        // thread, without progress reports.
        if (src->BitsPerPixel <= 8 && bitsPerPixel <= 8 && bitsPerPixel > src->BitsPerPixel &&
            !given && !(flags & CRF_FIXEDPALETTE)) {
            status = out.Allocate(src->Width, src->Height, bitsPerPixel);
            if (status != SUCCESS) return status;
            out.Palette = src->Palette;
            // Extra entries beyond what the source depth can address are dropped: a 1-bit source
            // keeps at most 2.
            if (int(out.Palette.size()) > (1 << src->BitsPerPixel))
                out.Palette.resize(size_t(1) << src->BitsPerPixel);
            std::vector<uint16_t> codes(size_t(src->Width));
            uint16_t highest = 0;
            for (int y = 0; y < src->Height; ++y) {
                for (int x = 0; x < src->Width; ++x) {
                    codes[size_t(x)] = uint16_t(IndexAt(src->Row(y), src->BitsPerPixel, x));
                    highest = std::max(highest, codes[size_t(x)]);
                }
                PackIndices(codes.data(), src->Width, bitsPerPixel, out.Row(y));
            }
            // Indices past a short palette (a damaged file) read black, as they do in the source.
            if (out.Palette.size() <= highest) out.Palette.resize(size_t(highest) + 1);
            ClearPadding(out);
        } else {
            status = Convert(*src, out, bitsPerPixel, flags, given, colours);
        }
        if (status != SUCCESS) return status;
        // Perspective and metadata are carried over only on the converted routes; the same-depth
        // route copies them as part of the whole handle.
        out.ViewPerspective = src->ViewPerspective;
        out.Metadata = src->Metadata;
        *dst = std::move(out);
        return SUCCESS;
    } catch (const std::bad_alloc&) {
        return ERROR_NO_MEMORY;
    } catch (...) {
        return ERROR_INTERNAL;
    }
}

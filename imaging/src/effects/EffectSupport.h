#pragma once

// What every effect shares: argument checks, the promotion of palette and 16-bit bitmaps to 24
// bits, region restriction, row-parallel loops with progress, and the point-operation wrappers.
// An effect checks its arguments, then hands its kernel to RunFilter or one of the point-op
// wrappers, which do the rest once for all.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <new>
#include <span>
#include <type_traits>

#include "core/ParallelRows.h"
#include "core/Progress.h"
#include "kivo/imaging/Bitmap.h"
#include "kivo/imaging/Effects.h"

namespace kivo::effects {

// SUCCESS, or ERROR_INV_PARAMETER when a value lies outside its parameter's range.
int CheckArgs(std::span<const EffectParam> params, std::initializer_list<int> values);
// ERROR_INV_PARAMETER for null, ERROR_NO_BITMAP when not allocated, ERROR_INV_BITSPERPIXEL for a
// depth the library does not store.
int CheckBitmap(const BitmapHandle* h);

// Runs fn and turns escaping exceptions into status codes.
template <class Fn>
int Guard(Fn&& fn) {
    try {
        return fn();
    } catch (const std::bad_alloc&) {
        return ERROR_NO_MEMORY;
    } catch (...) {
        return ERROR_INTERNAL;
    }
}

// Runs fn(firstRow, endRow) over [0, height) on all cores, in chunks, reporting base + rows done
// to progress after each chunk (the status callback runs on the calling thread only).
// SUCCESS or ERROR_USER_ABORT.
int ForRows(int height, Progress& progress, int64_t base,
            const std::function<void(int first, int end)>& fn);

// A 24-bit copy of a 1/4/8/16-bit bitmap (24 and 32 bits are copied as they are).
int TrueColourCopy(const BitmapHandle& src, BitmapHandle* out);

// Bytes per pixel of a true-colour bitmap (3 or 4).
inline int Channels(const BitmapHandle& h) { return h.BitsPerPixel / 8; }

bool InRegion(const BitmapRegion& region, int x, int y);

// A kernel reads src (24 or 32 bits) and writes every pixel of dst (same size and depth,
// allocated, uninitialised). It reports its own progress and returns a status.
using Kernel = std::function<int(const BitmapHandle& src, BitmapHandle& dst)>;
// Promotes h to true colour when needed, runs the kernel, keeps the pixels outside h's region
// (and the region itself) and moves the result into h.
int RunFilter(BitmapHandle* h, const Kernel& kernel);

// True when a point operation may change h's pixels where they are instead of building the
// result aside: no region to keep, a true-colour bitmap, and no status callback, so nothing can
// abort halfway (a point operation has nothing else that can fail once it has started).
bool CanWorkInPlace(const BitmapHandle& h);
// True when a point operation may change only the pixels inside h's region where they are: a
// true-colour bitmap with a region and no status callback. The result is the one of building it
// aside and copying back the pixels outside the region.
bool CanWorkInRegion(const BitmapHandle& h);

// True when the hand-written AVX-512 VBMI (or AVX2) loops may run: the machine has the
// instructions and the hand-written loops have not been switched off with AllowHandSimd(false)
// (tests compare them with their portable twins).
bool UseVbmi();
bool UseAvx2();
void AllowHandSimd(bool allowed);

// One lookup table per channel, indexed by the old value.
struct ChannelLuts {
    std::array<uint8_t, 256> B, G, R;
};
// A table built from a per-value function, the same for the three channels.
template <class Fn>
ChannelLuts LutsOf(Fn fn) {
    ChannelLuts luts;
    for (int v = 0; v < 256; ++v) luts.B[size_t(v)] = luts.G[size_t(v)] = luts.R[size_t(v)] = fn(v);
    return luts;
}
// Applies the tables: to the palette of a 1/4/8-bit bitmap without a region, else to every pixel
// (32 bits keeps alpha).
int ApplyLuts(BitmapHandle* h, const ChannelLuts& luts);

// Applies row(pixels, width, channels) to every colour, changing B, G, R(, A) pixels where they
// are (channels 3 or 4; a 4-channel row keeps its fourth byte): the palette of a 1/4/8-bit bitmap
// without a region as one 4-channel row, else each row of pixels. A kernel that only ever sees
// one pointer vectorises in place without alias checks; when the result is built aside, each row
// is copied first and changed in the copy.
template <class RowFn>
int ApplyColourRows(BitmapHandle* h, RowFn row) {
    static_assert(sizeof(RgbQuad) == 4);
    if (h->BitsPerPixel <= 8 && !h->Region) {
        row(reinterpret_cast<uint8_t*>(h->Palette.data()), int(h->Palette.size()), 4);
        return SUCCESS;
    }
    if (CanWorkInPlace(*h)) {
        const int n = Channels(*h);
        ParallelRows(h->Height, [&](int first, int end) {
            for (int y = first; y < end; ++y) row(h->Row(y), h->Width, n);
        });
        return SUCCESS;
    }
    if (CanWorkInRegion(*h)) {
        // Only the region's pixels change: each run of set mask bytes inside the bounds (clipped
        // to the picture), where it is. A small region on a big picture costs its own size.
        const int n = Channels(*h);
        const BitmapRegion& region = *h->Region;
        const BitmapRect& b = region.Bounds;
        const int maskWidth = b.Right - b.Left;
        const int left = std::max(0, b.Left), right = std::min(h->Width, b.Right);
        const int top = std::max(0, b.Top), bottom = std::min(h->Height, b.Bottom);
        if (left >= right || top >= bottom) return SUCCESS;
        ParallelRows(bottom - top, [&](int first, int end) {
            for (int y = top + first; y < top + end; ++y) {
                const uint8_t* mask = region.Mask.data() + size_t(y - b.Top) * size_t(maskWidth);
                uint8_t* pixels = h->Row(y);
                for (int x = left; x < right;) {
                    if (!mask[x - b.Left]) {
                        ++x;
                        continue;
                    }
                    int runEnd = x + 1;
                    while (runEnd < right && mask[runEnd - b.Left]) ++runEnd;
                    row(pixels + size_t(x) * size_t(n), runEnd - x, n);
                    x = runEnd;
                }
            }
        });
        return SUCCESS;
    }
    return RunFilter(h, [&](const BitmapHandle& src, BitmapHandle& dst) {
        Progress progress(src.Height);
        const int n = Channels(src);
        return ForRows(src.Height, progress, 0, [&](int first, int end) {
            for (int y = first; y < end; ++y) {
                std::memcpy(dst.Row(y), src.Row(y), size_t(src.Width) * size_t(n));
                row(dst.Row(y), src.Width, n);
            }
        });
    });
}

// Applies fn(b, g, r) (references, changed in place) to every colour, as ApplyColourRows does.
template <class Fn>
int ApplyColourFn(BitmapHandle* h, Fn fn) {
    auto pixels = [&fn](uint8_t* p, int width, auto channels) {
        constexpr int n = decltype(channels)::value;
        for (int x = 0; x < width; ++x, p += n) {
            uint8_t b = p[0], g = p[1], r = p[2];
            fn(b, g, r);
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    };
    return ApplyColourRows(h, [&](uint8_t* p, int width, int channels) {
        if (channels == 3)
            pixels(p, width, std::integral_constant<int, 3>());
        else
            pixels(p, width, std::integral_constant<int, 4>());
    });
}

inline uint8_t ClampByte(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }
// Rec. 601 luma, rounded: the grey the library uses everywhere.
inline int Luma(int b, int g, int r) { return (r * 299 + g * 587 + b * 114 + 500) / 1000; }

// Luma() of a row of B, G, R(, A) pixels (channels 3 or 4) into one byte per pixel.
void LumaRow(const uint8_t* s, uint8_t* d, int width, int channels);

// The stored bytes of a colour at a bitmap's depth: the nearest palette index at 1/4/8 bits
// (in byte 0), x1555 at 16, B, G, R at 24 and B, G, R, 255 at 32.
std::array<uint8_t, 4> StoredColour(const BitmapHandle& h, ColorRef colour);

// Pixel movement at any depth: reads or writes the stored value of pixel x of a row.
inline unsigned GetIndex(const uint8_t* row, int bpp, int x) {
    if (bpp == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15u;
}
inline void SetIndex(uint8_t* row, int bpp, int x, unsigned v) {
    if (bpp == 1) {
        const uint8_t bit = uint8_t(0x80 >> (x & 7));
        row[x >> 3] = uint8_t(v ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit));
    } else {
        const int shift = (x & 1) ? 0 : 4;
        row[x >> 1] = uint8_t((row[x >> 1] & ~(15 << shift)) | ((v & 15) << shift));
    }
}
inline void CopyPixel(const uint8_t* srcRow, int sx, uint8_t* dstRow, int dx, int bpp) {
    if (bpp < 8) {
        SetIndex(dstRow, bpp, dx, GetIndex(srcRow, bpp, sx));
        return;
    }
    const int n = bpp / 8;
    for (int i = 0; i < n; ++i) dstRow[dx * n + i] = srcRow[sx * n + i];
}
inline void PutStored(uint8_t* row, int bpp, int x, const std::array<uint8_t, 4>& v) {
    if (bpp < 8) {
        SetIndex(row, bpp, x, v[0]);
        return;
    }
    const int n = bpp / 8;
    for (int i = 0; i < n; ++i) row[x * n + i] = v[size_t(i)];
}
// Zeroes the bits and bytes after the last pixel of every row, so saved files carry no stale
// memory.
void ClearPadding(BitmapHandle& h);

// Convolution of interleaved 8-bit channels with a symmetric separable kernel of fixed-point
// weights (sum 1 << 14; ERROR_INV_PARAMETER when not symmetric), border pixels repeated. src and
// dst have the same geometry; all channels (alpha included) are filtered. Reports src.Height
// rows.
int ConvolveSeparable(const BitmapHandle& src, BitmapHandle& dst, std::span<const int> weights);
// Fixed-point Gaussian weights for a standard deviation in pixels (radius ceil(3 sigma)).
std::vector<int> GaussianWeights(double sigma);
// Fixed-point box weights over 2 * radius + 1 pixels.
std::vector<int> BoxWeights(int radius);

}  // namespace kivo::effects

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/ParallelRows.h"
#include "effects/EffectSupport.h"
#include "effects/geometry/MirrorRows.h"
#include "kivo/imaging/Geometry.h"

namespace kivo::effects {

constexpr EffectParam RotateParams[] = {
    {"angle", -36000, 36000, 9000}, {"flags", 0, 1, 1}, {"fill", 0, 0xFFFFFF, 0}};
extern const EffectInfo RotateEffect = {"Rotate", "geometry", RotateParams,
                                        [](BitmapHandle* h, const std::vector<int>& a) {
                                            return L_RotateBitmap(h, a[0], a[1], ColorRef(a[2]));
                                        }};

namespace {

// A quarter turn maps dst(x, y) to src(sx, sy) with sx = Bx·y + Cx and sy = Ay·x + Cy, Bx and
// Ay being ±1: a row of the turned picture is a column of the old one.
struct QuarterMap {
    int Bx, Cx, Ay, Cy;
};

// Pixels [x0, x1) of row y of dst, N bytes each, walking up or down column sx of src.
template <int N>
void MoveRow(const BitmapHandle& src, BitmapHandle& dst, const QuarterMap& m, int x0, int x1,
             int y) {
    uint8_t* d = dst.Row(y) + size_t(x0) * N;
    const int sx = m.Bx * y + m.Cx;
    const uint8_t* s = src.Row(m.Ay * x0 + m.Cy) + size_t(sx) * N;
    const ptrdiff_t step = ptrdiff_t(m.Ay) * src.BytesPerLine;
    int x = x0;
    if constexpr (N == 3) {
        // Four bytes a pixel: the fourth is read from the next pixel or the row's padding, and
        // written onto the next pixel of this row before that one is moved. The last pixel, and
        // a last column without padding, take three.
        if (size_t(sx + 1) * 3 < size_t(src.BytesPerLine)) {
            for (; x < x1 - 1; ++x, d += 3, s += step) {
                uint32_t v;
                std::memcpy(&v, s, 4);
                std::memcpy(d, &v, 4);
            }
        }
    }
    for (; x < x1; ++x, d += N, s += step) std::memcpy(d, s, N);
}

// Tiles of 64 rows by 512 columns of the turned picture: the column walks in the old picture
// stay inside the cache, and each row of a tile is written as one run of 24 or more cache lines
// (on a 24-bit 6000 x 4000 picture they beat tiles of 64 x 64, 32 x 128 and 64 x 256, and asking
// for the next tile's lines ahead gained nothing). Each band of tile rows goes to one thread.
void TurnByTiles(const BitmapHandle& src, BitmapHandle& dst, const QuarterMap& m) {
    constexpr int TileRows = 64, TileColumns = 512;
    const int bands = (dst.Height + TileRows - 1) / TileRows;
    const int bpp = dst.BitsPerPixel;
    ParallelRows(
        bands,
        [&](int firstBand, int endBand) {
            for (int band = firstBand; band < endBand; ++band) {
                const int y0 = band * TileRows, y1 = std::min(dst.Height, y0 + TileRows);
                for (int x0 = 0; x0 < dst.Width; x0 += TileColumns) {
                    const int x1 = std::min(dst.Width, x0 + TileColumns);
                    for (int y = y0; y < y1; ++y) {
                        switch (bpp) {
                            case 8:
                                MoveRow<1>(src, dst, m, x0, x1, y);
                                break;
                            case 16:
                                MoveRow<2>(src, dst, m, x0, x1, y);
                                break;
                            case 24:
                                MoveRow<3>(src, dst, m, x0, x1, y);
                                break;
                            case 32:
                                MoveRow<4>(src, dst, m, x0, x1, y);
                                break;
                            default:
                                for (int x = x0; x < x1; ++x)
                                    CopyPixel(src.Row(m.Ay * x + m.Cy), m.Bx * y + m.Cx, dst.Row(y),
                                              x, bpp);
                        }
                    }
                }
            }
        },
        1);
}

// A half turn in the picture's own rows: row y and row h-1-y swap places, each mirrored, and
// the middle row of an odd height is mirrored onto itself. No second picture is allocated, so
// nothing fresh is touched (first touches of big buffers cost more than the moves here).
void HalfTurnInPlace(BitmapHandle& b) {
    const int w = b.Width, h = b.Height, bpp = b.BitsPerPixel;
    ParallelRows((h + 1) / 2, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            SwapRowsMirrored(b.Row(y), b.Row(h - 1 - y), w, bpp);
        }
    });
    ClearPadding(b);
}

// Quarter turns (1 clockwise, 3 anticlockwise), exact at every depth.
int TurnQuarters(const BitmapHandle& src, int quarters, bool resize, ColorRef fill,
                 BitmapHandle* out) {
    const int w = src.Width, h = src.Height;
    BitmapHandle turned;
    int status = turned.Allocate(h, w, src.BitsPerPixel);
    if (status != SUCCESS) return status;
    turned.Palette = src.Palette;
    // 1: src(y, h-1-x); 3: src(w-1-y, x).
    const QuarterMap m = quarters == 1 ? QuarterMap{1, 0, -1, h - 1} : QuarterMap{-1, w - 1, 1, 0};
    TurnByTiles(src, turned, m);
    ClearPadding(turned);
    if (resize || w == h) {
        *out = std::move(turned);
        return SUCCESS;
    }
    // Keeping the size: the turned picture is centred, cut where it overhangs, the rest filled.
    status = out->Allocate(w, h, src.BitsPerPixel);
    if (status != SUCCESS) return status;
    out->Palette = src.Palette;
    const std::array<uint8_t, 4> stored = StoredColour(*out, fill);
    const int ox = (w - turned.Width) / 2, oy = (h - turned.Height) / 2;
    ParallelRows(h, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            uint8_t* d = out->Row(y);
            const int ty = y - oy;
            for (int x = 0; x < w; ++x) {
                const int tx = x - ox;
                if (ty >= 0 && ty < turned.Height && tx >= 0 && tx < turned.Width)
                    CopyPixel(turned.Row(ty), tx, d, x, src.BitsPerPixel);
                else
                    PutStored(d, src.BitsPerPixel, x, stored);
            }
        }
    });
    ClearPadding(*out);
    return SUCCESS;
}

// Samples bilinearly from (sx, sy) on, stepping by (dx, dy) in 32.32 fixed point, while all
// four samples lie on the picture (at least the first does) and at most `limit` pixels; returns
// how many it wrote.
template <int N>
int InsideRun(const BitmapHandle& src, int64_t sx, int64_t sy, int64_t dx, int64_t dy, int limit,
              uint8_t* d) {
    const uint64_t wLimit = uint64_t(src.Width - 1), hLimit = uint64_t(src.Height - 1);
    const uint8_t* base = src.Data();
    const size_t stride = size_t(src.BytesPerLine);
    int count = 0;
    for (; count < limit; ++count, sx += dx, sy += dy, d += N) {
        const int64_t fxFloor = sx >> 32, fyFloor = sy >> 32;
        if (uint64_t(fxFloor) >= wLimit || uint64_t(fyFloor) >= hLimit) break;
        const unsigned fx = unsigned((sx >> 24) & 255), fy = unsigned((sy >> 24) & 255);
        const unsigned w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy,
                       w11 = fx * fy;
        const uint8_t* p00 = base + size_t(fyFloor) * stride + size_t(fxFloor) * N;
        const uint8_t* p01 = p00 + stride;
        for (int i = 0; i < N; ++i)
            d[i] = uint8_t(
                (p00[i] * w00 + p00[N + i] * w10 + p01[i] * w01 + p01[N + i] * w11 + 32768) >> 16);
    }
    return count;
}

// Any other angle: each new pixel samples the old picture bilinearly at its inverse-turned
// centre; samples off the picture take the fill colour, so the edges come out smooth.
int TurnBilinear(const BitmapHandle& src, double radians, bool resize, ColorRef fill,
                 BitmapHandle* out) {
    const double c = std::cos(radians), s = std::sin(radians);
    const int w = src.Width, h = src.Height;
    int nw = w, nh = h;
    if (resize) {
        // The small epsilon keeps sizes that are whole in exact arithmetic from rounding up.
        nw = std::max(1, int(std::ceil(std::abs(w * c) + std::abs(h * s) - 1e-6)));
        nh = std::max(1, int(std::ceil(std::abs(w * s) + std::abs(h * c) - 1e-6)));
    }
    const int n = Channels(src);
    int status = out->Allocate(nw, nh, src.BitsPerPixel);
    if (status != SUCCESS) return status;
    const uint8_t fillPixel[4] = {GetBValue(fill), GetGValue(fill), GetRValue(fill), 255};
    // 32 fractional bits: the per-pixel step accumulates no visible error over any width.
    constexpr double One = 4294967296.0;
    Progress progress(nh);
    return ForRows(nh, progress, 0, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const double v = y + 0.5 - nh / 2.0;
            const double u0 = 0.5 - nw / 2.0;
            // Source position of pixel 0 of this row, in pixel-index coordinates.
            int64_t sx = int64_t(std::llround((u0 * c + v * s + w / 2.0 - 0.5) * One));
            int64_t sy = int64_t(std::llround((-u0 * s + v * c + h / 2.0 - 0.5) * One));
            const int64_t dx = int64_t(std::llround(c * One)), dy = int64_t(std::llround(-s * One));
            uint8_t* d = out->Row(y);
            for (int x = 0; x < nw; ++x, sx += dx, sy += dy, d += n) {
                const int64_t fxFloor = sx >> 32, fyFloor = sy >> 32;
                // Most of a row has all four samples on the picture: a run of them goes
                // through the loop without edge tests, then the general path goes on.
                if (uint64_t(fxFloor) < uint64_t(w - 1) && uint64_t(fyFloor) < uint64_t(h - 1)) {
                    const int run = n == 3 ? InsideRun<3>(src, sx, sy, dx, dy, nw - x, d)
                                           : InsideRun<4>(src, sx, sy, dx, dy, nw - x, d);
                    x += run - 1;
                    sx += dx * (run - 1);
                    sy += dy * (run - 1);
                    d += n * (run - 1);
                    continue;
                }
                if (fxFloor < -1 || fxFloor >= w || fyFloor < -1 || fyFloor >= h) {
                    std::memcpy(d, fillPixel, size_t(n));
                    continue;
                }
                const int x0 = int(fxFloor), y0 = int(fyFloor);
                const unsigned fx = unsigned((sx >> 24) & 255), fy = unsigned((sy >> 24) & 255);
                const unsigned w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy),
                               w01 = (256 - fx) * fy, w11 = fx * fy;
                const uint8_t *p00, *p10, *p01, *p11;
                if (x0 >= 0 && x0 + 1 < w && y0 >= 0 && y0 + 1 < h) {
                    p00 = src.Row(y0) + size_t(x0) * n;
                    p10 = p00 + n;
                    p01 = src.Row(y0 + 1) + size_t(x0) * n;
                    p11 = p01 + n;
                } else {
                    auto at = [&](int px, int py) -> const uint8_t* {
                        if (px < 0 || px >= w || py < 0 || py >= h) return fillPixel;
                        return src.Row(py) + size_t(px) * n;
                    };
                    p00 = at(x0, y0);
                    p10 = at(x0 + 1, y0);
                    p01 = at(x0, y0 + 1);
                    p11 = at(x0 + 1, y0 + 1);
                }
                for (int i = 0; i < n; ++i)
                    d[i] = uint8_t(
                        (p00[i] * w00 + p10[i] * w10 + p01[i] * w01 + p11[i] * w11 + 32768) >> 16);
            }
        }
    });
}

}  // namespace

}  // namespace kivo::effects

int L_RotateBitmap(BitmapHandle* h, int angle, int flags, ColorRef fill) {
    using namespace kivo::effects;
    if (int status = CheckBitmap(h); status != SUCCESS) return status;
    if (int status = CheckArgs(RotateParams, {angle, flags, int(fill & 0xFFFFFF)});
        status != SUCCESS)
        return status;
    const int turn = ((angle % 36000) + 36000) % 36000;
    if (turn == 0) return SUCCESS;
    const bool resize = (flags & ROTATE_RESIZE) != 0;
    return Guard([&]() -> int {
        if (turn == 18000) {
            // The size stays, with or without ROTATE_RESIZE.
            HalfTurnInPlace(*h);
            h->Region.reset();
            return SUCCESS;
        }
        BitmapHandle out;
        int status;
        if (turn % 9000 == 0) {
            status = TurnQuarters(*h, turn / 9000, resize, fill, &out);
        } else {
            BitmapHandle promoted;
            const BitmapHandle* src = h;
            if (h->BitsPerPixel < 24) {
                status = TrueColourCopy(*h, &promoted);
                if (status != SUCCESS) return status;
                src = &promoted;
            }
            status =
                TurnBilinear(*src, angle / 100.0 * std::numbers::pi / 180.0, resize, fill, &out);
            if (status == SUCCESS) ClearPadding(out);
        }
        if (status != SUCCESS) return status;
        out.ViewPerspective = h->ViewPerspective;
        out.Metadata = h->Metadata;
        *h = std::move(out);
        return SUCCESS;
    });
}

#include "KivoFilters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "kivo/imaging/Blur.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/Colour.h"
#include "kivo/imaging/Combine.h"
#include "kivo/imaging/Geometry.h"
#include "kivo/imaging/Noise.h"
#include "kivo/imaging/Parallel.h"

namespace {

bool Is24(const BitmapHandle& b) { return b.Allocated() && b.BitsPerPixel == 24; }

// SepiaGrey without a division. With m = ceil(2^26 / 1000) = 67109, (sum + 500) · m is
// Q · 2^26 + Q · 136 + t · m where sum + 500 = 1000 Q + t: the excess Q · 136 stays below 34409
// for every sum a pixel gives, so the top bits are Q = floor((sum + 500) / 1000), the rounding
// up of halves, and the low 26 bits are below 65536 exactly when t = 0 (a tie, which goes to the
// even neighbour: one down when Q is odd). The weights carry m, and red the + 500 too.
struct TGreyWeights {
    static constexpr uint64_t M = 67109;
    uint64_t R[256], G[256], B[256];
    TGreyWeights() {
        for (uint64_t v = 0; v < 256; ++v) {
            R[v] = (289 * v + 500) * M;
            G[v] = 586 * v * M;
            B[v] = 114 * v * M;
        }
    }
    int Grey(int red, int green, int blue) const {
        const uint64_t v = R[red] + G[green] + B[blue];
        const uint32_t q = uint32_t(v >> 26);
        const uint32_t tie = ((v >> 16) & 1023) == 0;
        return int(q - (tie & q));
    }
};

#if defined(__x86_64__)
// Eight pixels at a time, four in each 128-bit half from 12 bytes: blue and green (16 bits each)
// and red into 32-bit lanes, multiplied and added by pmaddwd into the weighted sum, the rounding
// in 32-bit lanes (floor(x / 1000) as floor((x >> 3) · 33555 >> 22), exact for every x a pixel
// gives), the packed tone gathered from the table and written back as 12 bytes per half. Each
// load reads 4 bytes past its 12, so the loop leaves the last pixels of a row (at least 2) to the
// caller. Returns the number of pixels done.
__attribute__((target("avx2"))) int GreyToneRowAvx2(uint8_t* p, int width, const uint32_t* packed) {
    const __m256i blueGreen =
        _mm256_setr_epi8(0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1, 0, -1, 1, -1, 3,
                         -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1);
    const __m256i red =
        _mm256_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1, 2, -1, -1, -1,
                         5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1);
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0,
                                          1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i blueGreenWeights = _mm256_set1_epi32(114 | (586 << 16));
    const __m256i redWeight = _mm256_set1_epi32(289);
    const __m256i half = _mm256_set1_epi32(500), by125 = _mm256_set1_epi32(33555);
    const __m256i thousand = _mm256_set1_epi32(1000), one = _mm256_set1_epi32(1);
    int x = 0;
    for (; x + 10 <= width; x += 8) {
        uint8_t* at = p + size_t(x) * 3;
        const __m256i v = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 12)), 1);
        const __m256i sum =
            _mm256_add_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(v, blueGreen), blueGreenWeights),
                             _mm256_madd_epi16(_mm256_shuffle_epi8(v, red), redWeight));
        const __m256i up = _mm256_add_epi32(sum, half);
        const __m256i q =
            _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(up, 3), by125), 22);
        const __m256i exact = _mm256_cmpeq_epi32(
            _mm256_sub_epi32(up, _mm256_mullo_epi32(q, thousand)), _mm256_setzero_si256());
        const __m256i grey = _mm256_sub_epi32(q, _mm256_and_si256(exact, _mm256_and_si256(q, one)));
        const __m256i tone = _mm256_shuffle_epi8(
            _mm256_i32gather_epi32(reinterpret_cast<const int*>(packed), grey, 4), pack);
        const __m128i low = _mm256_castsi256_si128(tone), high = _mm256_extracti128_si256(tone, 1);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at), low);
        const uint32_t lowTail = uint32_t(_mm_extract_epi32(low, 2));
        std::memcpy(at + 8, &lowTail, 4);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at + 12), high);
        const uint32_t highTail = uint32_t(_mm_extract_epi32(high, 2));
        std::memcpy(at + 20, &highTail, 4);
    }
    return x;
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// Rewrites every pixel from its grey: blue, green and red from one table of the 253 greys,
// packed as B | G << 8 | R << 16. With AVX2 eight pixels go at a time (above); otherwise, and
// for the last pixels of a row, four pixels are read and written as three 32-bit words, so no
// read waits on the write before it, and the rest one by one. The rows are split over the cores.
template <class Tone>
BitmapHandle GreyTone(BitmapHandle picture, Tone tone) {
    if (!Is24(picture)) return picture;
    static const TGreyWeights weights;
    uint32_t packed[256];
    for (int g = 0; g < 256; ++g) {
        uint8_t b, gr, r;
        tone(g, &b, &gr, &r);
        packed[g] = uint32_t(b) | uint32_t(gr) << 8 | uint32_t(r) << 16;
    }
    const auto out = [&](uint32_t b, uint32_t g, uint32_t r) {
        return packed[weights.Grey(int(r & 255), int(g & 255), int(b & 255))];
    };
    const int width = picture.Width;
    kivo::ParallelRows(
        picture.Height,
        [&](int first, int end) {
            for (int y = first; y < end; ++y) {
                uint8_t* p = picture.Row(y);
                int x = 0;
#if defined(__x86_64__)
                if (HasAvx2()) {
                    x = GreyToneRowAvx2(p, width, packed);
                    p += size_t(x) * 3;
                }
#endif
                for (; x + 4 <= width; x += 4, p += 12) {
                    uint32_t w[3];
                    std::memcpy(w, p, 12);
                    const uint32_t o0 = out(w[0], w[0] >> 8, w[0] >> 16);
                    const uint32_t o1 = out(w[0] >> 24, w[1], w[1] >> 8);
                    const uint32_t o2 = out(w[1] >> 16, w[1] >> 24, w[2]);
                    const uint32_t o3 = out(w[2] >> 8, w[2] >> 16, w[2] >> 24);
                    w[0] = o0 | o1 << 24;
                    w[1] = o1 >> 8 | o2 << 16;
                    w[2] = o2 >> 16 | o3 << 8;
                    std::memcpy(p, w, 12);
                }
                for (; x < width; ++x, p += 3) {
                    const uint32_t t = out(p[0], p[1], p[2]);
                    p[0] = uint8_t(t);
                    p[1] = uint8_t(t >> 8);
                    p[2] = uint8_t(t >> 16);
                }
            }
        },
        64);
    return picture;
}

// Lighten and darken of the line frame, as tables of the 256 channel values.
struct TFrameTables {
    uint8_t Light[256], Dark[256];
    explicit TFrameTables(int strength) {
        for (int v = 0; v < 256; ++v) {
            Light[v] = uint8_t(ClampChannel(v + (255 - v) * strength / 255));
            Dark[v] = uint8_t(ClampChannel(v - v * strength / 255));
        }
    }
};

}  // namespace

BitmapHandle FilterSepia(BitmapHandle picture) {
    return GreyTone(std::move(picture), [](int g, uint8_t* b, uint8_t* gr, uint8_t* r) {
        *b = uint8_t(ClampChannel(g - 30));
        *gr = uint8_t(g);
        *r = uint8_t(ClampChannel(g + 30));
    });
}

BitmapHandle FilterBlueTone(BitmapHandle picture) {
    return GreyTone(std::move(picture), [](int g, uint8_t* b, uint8_t* gr, uint8_t* r) {
        *b = 255;
        *gr = uint8_t(g);
        *r = uint8_t(g);
    });
}

BitmapHandle FilterWindKakusan(BitmapHandle picture, uint32_t& seed) {
    if (!Is24(picture)) return picture;
    const BitmapHandle source = picture;
    const int w = picture.Width, h = picture.Height;
    // The draws are taken in the order row, then its pixels left to right, so the sequence (and
    // the seed left behind) is the one a pixel-by-pixel loop gives.
    for (int y = 0; y < h; ++y) {
        const int sy = std::min(std::abs(y - NextRandom(seed, 4) + 2), h - 1);
        const uint8_t* in = source.Row(sy);
        uint8_t* out = picture.Row(y);
        for (int x = 0; x < w; ++x, out += 3) {
            const int sx = std::min(std::abs(x - NextRandom(seed, 4) + 2), w - 1);
            const uint8_t* s = in + size_t(sx) * 3;
            out[0] = s[0];
            out[1] = s[1];
            out[2] = s[2];
        }
    }
    return picture;
}

BitmapHandle FilterWindGizaGizaHart(BitmapHandle picture) {
    if (!Is24(picture) || picture.Width < 6 || picture.Height < 6) return picture;
    const BitmapHandle source = picture;
    const int w = picture.Width, h = picture.Height;
    // Later cells overwrite earlier ones: the loops keep the order rows of cells, then cells.
    for (int i = 0; i < h / 5; ++i)
        for (int j = 0; j < w / 5; ++j) {
            const uint8_t* s = source.Row(5 * i) + size_t(5 * j) * 3;
            for (int k = 1; k <= 5; ++k) {
                uint8_t* row = picture.Row(std::min(5 * i + k, h - 1));
                for (int l = 1; l <= 3; ++l)
                    std::memcpy(row + size_t(std::min(5 * j + k + l, w - 1)) * 3, s, 3);
            }
        }
    return picture;
}

// 1. For r = 0 to a, top row r, bottom row H − 1 − r:
//    1. x = r .. W − 1 − r: lighten (x, top), darken (x, bottom);
//    2. x = 0 .. r: lighten (x, top), darken (W − 1 − x, top), lighten (x, bottom),
//       darken (W − 1 − x, bottom).
// 2. Rows a + 1 .. H − 2 − a: x = 0 .. a: lighten (x, y), darken (W − 1 − x, y).
// The steps keep this order, so a pixel on a corner diagonal changes twice.
void FilterButtonize(BitmapHandle& bitmap, uint8_t width, int strength) {
    if (!Is24(bitmap) || width == 0) return;
    const TFrameTables t(strength);
    const int a = width, w = bitmap.Width, h = bitmap.Height;
    auto change = [&](int x, int y, const uint8_t* table) {
        if (x < 0 || x >= w || y < 0 || y >= h) return;
        uint8_t* p = bitmap.Row(y) + size_t(x) * 3;
        p[0] = table[p[0]];
        p[1] = table[p[1]];
        p[2] = table[p[2]];
    };
    for (int r = 0; r <= a; ++r) {
        const int top = r, bottom = h - 1 - r;
        for (int x = r; x <= w - 1 - r; ++x) {
            change(x, top, t.Light);
            change(x, bottom, t.Dark);
        }
        for (int x = 0; x <= r; ++x) {
            change(x, top, t.Light);
            change(w - 1 - x, top, t.Dark);
            change(x, bottom, t.Light);
            change(w - 1 - x, bottom, t.Dark);
        }
    }
    for (int y = a + 1; y <= h - 2 - a; ++y)
        for (int x = 0; x <= a; ++x) {
            change(x, y, t.Light);
            change(w - 1 - x, y, t.Dark);
        }
}

void FilterTiles(const BitmapHandle& tile, BitmapHandle& picture, int /*count*/, int tileHeight,
                 int tileWidth) {
    if (!Is24(tile) || !Is24(picture) || tileHeight <= 0 || tileWidth <= 0) return;
    // Drawing every copy at (c · tileWidth, r · tileHeight), clipped, leaves each pixel with the
    // tile's pixel at its position modulo the tile size (the copies only touch, never overlap);
    // copying row pieces gives that directly.
    const int tw = std::min(tileWidth, tile.Width), th = std::min(tileHeight, tile.Height);
    for (int y = 0; y < picture.Height; ++y) {
        const int ty = y % tileHeight;
        if (ty >= th) continue;  // a gap the smaller tile does not reach stays
        const uint8_t* in = tile.Row(ty);
        uint8_t* out = picture.Row(y);
        for (int x = 0; x < picture.Width; x += tileWidth) {
            const int n = std::min(tw, picture.Width - x);
            std::memcpy(out + size_t(x) * 3, in, size_t(n) * 3);
        }
    }
}

void MatchBitmaps(BitmapHandle& a, BitmapHandle& b) {
    if (a.Allocated() && a.BitsPerPixel != 24) L_ColorResBitmap(&a, &a, 24, CRF_BYTEORDERBGR);
    if (!a.Allocated()) return;
    if (!b.Allocated() || b.BitsPerPixel != 24 || b.Width != a.Width || b.Height != a.Height)
        b.Allocate(a.Width, a.Height, 24);
}

bool MakeTiles(BitmapHandle& picture, int n) {
    if (!picture.Allocated() || n < 2) return false;
    const int tileWidth = picture.Width / n, tileHeight = picture.Height / n;
    if (tileWidth == 0 || tileHeight == 0) return false;
    BitmapHandle tile;
    L_InitBitmap(&tile);
    if (L_CopyBitmap(&tile, &picture) != SUCCESS) return false;
    if (L_SizeBitmap(&tile, tileWidth, tileHeight, SIZE_BICUBIC) != SUCCESS) return false;
    for (BitmapHandle* b : {&picture, &tile})
        if (b->BitsPerPixel != 24 && L_ColorResBitmap(b, b, 24, CRF_BYTEORDERBGR) != SUCCESS)
            return false;
    FilterTiles(tile, picture, n, tileHeight, tileWidth);
    return true;
}

void ComicCenter(int mouseX, int mouseY, int* cx, int* cy) {
    if (mouseX < 0 || mouseY < 0) {
        *cx = 50;
        *cy = 175;
    } else {
        *cx = mouseX;
        *cy = mouseY;
    }
}

void ComicColumns(const BitmapHandle& source, BitmapHandle& result, const ComicParameters& p,
                  int first, int last) {
    if (!Is24(source) || !Is24(result) || source.Width != result.Width ||
        source.Height != result.Height)
        return;
    const int w = source.Width, h = source.Height;
    // s and the limit are single-precision values, as the slider's product is held.
    const float s = float(p.Position) * 100.0f;
    const float limit = float(double(p.MagArea) * double(s) / 100.0);
    first = std::max(first, 0);
    last = std::min(last, w);
    for (int i = first; i < last; ++i) {
        const int dx = i - p.CenterX;
        for (int j = 0; j < h; ++j) {
            const int dy = j - p.CenterY;
            const int64_t e = int64_t(dx) * dx + int64_t(dy) * dy;
            const double k = (double(e) > double(limit) || e == 0) ? 1.0 : double(s) / double(e);
            const int sx = std::clamp(int(std::nearbyint(dx / k + p.CenterX)), 0, w - 1);
            const int sy = std::clamp(int(std::nearbyint(dy / k + p.CenterY)), 0, h - 1);
            std::memcpy(result.Row(j) + size_t(i) * 3, source.Row(sy) + size_t(sx) * 3, 3);
        }
    }
}

bool ApplyOwnFilter(BitmapHandle& picture, const std::string& name, int argument, bool hasArgument,
                    uint32_t& seed, std::string* reason) {
    auto fail = [reason](const std::string& text) {
        if (reason) *reason = text;
        return false;
    };
    const bool wantsArgument = name == "lineframe" || name == "tiles";
    if (name != "sepia" && name != "bluetone" && name != "wind" && name != "diagonalwind" &&
        !wantsArgument)
        return fail("unknown filter '" + name +
                    "' (sepia, bluetone, wind, diagonalwind, lineframe:WIDTH, tiles:N)");
    if (wantsArgument && !hasArgument) return fail(name + " needs an argument: " + name + ":N");
    if (!wantsArgument && hasArgument) return fail(name + " takes no argument");
    if (!picture.Allocated()) return fail("no picture");
    if (picture.BitsPerPixel != 24 &&
        L_ColorResBitmap(&picture, &picture, 24, CRF_BYTEORDERBGR) != SUCCESS)
        return fail("cannot bring the picture to 24 bits");
    if (name == "sepia") picture = FilterSepia(std::move(picture));
    else if (name == "bluetone") picture = FilterBlueTone(std::move(picture));
    else if (name == "wind") picture = FilterWindKakusan(std::move(picture), seed);
    else if (name == "diagonalwind") picture = FilterWindGizaGizaHart(std::move(picture));
    else if (name == "lineframe") FilterButtonize(picture, uint8_t(argument & 0xFF), 150);
    else if (argument < 2) return fail("tiles needs at least 2");
    else MakeTiles(picture, argument);  // a tile of size 0 leaves the picture, as the editor does
    return true;
}

BitmapHandle SoftFocusPreview(const BitmapHandle& preview, int gamma) {
    BitmapHandle q = preview;
    L_GammaCorrectBitmap(&q, std::min(700, gamma));
    BitmapHandle l = q;
    L_ChangeBitmapIntensity(&q, -70);
    L_AverageFilterBitmap(&l, 10);
    L_CombineBitmap(&q, 0, 0, q.Width, q.Height, &l, 0, 0, CB_OP_AVERAGE);
    L_ChangeBitmapIntensity(&q, 150);
    L_ChangeBitmapContrast(&q, 120);
    return q;
}

void SoftFocusApply(BitmapHandle& picture, int gamma) {
    L_GammaCorrectBitmap(&picture, gamma);
    BitmapHandle t = picture;
    L_ChangeBitmapIntensity(&picture, -70);
    L_GaussianFilterBitmap(&t, 100);
    L_CombineBitmap(&picture, 0, 0, picture.Width, picture.Height, &t, 0, 0, CB_OP_AVERAGE);
    L_ChangeBitmapIntensity(&picture, 150);
    L_ChangeBitmapContrast(&picture, 120);
}

int CombineOperationOfTag(int tag) {
    static const int operations[] = {CB_OP_ADD,      CB_OP_SUBSRC,  CB_OP_AVERAGE,
                                     CB_OP_MULTIPLY, CB_OP_MINIMUM, CB_OP_MAXIMUM};
    return tag >= 1 && tag <= 6 ? operations[tag - 1] : -1;
}

namespace {

// The darkened, averaged copy both combination paths start from.
BitmapHandle DarkAverage(const BitmapHandle& picture) {
    BitmapHandle t = picture;
    L_ChangeBitmapIntensity(&t, -70);
    L_AverageFilterBitmap(&t, 10);
    return t;
}

BitmapHandle Rain(const BitmapHandle& picture, int strength, int direction) {
    BitmapHandle t = picture;
    L_FillBitmap(&t, RGBColor(255, 255, 255));
    L_AddBitmapNoise(&t, 1000, 0);
    L_MotionBlurBitmap(&t, strength, direction, false);
    L_CombineBitmap(&t, 0, 0, t.Width, t.Height, &picture, 0, 0, CB_OP_MULTIPLY);
    L_ChangeBitmapIntensity(&t, 100);
    return t;
}

}  // namespace

BitmapHandle PixelCombinePreview(const BitmapHandle& source, int mode) {
    BitmapHandle preview = source;
    PixelCombineApply(preview, mode);
    return preview;
}

void PixelCombineApply(BitmapHandle& picture, int mode) {
    const int operation = CombineOperationOfTag(mode);
    if (operation < 0) return;
    const BitmapHandle t = DarkAverage(picture);
    L_CombineBitmap(&picture, 0, 0, picture.Width, picture.Height, &t, 0, 0, operation);
}

BitmapHandle RainPreview(const BitmapHandle& source, int strength, int direction) {
    return Rain(source, strength, direction);
}

void RainApply(BitmapHandle& picture, int strength, int direction) {
    picture = Rain(picture, strength, direction);
}

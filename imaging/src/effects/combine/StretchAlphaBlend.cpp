#include <cstring>

#include "effects/EffectSupport.h"
#include "effects/Simd.h"
#include "effects/geometry/Resample.h"
#include "kivo/imaging/Combine.h"
#include "kivo/imaging/Geometry.h"

namespace kivo::effects {

namespace {

// One stretched row s (SrcN bytes a pixel, B, G, R(, A)) over one picture row: `in` read, `out`
// written (the same row when working in place), d' = d + (s − d) · a/255 rounded as
// L_FeatherAlphaBlendBitmap rounds it. Borders are mostly fully clear or fully opaque, so those
// pixels are only skipped or copied. A fourth destination byte (alpha) is kept.
template <int SrcN, int DstN>
void BlendStretchedRow(const uint8_t* s, const uint8_t* in, uint8_t* out, int width) {
    if (in != out) std::memcpy(out, in, size_t(width) * DstN);
    for (int x = 0; x < width; ++x, s += SrcN, out += DstN) {
        const unsigned a = SrcN == 4 ? s[3] : 255u;
        if (a == 0) continue;
        if (a == 255) {
            out[0] = s[0];
            out[1] = s[1];
            out[2] = s[2];
            continue;
        }
        for (int c = 0; c < 3; ++c) out[c] = uint8_t((out[c] * (255 - a) + s[c] * a + 127) / 255);
    }
}

#if defined(__x86_64__)
#define KIVO_AVX2 __attribute__((target("avx2")))

// BlendStretchedRow<4, DstN> eight pixels at a time where the row has room for the wide stores;
// returns how many pixels it did. The same sums in 16 bits: d · (255 − a) + s · a + 127 is at
// most 65152, and for such t, (t + 1 + ((t + 1) >> 8)) >> 8 is t / 255. A three-byte picture is
// worked on as two halves of four pixels (12 bytes) each; the four bytes that follow each half
// get a zero alpha, so they are written back unchanged.
// Sixteen 16-bit channels: (d · (255 − a) + s · a + 127) / 255.
KIVO_AVX2 inline __m256i Mix(__m256i dv, __m256i cv, __m256i av) {
    const __m256i t = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(dv, _mm256_sub_epi16(_mm256_set1_epi16(255), av)),
                         _mm256_mullo_epi16(cv, av)),
        _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

template <int DstN>
KIVO_AVX2 int BlendStretchedRowAvx2(const uint8_t* s, uint8_t* d, int width) {
    const __m256i alphaBits = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i colours =
        DstN == 3 ? _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1,
                                     2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1)
                  : _mm256_setr_epi8(0, 1, 2, -1, 4, 5, 6, -1, 8, 9, 10, -1, 12, 13, 14, -1, 0, 1,
                                     2, -1, 4, 5, 6, -1, 8, 9, 10, -1, 12, 13, 14, -1);
    const __m256i alphas =
        DstN == 3 ? _mm256_setr_epi8(3, 3, 3, 7, 7, 7, 11, 11, 11, 15, 15, 15, -1, -1, -1, -1, 3, 3,
                                     3, 7, 7, 7, 11, 11, 11, 15, 15, 15, -1, -1, -1, -1)
                  : _mm256_setr_epi8(3, 3, 3, -1, 7, 7, 7, -1, 11, 11, 11, -1, 15, 15, 15, -1, 3, 3,
                                     3, -1, 7, 7, 7, -1, 11, 11, 11, -1, 15, 15, 15, -1);
    const __m256i zero = _mm256_setzero_si256();
    // The second half's 16-byte store of a three-byte row ends 28 bytes after the block's start.
    const int room = DstN == 3 ? 10 : 8;
    int x = 0;
    for (; x + room <= width; x += 8) {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + size_t(x) * 4));
        const __m256i a = _mm256_and_si256(sv, alphaBits);
        if (_mm256_testz_si256(a, a)) continue;
        uint8_t* p = d + size_t(x) * DstN;
        const __m256i dv =
            DstN == 3 ? _mm256_inserti128_si256(
                            _mm256_castsi128_si256(
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)), 1)
                      : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i cv = _mm256_shuffle_epi8(sv, colours);
        const __m256i av = _mm256_shuffle_epi8(sv, alphas);
        const __m256i lo = Mix(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi8(cv, zero),
                               _mm256_unpacklo_epi8(av, zero));
        const __m256i hi = Mix(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi8(cv, zero),
                               _mm256_unpackhi_epi8(av, zero));
        const __m256i r = _mm256_packus_epi16(lo, hi);
        if (DstN == 3) {
            // The first half first: the second overwrites the four bytes the first passed on.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(r));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 12), _mm256_extracti128_si256(r, 1));
        } else {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), r);
        }
    }
    return x;
}

template <int DstN>
void BlendStretchedRowFast(const uint8_t* s, const uint8_t* in, uint8_t* out, int width) {
    if (in != out) std::memcpy(out, in, size_t(width) * DstN);
    const int done = BlendStretchedRowAvx2<DstN>(s, out, width);
    BlendStretchedRow<4, DstN>(s + size_t(done) * 4, out + size_t(done) * DstN,
                               out + size_t(done) * DstN, width - done);
}
#endif

using BlendRowFn = void (*)(const uint8_t*, const uint8_t*, uint8_t*, int);

BlendRowFn BlendRowFor(int srcChannels, int dstChannels) {
#if defined(__x86_64__)
    if (srcChannels == 4 && UseAvx2())
        return dstChannels == 4 ? BlendStretchedRowFast<4> : BlendStretchedRowFast<3>;
#endif
    if (srcChannels == 4)
        return dstChannels == 4 ? BlendStretchedRow<4, 4> : BlendStretchedRow<4, 3>;
    return dstChannels == 4 ? BlendStretchedRow<3, 4> : BlendStretchedRow<3, 3>;
}

// The nearest-pixel methods have no row-at-a-time form: stretch a copy, then blend.
int StretchThenBlend(BitmapHandle* dst, const BitmapHandle& src, int flags) {
    BitmapHandle stretched(src);
    if (int status = L_SizeBitmap(&stretched, dst->Width, dst->Height, flags); status != SUCCESS)
        return status;
    BitmapHandle alpha;
    if (int status = L_GetBitmapAlpha(&stretched, &alpha); status != SUCCESS) return status;
    return L_FeatherAlphaBlendBitmap(dst, 0, 0, stretched.Width, stretched.Height, &stretched, 0,
                                     0, &alpha);
}

}  // namespace

}  // namespace kivo::effects

int L_StretchAlphaBlendBitmap(BitmapHandle* dst, const BitmapHandle* src, int flags) {
    using namespace kivo::effects;
    if (int status = CheckBitmap(dst); status != SUCCESS) return status;
    if (int status = CheckBitmap(src); status != SUCCESS) return status;
    if (flags < SIZE_NORMAL || flags > SIZE_BICUBIC || flags == 3) return ERROR_INV_PARAMETER;
    if (flags != SIZE_RESAMPLE && flags != SIZE_BICUBIC) return StretchThenBlend(dst, *src, flags);
    return Guard([&]() -> int {
        BitmapHandle promoted;
        const BitmapHandle* border = src;
        if (src->BitsPerPixel < 24) {
            if (int status = TrueColourCopy(*src, &promoted); status != SUCCESS) return status;
            border = &promoted;
        } else if (src == dst) {
            promoted = *src;
            border = &promoted;
        }
        const int width = dst->Width, height = dst->Height;
        if (CanWorkInPlace(*dst)) {
            const BlendRowFn blend = BlendRowFor(Channels(*border), Channels(*dst));
            kivo::Progress progress(height);
            return ResampleRows(*border, width, height, flags, progress, {},
                                [&](int y, uint8_t* row) {
                                    blend(row, dst->Row(y), dst->Row(y), width);
                                });
        }
        return RunFilter(dst, [&](const BitmapHandle& in, BitmapHandle& out) {
            const BlendRowFn blend = BlendRowFor(Channels(*border), Channels(in));
            kivo::Progress progress(height);
            return ResampleRows(*border, width, height, flags, progress, {},
                                [&](int y, uint8_t* row) {
                                    blend(row, in.Row(y), out.Row(y), width);
                                });
        });
    });
}

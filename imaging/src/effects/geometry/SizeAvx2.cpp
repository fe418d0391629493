#include "effects/geometry/SizeAvx2.h"

#if defined(__x86_64__)

#include <cstring>

#include "effects/Simd.h"

#define KIVO_AVX2 __attribute__((target("avx2")))

namespace kivo::effects {

namespace {

// Two neighbouring pixels' channels side by side as 16-bit pairs (c of the first, c of the
// second), so one multiply-add of a pair of weights gives each channel's two products summed.
KIVO_AVX2 inline __m128i PairMask(int channels) {
    return channels == 3 ? _mm_setr_epi8(0, -1, 3, -1, 1, -1, 4, -1, 2, -1, 5, -1, -1, -1, -1, -1)
                         : _mm_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
}

// Sums in 14-bit fixed point to bytes, clamped as the plain loops clamp.
KIVO_AVX2 inline uint32_t SumsToBytes(__m128i acc) {
    __m128i v = _mm_srai_epi32(acc, 14);
    v = _mm_packs_epi32(v, v);
    v = _mm_packus_epi16(v, v);
    return uint32_t(_mm_cvtsi128_si32(v));
}

template <int Channels, int Pairs>
KIVO_AVX2 void FilterRowOf(const uint8_t* pad, const int* first, const int32_t* pairWeights,
                           int pairs, uint8_t* out, int width) {
    const int count = Pairs > 0 ? Pairs : pairs;
    const __m128i mask = PairMask(Channels);
    const __m128i round = _mm_set1_epi32(1 << 13);
    for (int x = 0; x < width; ++x, pairWeights += count) {
        const uint8_t* p = pad + size_t(first[x]) * Channels;
        __m128i acc = round;
        for (int m = 0; m < count; ++m) {
            __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 2 * m * Channels));
            v = _mm_shuffle_epi8(v, mask);
            acc = _mm_add_epi32(acc, _mm_madd_epi16(v, _mm_set1_epi32(pairWeights[m])));
        }
        const uint32_t bytes = SumsToBytes(acc);
        // A 3-byte pixel is stored as 4 bytes whose last one the next pixel overwrites; the
        // row's last pixel must not write past the row.
        std::memcpy(out + size_t(x) * Channels, &bytes, Channels == 4 || x + 1 < width ? 4 : 3);
    }
}

template <int Channels>
void FilterRowChannels(const uint8_t* pad, const int* first, const int32_t* pairWeights, int pairs,
                       uint8_t* out, int width) {
    switch (pairs) {
        case 1:
            return FilterRowOf<Channels, 1>(pad, first, pairWeights, pairs, out, width);
        case 2:
            return FilterRowOf<Channels, 2>(pad, first, pairWeights, pairs, out, width);
        case 3:
            return FilterRowOf<Channels, 3>(pad, first, pairWeights, pairs, out, width);
        case 4:
            return FilterRowOf<Channels, 4>(pad, first, pairWeights, pairs, out, width);
        default:
            return FilterRowOf<Channels, 0>(pad, first, pairWeights, pairs, out, width);
    }
}

}  // namespace

void FilterRowAvx2(const uint8_t* pad, const int* first, const int32_t* pairWeights, int pairs,
                   int channels, uint8_t* out, int width) {
    if (channels == 3)
        FilterRowChannels<3>(pad, first, pairWeights, pairs, out, width);
    else
        FilterRowChannels<4>(pad, first, pairWeights, pairs, out, width);
}

KIVO_AVX2 void BlendRowsAvx2(const uint8_t* const* rows, const int* weights,
                             const int32_t* pairWeights, int count, uint8_t* out, size_t len) {
    const __m256i round = _mm256_set1_epi32(1 << 13);
    size_t i = 0;
    // 32 bytes at a time: each byte of two rows widened to 16 bits and interleaved, so one
    // multiply-add with the rows' two weights gives four bytes' two products summed.
    for (; i + 32 <= len; i += 32) {
        __m256i acc[4] = {round, round, round, round};
        for (int k = 0; k < count; k += 2) {
            const __m256i w = _mm256_set1_epi32(pairWeights[k / 2]);
            const uint8_t* a = rows[k] + i;
            const uint8_t* b = rows[k + 1] + i;
            for (int half = 0; half < 2; ++half) {
                const __m256i a16 = _mm256_cvtepu8_epi16(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16 * half)));
                const __m256i b16 = _mm256_cvtepu8_epi16(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * half)));
                acc[2 * half] = _mm256_add_epi32(
                    acc[2 * half], _mm256_madd_epi16(_mm256_unpacklo_epi16(a16, b16), w));
                acc[2 * half + 1] = _mm256_add_epi32(
                    acc[2 * half + 1], _mm256_madd_epi16(_mm256_unpackhi_epi16(a16, b16), w));
            }
        }
        // Within each 128-bit lane the low and high unpacks hold bytes 0-3 and 4-7 of that
        // lane's eight, so packing them pairwise restores the order; the last pack interleaves
        // the two halves' lanes, which the 64-bit permute undoes.
        const __m256i first =
            _mm256_packs_epi32(_mm256_srai_epi32(acc[0], 14), _mm256_srai_epi32(acc[1], 14));
        const __m256i second =
            _mm256_packs_epi32(_mm256_srai_epi32(acc[2], 14), _mm256_srai_epi32(acc[3], 14));
        const __m256i bytes =
            _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), bytes);
    }
    for (; i < len; ++i) {
        int sum = 1 << 13;
        for (int k = 0; k < count; ++k) sum += weights[k] * rows[k][i];
        sum >>= 14;
        out[i] = uint8_t(sum < 0 ? 0 : sum > 255 ? 255 : sum);
    }
}

}  // namespace kivo::effects

#endif

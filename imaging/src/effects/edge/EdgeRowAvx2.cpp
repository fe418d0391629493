/*
 * Computes 3 × 3 gradient magnitudes sixteen bytes at a time for the edge detector. Each byte is
 * weighed against the same channel step bytes to either side and in the rows above and below. The
 * kernel's centre weight, its Across and Down flags and its threshold shape the sums. The returned
 * index tells the caller where its byte-by-byte loop must pick up, and all of this is built only
 * for x86-64.
 */
#include "effects/edge/EdgeRowAvx2.h"

#if defined(__x86_64__)

#include "effects/Simd.h"

namespace kivo::effects {

namespace {

// Sixteen bytes are zero-extended into sixteen 16-bit lanes.
__attribute__((target("avx2"))) inline __m256i Widen(const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Eight squared magnitudes to eight rounded roots, as int32.
__attribute__((target("avx2"))) inline __m256i RoundedRoot(__m256i squares) {
    // Squares stay below 2²⁴, so float holds them exactly. An integer square never has a root
    // ending in exactly .5, so rounding to nearest never meets a tie.
    return _mm256_cvtps_epi32(_mm256_sqrt_ps(_mm256_cvtepi32_ps(squares)));
}

}  // namespace

__attribute__((target("avx2"))) int EdgeRowAvx2(const uint8_t* up, const uint8_t* mid,
                                                const uint8_t* down, uint8_t* out, int from, int to,
                                                int step, const EdgeKernel& kernel) {
    const __m256i centre = _mm256_set1_epi16(int16_t(kernel.Centre));
    const __m256i keepAcross = _mm256_set1_epi16(kernel.Across ? -1 : 0);
    const __m256i keepDown = _mm256_set1_epi16(kernel.Down ? -1 : 0);
    const __m256i threshold = _mm256_set1_epi16(int16_t(kernel.Threshold));
    int j = from;
    for (; j + 16 <= to; j += 16) {
        const __m256i ul = Widen(up + j - step), u = Widen(up + j), ur = Widen(up + j + step);
        const __m256i l = Widen(mid + j - step), r = Widen(mid + j + step);
        const __m256i dl = Widen(down + j - step), d = Widen(down + j), dr = Widen(down + j + step);
        // |gradient| <= 4 * 255, comfortably 16 bits.
        const __m256i gx = _mm256_and_si256(
            keepAcross,
            _mm256_sub_epi16(
                _mm256_add_epi16(_mm256_add_epi16(ur, dr), _mm256_mullo_epi16(centre, r)),
                _mm256_add_epi16(_mm256_add_epi16(ul, dl), _mm256_mullo_epi16(centre, l))));
        const __m256i gy = _mm256_and_si256(
            keepDown,
            _mm256_sub_epi16(
                _mm256_add_epi16(_mm256_add_epi16(dl, dr), _mm256_mullo_epi16(centre, d)),
                _mm256_add_epi16(_mm256_add_epi16(ul, ur), _mm256_mullo_epi16(centre, u))));
        // gx² + gy² per byte from one multiply-add of the interleaved pair with itself; the
        // in-lane unpacks hold bytes 0-3 | 8-11 and 4-7 | 12-15, which the pack puts back.
        const __m256i lo = _mm256_unpacklo_epi16(gx, gy), hi = _mm256_unpackhi_epi16(gx, gy);
        const __m256i roots = _mm256_packs_epi32(RoundedRoot(_mm256_madd_epi16(lo, lo)),
                                                 RoundedRoot(_mm256_madd_epi16(hi, hi)));
        // Roots below the threshold become 0, and the unsigned pack then clamps roots above 255.
        const __m256i kept = _mm256_andnot_si256(_mm256_cmpgt_epi16(threshold, roots), roots);
        const __m256i bytes =
            _mm256_permute4x64_epi64(_mm256_packus_epi16(kept, kept), _MM_SHUFFLE(3, 1, 2, 0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm256_castsi256_si128(bytes));
    }
    // This is the first byte left undone; for example, going from 3 to 40 it stops at 35.
    return j;
}

}  // namespace kivo::effects

#endif

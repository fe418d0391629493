#pragma once

// The two passes of the filtered resize written with AVX2 intrinsics. They add the same integer
// products as the plain loops in Size.cpp, in 14-bit fixed point with 1 << 13 to round, so the
// bytes are the same on every path; UseAvx2() decides which runs.

#include <cstddef>
#include <cstdint>

namespace kivo::effects {

// One row across: new pixel x reads pairs · 2 pixels of `channels` (3 or 4) bytes from
// pad + first[x] · channels on. pairWeights holds, per new pixel, `pairs` int32 values, each two
// int16 weights (the even tap in the low half). `pad` must allow reading 16 bytes past the last
// pixel any new pixel reads.
void FilterRowAvx2(const uint8_t* pad, const int* first, const int32_t* pairWeights, int pairs,
                   int channels, uint8_t* out, int width);

// Two neighbouring int16 weights as one multiply-add operand, the even one in the low half.
inline int32_t PackWeightPair(int even, int odd) {
    return int32_t((uint32_t(even) & 0xffffu) | (uint32_t(odd) << 16));
}

// One row down: out[i] = (sum over k of weights[k] · rows[k][i]) rounded, for `len` bytes.
// `count` is even (callers pad with a zero weight); pairWeights[m] packs weights 2m and 2m + 1.
void BlendRowsAvx2(const uint8_t* const* rows, const int* weights, const int32_t* pairWeights,
                   int count, uint8_t* out, size_t len);

}  // namespace kivo::effects

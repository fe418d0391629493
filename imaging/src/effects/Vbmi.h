#pragma once

// Building blocks of the hand-written AVX-512 VBMI loops of the point operations: byte tables of
// 256 entries looked up 64 bytes at a time, and 64 interleaved B, G, R(, A) pixels split into one
// vector per channel and joined again. The byte permutes of VBMI do both in two instructions per
// vector. Every loop that uses them has a portable twin giving the same bytes; UseVbmi() decides.

#if defined(__x86_64__)

#include "effects/Simd.h"

#include <array>
#include <cstdint>

#define KIVO_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace kivo::effects::vbmi {

struct Table256 {
    __m512i Part[4];
};

KIVO_VBMI inline Table256 LoadTable(const uint8_t* lut) {
    return {{_mm512_loadu_si512(lut), _mm512_loadu_si512(lut + 64), _mm512_loadu_si512(lut + 128),
             _mm512_loadu_si512(lut + 192)}};
}

// Two 128-byte permutes and a blend by the top bit of each index byte.
KIVO_VBMI inline __m512i LookUp(const Table256& t, __m512i v) {
    const __m512i low = _mm512_permutex2var_epi8(t.Part[0], v, t.Part[1]);
    const __m512i high = _mm512_permutex2var_epi8(t.Part[2], v, t.Part[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
}

// 64 pixels as one vector per channel; A is only filled for 4-byte pixels.
struct Planes {
    __m512i B, G, R, A;
};

namespace detail {

using Index = std::array<uint8_t, 64>;

// Gathering channel c of 64 pixels of n bytes: byte i comes from byte n·i + c of the block.
constexpr Index SplitIndex(int n, int c) {
    Index idx{};
    for (int i = 0; i < 64; ++i) idx[size_t(i)] = uint8_t((n * i + c) & 127);
    return idx;
}
constexpr uint64_t SplitHighMask3(int c) {  // lanes whose source lies in the third vector
    uint64_t m = 0;
    for (int i = 0; i < 64; ++i)
        if (3 * i + c >= 128) m |= uint64_t(1) << i;
    return m;
}
constexpr Index SplitHighIndex3(int c) {
    Index idx{};
    for (int i = 0; i < 64; ++i) idx[size_t(i)] = uint8_t((3 * i + c - 128) & 63);
    return idx;
}
// Byte j of output vector k of 3-byte pixels: channel J % 3 of pixel J / 3, J = 64k + j, taken
// from B (index p) or G (64 + p) first; the lanes of R are put in by a second permute.
constexpr Index JoinIndex3(int k) {
    Index idx{};
    for (int j = 0; j < 64; ++j) {
        const int J = 64 * k + j, p = J / 3, c = J % 3;
        idx[size_t(j)] = uint8_t(c == 1 ? 64 + p : p);
    }
    return idx;
}
constexpr uint64_t JoinRedMask3(int k) {
    uint64_t m = 0;
    for (int j = 0; j < 64; ++j)
        if ((64 * k + j) % 3 == 2) m |= uint64_t(1) << j;
    return m;
}
// Byte j of output vector k of 4-byte pixels: pixel 16k + j/4 from B/G (channels 0, 1) or R/A.
constexpr Index JoinIndex4(int k) {
    Index idx{};
    for (int j = 0; j < 64; ++j) {
        const int p = 16 * k + j / 4, c = j % 4;
        idx[size_t(j)] = uint8_t(c % 2 == 1 ? 64 + p : p);
    }
    return idx;
}

inline constexpr std::array<Index, 3> Split3 = {SplitIndex(3, 0), SplitIndex(3, 1),
                                                SplitIndex(3, 2)};
inline constexpr std::array<Index, 3> SplitHigh3 = {SplitHighIndex3(0), SplitHighIndex3(1),
                                                    SplitHighIndex3(2)};
inline constexpr std::array<uint64_t, 3> SplitHighMasks3 = {SplitHighMask3(0), SplitHighMask3(1),
                                                            SplitHighMask3(2)};
inline constexpr std::array<Index, 4> Split4 = {SplitIndex(4, 0), SplitIndex(4, 1),
                                                SplitIndex(4, 2), SplitIndex(4, 3)};
inline constexpr std::array<Index, 3> Join3 = {JoinIndex3(0), JoinIndex3(1), JoinIndex3(2)};
inline constexpr std::array<uint64_t, 3> JoinRedMasks3 = {JoinRedMask3(0), JoinRedMask3(1),
                                                          JoinRedMask3(2)};
inline constexpr std::array<Index, 4> Join4 = {JoinIndex4(0), JoinIndex4(1), JoinIndex4(2),
                                               JoinIndex4(3)};

KIVO_VBMI inline __m512i Load(const Index& idx) { return _mm512_loadu_si512(idx.data()); }

}  // namespace detail

// Reads 64 pixels of N = 3 or 4 bytes from p.
template <int N>
KIVO_VBMI inline Planes Split(const uint8_t* p) {
    using namespace detail;
    Planes planes;
    __m512i* out[4] = {&planes.B, &planes.G, &planes.R, &planes.A};
    if constexpr (N == 3) {
        const __m512i v0 = _mm512_loadu_si512(p), v1 = _mm512_loadu_si512(p + 64),
                      v2 = _mm512_loadu_si512(p + 128);
        for (int c = 0; c < 3; ++c) {
            const __m512i t = _mm512_permutex2var_epi8(v0, Load(Split3[size_t(c)]), v1);
            *out[c] = _mm512_mask_permutexvar_epi8(t, SplitHighMasks3[size_t(c)],
                                                   Load(SplitHigh3[size_t(c)]), v2);
        }
    } else {
        const __m512i v0 = _mm512_loadu_si512(p), v1 = _mm512_loadu_si512(p + 64),
                      v2 = _mm512_loadu_si512(p + 128), v3 = _mm512_loadu_si512(p + 192);
        for (int c = 0; c < 4; ++c) {
            const __m512i idx = Load(Split4[size_t(c)]);
            const __m512i low = _mm512_permutex2var_epi8(v0, idx, v1);
            const __m512i high = _mm512_permutex2var_epi8(v2, idx, v3);
            *out[c] = _mm512_mask_blend_epi8(0xFFFFFFFF00000000ull, low, high);
        }
    }
    return planes;
}

// Writes 64 pixels of N = 3 or 4 bytes to p (A is written back for N = 4).
template <int N>
KIVO_VBMI inline void Join(const Planes& planes, uint8_t* p) {
    using namespace detail;
    if constexpr (N == 3) {
        for (int k = 0; k < 3; ++k) {
            const __m512i idx = Load(Join3[size_t(k)]);
            const __m512i bg = _mm512_permutex2var_epi8(planes.B, idx, planes.G);
            _mm512_storeu_si512(p + 64 * k, _mm512_mask_permutexvar_epi8(
                                                bg, JoinRedMasks3[size_t(k)], idx, planes.R));
        }
    } else {
        for (int k = 0; k < 4; ++k) {
            const __m512i idx = Load(Join4[size_t(k)]);
            const __m512i bg = _mm512_permutex2var_epi8(planes.B, idx, planes.G);
            const __m512i ra = _mm512_permutex2var_epi8(planes.R, idx, planes.A);
            _mm512_storeu_si512(p + 64 * k, _mm512_mask_blend_epi8(0xCCCCCCCCCCCCCCCCull, bg, ra));
        }
    }
}

}  // namespace kivo::effects::vbmi

#endif

/*
 * Mirrors pixel rows in place, choosing the swap by pixel depth: fixed-size byte swaps for 8, 16,
 * 24 and 32 bits, and index reads and writes for the other depths. At 24 bits the VBMI routine,
 * when the processor has it, takes 16-pixel blocks from both ends first, and the scalar loop
 * finishes from where it stopped.
 */
#include "effects/geometry/MirrorRows.h"

#include <array>
#include <cstring>

#include "effects/EffectSupport.h"
#include "effects/Vbmi.h"

namespace kivo::effects {

namespace {

#if defined(__x86_64__)
// The first pairs of SwapMirrored<3> 16 pixels at a time: 48 bytes from each end, their pixel
// order reversed by one byte permute each. Returns how many pairs it swapped.
KIVO_VBMI int SwapMirrored24Vbmi(uint8_t* a, uint8_t* b, int width, int pairs) {
    // Byte i of the result is channel i % 3 of pixel 15 - i / 3.
    static constexpr auto Order = [] {
        std::array<uint8_t, 64> order{};
        // Only the first 48 entries are set: for example, byte 0 takes byte 45 (pixel 15, channel
        // 0) and byte 4 takes byte 43. The last 16 stay zero and are masked off.
        for (int i = 0; i < 48; ++i) order[size_t(i)] = uint8_t(3 * (15 - i / 3) + i % 3);
        return order;
    }();
    const __m512i reverse = _mm512_loadu_si512(Order.data());
    constexpr __mmask64 Bytes48 = (__mmask64(1) << 48) - 1;
    int x = 0;
    for (; x + 16 <= pairs; x += 16) {
        uint8_t* p = a + size_t(x) * 3;
        // q starts at pixel width-16-x, so its 16 pixels are the mirror images of p's 16.
        uint8_t* q = b + size_t(width - 16 - x) * 3;
        // Both blocks are loaded before either is stored. On one row, x + 16 <= width/2 keeps the
        // two blocks apart.
        const __m512i front = _mm512_maskz_loadu_epi8(Bytes48, p);
        const __m512i back = _mm512_maskz_loadu_epi8(Bytes48, q);
        _mm512_mask_storeu_epi8(p, Bytes48, _mm512_permutexvar_epi8(reverse, back));
        _mm512_mask_storeu_epi8(q, Bytes48, _mm512_permutexvar_epi8(reverse, front));
    }
    return x;
}
#endif

template <int N>
void SwapMirrored(uint8_t* a, uint8_t* b, int width) {
    // On one row only half the pixels swap, and an odd width leaves its middle pixel where it is.
    // Distinct rows swap every pixel once.
    const int pairs = a == b ? width / 2 : width;
    int x = 0;
#if defined(__x86_64__)
    if (N == 3 && UseVbmi()) x = SwapMirrored24Vbmi(a, b, width, pairs);
#endif
    // p and q resume at the first pair the vector loop left, or at the ends when it did nothing.
    uint8_t* p = a + size_t(x) * N;
    uint8_t* q = b + size_t(width - 1 - x) * N;
    for (; x < pairs; ++x, p += N, q -= N) {
        uint8_t t[N];
        std::memcpy(t, p, N);
        std::memcpy(p, q, N);
        std::memcpy(q, t, N);
    }
}
void SwapMirroredIndices(uint8_t* a, uint8_t* b, int width, int bpp) {
    const int pairs = a == b ? width / 2 : width;
    for (int x = 0; x < pairs; ++x) {
        const unsigned v = GetIndex(a, bpp, x);
        SetIndex(a, bpp, x, GetIndex(b, bpp, width - 1 - x));
        SetIndex(b, bpp, width - 1 - x, v);
    }
}

}  // namespace

void SwapRowsMirrored(uint8_t* a, uint8_t* b, int width, int bpp) {
    switch (bpp) {
        case 8:
            SwapMirrored<1>(a, b, width);
            break;
        case 16:
            SwapMirrored<2>(a, b, width);
            break;
        case 24:
            SwapMirrored<3>(a, b, width);
            break;
        case 32:
            SwapMirrored<4>(a, b, width);
            break;
        default:
            SwapMirroredIndices(a, b, width, bpp);
    }
}

}  // namespace kivo::effects

#include <array>

#include "effects/EffectSupport.h"
#include "effects/Vbmi.h"
#include "kivo/imaging/Colour.h"

namespace kivo::effects {

constexpr EffectParam ChangeSaturationParams[] = {{"change", -1000, 1000, 500}};
extern const EffectInfo ChangeSaturationEffect = {
    "ChangeSaturation", "colour", ChangeSaturationParams,
    [](BitmapHandle* h, const std::vector<int>& a) { return L_ChangeBitmapSaturation(h, a[0]); }};

namespace {

// c' = Y + (c − Y) · factor / 1000, Y the pixel's luma (as Luma() rounds it), the scaled
// difference rounded half away from Y and the result clamped.

// The portable loop: no branches, and its divisions by 1000 are by a constant on unsigned
// values, so it vectorises in 32-bit lanes.
inline unsigned MovedBy(int c, unsigned y, unsigned factor) {
    const int t = c - int(y);
    const unsigned q = (unsigned(t < 0 ? -t : t) * factor + 500u) / 1000u;
    const int v = int(y) + (t < 0 ? -int(q) : int(q));
    return unsigned(v < 0 ? 0 : v > 255 ? 255 : v);
}

template <int N>
inline void SaturateRow(uint8_t* p, int width, unsigned factor) {
    for (int x = 0; x < width; ++x) {
        const unsigned b = p[N * x], g = p[N * x + 1], r = p[N * x + 2];
        const unsigned y = (r * 299u + g * 587u + b * 114u + 500u) / 1000u;
        p[N * x] = uint8_t(MovedBy(int(b), y, factor));
        p[N * x + 1] = uint8_t(MovedBy(int(g), y, factor));
        p[N * x + 2] = uint8_t(MovedBy(int(r), y, factor));
    }
}

__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void SaturatePortable(
    uint8_t* p, int width, int channels, unsigned factor) {
    if (channels == 3)
        SaturateRow<3>(p, width, factor);
    else
        SaturateRow<4>(p, width, factor);
}

// How far a channel at distance a = |c − Y| from the luma moves, as one byte: when the
// saturation grows (factor > 1000) it moves away from Y by round(a · (factor − 1000) / 1000),
// clamped at 0 and 255; when it shrinks it moves towards Y by a − round(a · factor / 1000), which
// never passes Y.
struct Saturation {
    unsigned Factor = 1000;
    bool Grows = false;
    std::array<uint8_t, 256> Step{};

    explicit Saturation(unsigned factor) : Factor(factor), Grows(factor > 1000) {
        for (unsigned a = 0; a < 256; ++a)
            Step[a] =
                uint8_t(Grows ? (a * (factor - 1000) + 500) / 1000 : a - (a * factor + 500) / 1000);
    }
};

#if defined(__x86_64__)
// Luma of 16 pixels in 32-bit lanes, (r·299 + g·587) + (b·114 + 500) by two pair-wise multiply-
// adds, divided by 1000 in floats: the sum is exact in a float and a half-unit bias keeps the
// quotient, below 256, clear of the rounding error.
KIVO_VBMI inline __m128i Luma16(__m128i r, __m128i g, __m128i b) {
    const __m512i rg =
        _mm512_or_si512(_mm512_cvtepu8_epi32(r), _mm512_slli_epi32(_mm512_cvtepu8_epi32(g), 16));
    const __m512i b1 = _mm512_or_si512(_mm512_cvtepu8_epi32(b), _mm512_set1_epi32(1 << 16));
    const __m512i sum = _mm512_add_epi32(_mm512_madd_epi16(rg, _mm512_set1_epi32(299 | 587 << 16)),
                                         _mm512_madd_epi16(b1, _mm512_set1_epi32(114 | 500 << 16)));
    const __m512 y = _mm512_mul_ps(_mm512_add_ps(_mm512_cvtepi32_ps(sum), _mm512_set1_ps(0.5f)),
                                   _mm512_set1_ps(0.001f));
    return _mm512_cvtepi32_epi8(_mm512_cvttps_epi32(y));
}

KIVO_VBMI inline __m512i Luma64(__m512i r, __m512i g, __m512i b) {
    __m512i y = _mm512_setzero_si512();
    y = _mm512_inserti32x4(y,
                           Luma16(_mm512_extracti32x4_epi32(r, 0), _mm512_extracti32x4_epi32(g, 0),
                                  _mm512_extracti32x4_epi32(b, 0)),
                           0);
    y = _mm512_inserti32x4(y,
                           Luma16(_mm512_extracti32x4_epi32(r, 1), _mm512_extracti32x4_epi32(g, 1),
                                  _mm512_extracti32x4_epi32(b, 1)),
                           1);
    y = _mm512_inserti32x4(y,
                           Luma16(_mm512_extracti32x4_epi32(r, 2), _mm512_extracti32x4_epi32(g, 2),
                                  _mm512_extracti32x4_epi32(b, 2)),
                           2);
    y = _mm512_inserti32x4(y,
                           Luma16(_mm512_extracti32x4_epi32(r, 3), _mm512_extracti32x4_epi32(g, 3),
                                  _mm512_extracti32x4_epi32(b, 3)),
                           3);
    return y;
}

KIVO_VBMI inline __m512i Saturate64(__m512i c, __m512i y, const vbmi::Table256& step, bool grows) {
    const __m512i hi = _mm512_max_epu8(c, y), lo = _mm512_min_epu8(c, y);
    const __m512i s = vbmi::LookUp(step, _mm512_sub_epi8(hi, lo));
    // Away from Y above it when growing, and towards Y below it when shrinking: both add.
    const __mmask64 above = _mm512_cmpge_epu8_mask(c, y);
    const __mmask64 adds = grows ? above : ~above;
    return _mm512_mask_blend_epi8(adds, _mm512_subs_epu8(c, s), _mm512_adds_epu8(c, s));
}

// Returns the pixels done, 64 at a time.
template <int N>
KIVO_VBMI int SaturateVbmi(uint8_t* p, int width, const Saturation& saturation) {
    const vbmi::Table256 step = vbmi::LoadTable(saturation.Step.data());
    int x = 0;
    for (; x + 64 <= width; x += 64) {
        vbmi::Planes px = vbmi::Split<N>(p + N * x);
        const __m512i y = Luma64(px.R, px.G, px.B);
        px.B = Saturate64(px.B, y, step, saturation.Grows);
        px.G = Saturate64(px.G, y, step, saturation.Grows);
        px.R = Saturate64(px.R, y, step, saturation.Grows);
        vbmi::Join<N>(px, p + N * x);
    }
    return x;
}
#endif

void Saturate(uint8_t* p, int width, int channels, const Saturation& saturation) {
    int done = 0;
#if defined(__x86_64__)
    if (UseVbmi())
        done = channels == 3 ? SaturateVbmi<3>(p, width, saturation)
                             : SaturateVbmi<4>(p, width, saturation);
#endif
    SaturatePortable(p + channels * done, width - done, channels, saturation.Factor);
}

}  // namespace

}  // namespace kivo::effects

int L_ChangeBitmapSaturation(BitmapHandle* h, int change) {
    using namespace kivo::effects;
    if (int status = CheckBitmap(h); status != SUCCESS) return status;
    if (int status = CheckArgs(ChangeSaturationParams, {change}); status != SUCCESS) return status;
    const Saturation saturation(unsigned(1000 + change));
    return ApplyColourRows(h, [&saturation](uint8_t* p, int width, int channels) {
        Saturate(p, width, channels, saturation);
    });
}

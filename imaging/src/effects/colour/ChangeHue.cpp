#include <algorithm>
#include <array>

#include "effects/EffectSupport.h"
#include "effects/Vbmi.h"
#include "kivo/imaging/Colour.h"

namespace kivo::effects {

constexpr EffectParam ChangeHueParams[] = {{"change", -3600, 3600, 900}};
extern const EffectInfo ChangeHueEffect = {
    "ChangeHue", "colour", ChangeHueParams,
    [](BitmapHandle* h, const std::vector<int>& a) { return L_ChangeBitmapHue(h, a[0]); }};

namespace {

// In HSV the hue turns while the value (max) and the spread d = max − min stay: the six sectors
// of the wheel place the middle channel linearly between min and max. Positions are counted in
// units of d / 600 of a sector, so a pixel's place on the wheel and the turn (in tenths of a
// degree, 600 to a sector) are exact integers and the new middle channel is the exactly rounded
// one, halves rounded up.

// n / 600 for n < 600 · 257 as 32-bit multiplications (n / 8 / 75, the second by a reciprocal),
// which the vectoriser takes where a division by a constant would need 64-bit lanes.
constexpr unsigned Over600(unsigned n) { return ((n >> 3) * 55925u) >> 22; }
constexpr bool Over600IsExact() {
    for (unsigned n = 0; n < 600 * 257; ++n)
        if (Over600(n) != n / 600) return false;
    return true;
}
static_assert(Over600IsExact());

// a when c, else b, as arithmetic: the vectoriser gives up on chains of conditional moves.
inline int Pick(bool c, int a, int b) { return b ^ ((a ^ b) & -int(c)); }

// The portable loop: no branches and no division by a pixel's value, so it vectorises in 32-bit
// lanes. A grey pixel (d = 0) lands in sector 5 with nothing to move and comes out unchanged.
template <int N>
inline void TurnHueRow(uint8_t* p, int width, int turn) {
    for (int x = 0; x < width; ++x) {
        const int b = p[N * x], g = p[N * x + 1], r = p[N * x + 2];
        const int hi = std::max(r, std::max(g, b)), lo = std::min(r, std::min(g, b));
        const int d = hi - lo;
        // Position in [−d, 6d) sixths, then turned and brought back into [0, 3600 d).
        const int h = Pick(hi == r, g - b, Pick(hi == g, 2 * d + b - r, 4 * d + r - g));
        const int whole = 3600 * d, unit = 600 * d;
        int pos = 600 * h + turn * d;
        pos += whole & -int(pos < 0);
        pos -= whole & -int(pos >= whole);
        const int sector = (pos >= unit) + (pos >= 2 * unit) + (pos >= 3 * unit) +
                           (pos >= 4 * unit) + (pos >= 5 * unit);
        const unsigned rem = unsigned(pos - sector * unit);
        // lo + rem/600 and hi − rem/600, both rounded half up.
        const int up = lo + int(Over600(rem + 300u)), down = hi - int(Over600(rem + 299u));
        const int nr =
            Pick(sector == 1, down, Pick(sector == 4, up, Pick(unsigned(sector - 2) < 2u, lo, hi)));
        const int ng = Pick(sector == 0, up, Pick(sector <= 2, hi, Pick(sector == 3, down, lo)));
        const int nb = Pick(sector <= 1, lo, Pick(sector == 2, up, Pick(sector == 5, down, hi)));
        p[N * x] = uint8_t(nb);
        p[N * x + 1] = uint8_t(ng);
        p[N * x + 2] = uint8_t(nr);
    }
}

__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void TurnHuePortable(
    uint8_t* p, int width, int channels, int turn) {
    if (channels == 3)
        TurnHueRow<3>(p, width, turn);
    else
        TurnHueRow<4>(p, width, turn);
}

// A turn split into whole sectors and the part t < 600 within one, with what t moves the middle
// channel of a pixel of spread d, in whole steps: t·d / 600 rounded down, half up and half down.
struct HueTurn {
    int Turn = 0, Sectors = 0;
    std::array<uint8_t, 256> Floor{}, HalfUp{}, HalfDown{};

    explicit HueTurn(int turn) : Turn(turn), Sectors(turn / 600) {
        const unsigned t = unsigned(turn % 600);
        for (unsigned d = 0; d < 256; ++d) {
            Floor[d] = uint8_t(t * d / 600);
            HalfUp[d] = uint8_t((t * d + 300) / 600);
            HalfDown[d] = uint8_t((t * d + 299) / 600);
        }
    }
};

#if defined(__x86_64__)
KIVO_VBMI inline __mmask64 SectorIs(__m512i s, int k) {
    return _mm512_cmpeq_epi8_mask(s, _mm512_set1_epi8(char(k)));
}

// The same turn 64 pixels at a time in byte lanes. A pixel's natural sector s0 and its offset m
// (0 ≤ m ≤ d) into it follow from which channel is the largest and whether the hue rises or
// falls there; adding t·d/600 carries into the next sector when m + floor(t·d/600) ≥ d. Every
// intermediate stays within 0..255. Returns the pixels done.
template <int N>
KIVO_VBMI int TurnHueVbmi(uint8_t* p, int width, const HueTurn& turn) {
    using namespace vbmi;
    const Table256 floorOf = LoadTable(turn.Floor.data()), upOf = LoadTable(turn.HalfUp.data()),
                   downOf = LoadTable(turn.HalfDown.data());
    const __m512i sectors = _mm512_set1_epi8(char(turn.Sectors)), six = _mm512_set1_epi8(6);
    int x = 0;
    for (; x + 64 <= width; x += 64) {
        Planes px = Split<N>(p + N * x);
        const __m512i r = px.R, g = px.G, b = px.B;
        const __m512i hi = _mm512_max_epu8(_mm512_max_epu8(r, g), b);
        const __m512i lo = _mm512_min_epu8(_mm512_min_epu8(r, g), b);
        const __m512i mid =
            _mm512_max_epu8(_mm512_min_epu8(r, g), _mm512_min_epu8(_mm512_max_epu8(r, g), b));
        const __m512i d = _mm512_sub_epi8(hi, lo);
        const __mmask64 redMax = _mm512_cmpeq_epi8_mask(hi, r);
        const __mmask64 greenMax = _mm512_cmpeq_epi8_mask(hi, g) & ~redMax;
        const __mmask64 blueMax = ~(redMax | greenMax);
        // Rising: red max with g ≥ b (sector 0), green with b ≥ r (2), blue with r ≥ g (4);
        // falling ones lie a sector below (5, 1, 3) and are measured from their far end.
        const __mmask64 rising = (redMax & _mm512_cmpge_epu8_mask(g, b)) |
                                 (greenMax & _mm512_cmpge_epu8_mask(b, r)) |
                                 (blueMax & _mm512_cmpge_epu8_mask(r, g));
        __m512i s = _mm512_mask_mov_epi8(_mm512_set1_epi8(4), greenMax, _mm512_set1_epi8(2));
        s = _mm512_mask_mov_epi8(s, redMax, _mm512_setzero_si512());
        s = _mm512_mask_add_epi8(s, ~rising, s, _mm512_set1_epi8(5));
        const __m512i m =
            _mm512_mask_blend_epi8(rising, _mm512_sub_epi8(hi, mid), _mm512_sub_epi8(mid, lo));
        const __m512i gap = _mm512_sub_epi8(d, m);  // d − m: what is left of the sector
        const __mmask64 carry = _mm512_cmpge_epu8_mask(m, _mm512_sub_epi8(d, LookUp(floorOf, d)));
        const __m512i q = LookUp(upOf, d), qd = LookUp(downOf, d);
        const __m512i up = _mm512_add_epi8(
            lo, _mm512_mask_blend_epi8(carry, _mm512_add_epi8(m, q), _mm512_sub_epi8(q, gap)));
        const __m512i down = _mm512_sub_epi8(
            hi, _mm512_mask_blend_epi8(carry, _mm512_add_epi8(m, qd), _mm512_sub_epi8(qd, gap)));
        s = _mm512_add_epi8(s, sectors);
        s = _mm512_mask_add_epi8(s, carry, s, _mm512_set1_epi8(1));
        s = _mm512_min_epu8(s, _mm512_sub_epi8(s, six));  // at most 15: twice takes out 6s
        s = _mm512_min_epu8(s, _mm512_sub_epi8(s, six));
        const __mmask64 s0 = SectorIs(s, 0), s1 = SectorIs(s, 1), s2 = SectorIs(s, 2),
                        s3 = SectorIs(s, 3), s4 = SectorIs(s, 4), s5 = SectorIs(s, 5);
        px.R = _mm512_mask_blend_epi8(s0 | s5, lo, hi);
        px.R = _mm512_mask_blend_epi8(s1, px.R, down);
        px.R = _mm512_mask_blend_epi8(s4, px.R, up);
        px.G = _mm512_mask_blend_epi8(s1 | s2, lo, hi);
        px.G = _mm512_mask_blend_epi8(s0, px.G, up);
        px.G = _mm512_mask_blend_epi8(s3, px.G, down);
        px.B = _mm512_mask_blend_epi8(s3 | s4, lo, hi);
        px.B = _mm512_mask_blend_epi8(s2, px.B, up);
        px.B = _mm512_mask_blend_epi8(s5, px.B, down);
        Join<N>(px, p + N * x);
    }
    return x;
}
#endif

void TurnHue(uint8_t* p, int width, int channels, const HueTurn& turn) {
    int done = 0;
#if defined(__x86_64__)
    if (UseVbmi())
        done = channels == 3 ? TurnHueVbmi<3>(p, width, turn) : TurnHueVbmi<4>(p, width, turn);
#endif
    TurnHuePortable(p + channels * done, width - done, channels, turn.Turn);
}

}  // namespace

}  // namespace kivo::effects

int L_ChangeBitmapHue(BitmapHandle* h, int change) {
    using namespace kivo::effects;
    if (int status = CheckBitmap(h); status != SUCCESS) return status;
    if (int status = CheckArgs(ChangeHueParams, {change}); status != SUCCESS) return status;
    const int turn = ((change % 3600) + 3600) % 3600;
    if (turn == 0) return SUCCESS;
    const HueTurn hueTurn(turn);
    return ApplyColourRows(h, [&hueTurn](uint8_t* p, int width, int channels) {
        TurnHue(p, width, channels, hueTurn);
    });
}

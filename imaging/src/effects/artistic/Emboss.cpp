#include <algorithm>
#include <vector>

#include "core/ParallelRows.h"
#include "effects/EffectSupport.h"
#include "kivo/imaging/Artistic.h"

namespace kivo::effects {

constexpr EffectParam EmbossParams[] = {{"direction", 0, 7, 1}, {"depth", 0, 1000, 500}};
extern const EffectInfo EmbossEffect = {
    "Emboss", "artistic", EmbossParams,
    [](BitmapHandle* h, const std::vector<int>& a) { return L_EmbossBitmap(h, a[0], a[1]); }};

namespace {

// One output row: 128 + (lit − shadow) · depth / 1000 (truncated towards zero, clamped), the
// lit and shadow sides each the sum of three luma rows already shifted to their neighbours, so
// the loop only reads straight along rows and vectorises. The division is by a constant on an
// unsigned magnitude.
template <int N>
inline void EmbossRowOf(const uint8_t* __restrict l0, const uint8_t* __restrict l1,
                        const uint8_t* __restrict l2, const uint8_t* __restrict s0,
                        const uint8_t* __restrict s1, const uint8_t* __restrict s2,
                        const uint8_t* __restrict alpha, uint8_t* __restrict d, int width,
                        unsigned depth) {
    for (int x = 0; x < width; ++x) {
        const int diff = int(l0[x]) + l1[x] + l2[x] - s0[x] - s1[x] - s2[x];
        const unsigned q = (unsigned(diff < 0 ? -diff : diff) * depth) / 1000u;
        const int v = 128 + (diff < 0 ? -int(q) : int(q));
        const uint8_t c = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
        d[N * x] = d[N * x + 1] = d[N * x + 2] = c;
        if constexpr (N == 4) d[N * x + 3] = alpha[N * x + 3];
    }
}

__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void EmbossRow(
    const uint8_t* const* lit, const uint8_t* const* shadow, const uint8_t* alpha, uint8_t* d,
    int width, int channels, unsigned depth) {
    if (channels == 3)
        EmbossRowOf<3>(lit[0], lit[1], lit[2], shadow[0], shadow[1], shadow[2], alpha, d, width,
                       depth);
    else
        EmbossRowOf<4>(lit[0], lit[1], lit[2], shadow[0], shadow[1], shadow[2], alpha, d, width,
                       depth);
}

}  // namespace

}  // namespace kivo::effects

int L_EmbossBitmap(BitmapHandle* h, int direction, int depth) {
    using namespace kivo::effects;
    if (int status = CheckBitmap(h); status != SUCCESS) return status;
    if (int status = CheckArgs(EmbossParams, {direction, depth}); status != SUCCESS) return status;
    // The eight compass steps, clockwise from north (y grows downwards).
    static constexpr int Dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int Dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    // The lit side is the step towards the light and its two neighbouring steps; the shadow side
    // the opposite three.
    int ox[3], oy[3];
    for (int k = 0; k < 3; ++k) {
        const int dir = (direction + 7 + k) % 8;
        ox[k] = Dx[dir];
        oy[k] = Dy[dir];
    }
    return RunFilter(h, [&](const BitmapHandle& src, BitmapHandle& dst) {
        const int n = Channels(src), w = src.Width, ht = src.Height;
        // The luma, each row with one repeated pixel on either side, so neighbours across the
        // left and right edges need no test; rows beyond the top and bottom repeat the edge row.
        const size_t stride = size_t(w) + 2;
        std::vector<uint8_t> luma(stride * size_t(ht));
        kivo::ParallelRows(ht, [&](int first, int end) {
            for (int y = first; y < end; ++y) {
                uint8_t* l = luma.data() + size_t(y) * stride;
                LumaRow(src.Row(y), l + 1, w, n);
                l[0] = l[1];
                l[w + 1] = l[w];
            }
        });
        auto at = [&](int y, int dx) {
            return luma.data() + size_t(std::clamp(y, 0, ht - 1)) * stride + size_t(1 + dx);
        };
        kivo::Progress progress(ht);
        return ForRows(ht, progress, 0, [&](int first, int end) {
            for (int y = first; y < end; ++y) {
                const uint8_t* lit[3];
                const uint8_t* shadow[3];
                for (int k = 0; k < 3; ++k) {
                    lit[k] = at(y + oy[k], ox[k]);
                    shadow[k] = at(y - oy[k], -ox[k]);
                }
                EmbossRow(lit, shadow, src.Row(y), dst.Row(y), w, n, unsigned(depth));
            }
        });
    });
}

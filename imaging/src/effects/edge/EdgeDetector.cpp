#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/EffectSupport.h"
#include "effects/edge/EdgeRowAvx2.h"
#include "kivo/imaging/Edge.h"

namespace kivo::effects {

constexpr EffectParam EdgeDetectorParams[] = {
    {"threshold", 0, 255, 30}, {"filter", EDG_SOBEL_VERT, EDG_PREWITT_ALL, EDG_SOBEL_ALL}};
extern const EffectInfo EdgeDetectorEffect = {
    "EdgeDetector", "edge", EdgeDetectorParams,
    [](BitmapHandle* h, const std::vector<int>& a) { return L_EdgeDetectorBitmap(h, a[0], a[1]); }};

namespace {

// The rounded magnitude with the threshold applied, by squared magnitude: anything from
// 255.5² up rounds to 256 or more, which clamps to 255 and passes every threshold.
constexpr int Top = 65281;  // 255.5² = 65280.25

struct Strengths {
    EdgeKernel Kernel;
    std::vector<uint8_t> ByTable;

    explicit Strengths(const EdgeKernel& k) : Kernel(k), ByTable(Top) {
        for (int v = 0; v < Top; ++v) {
            const int m = int(std::lround(std::sqrt(double(v))));
            ByTable[size_t(v)] = m < k.Threshold ? 0 : ClampByte(m);
        }
    }

    // Byte j of the middle row against bytes jl and jr (the same channel of the neighbouring
    // pixels, or of the pixel itself at the picture's edge) in the three rows.
    uint8_t At(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int jl, int j,
               int jr) const {
        const int c = Kernel.Centre;
        const int gx = (up[jr] + c * mid[jr] + down[jr]) - (up[jl] + c * mid[jl] + down[jl]);
        const int gy = (down[jl] + c * down[j] + down[jr]) - (up[jl] + c * up[j] + up[jr]);
        const int sx = Kernel.Across ? gx : 0, sy = Kernel.Down ? gy : 0;
        const int v = sx * sx + sy * sy;
        return v >= Top ? 255 : ByTable[size_t(v)];
    }
};

}  // namespace
}  // namespace kivo::effects

int L_EdgeDetectorBitmap(BitmapHandle* h, int threshold, int filter) {
    using namespace kivo::effects;
    if (int status = CheckBitmap(h); status != SUCCESS) return status;
    if (int status = CheckArgs(EdgeDetectorParams, {threshold, filter}); status != SUCCESS)
        return status;
    const int family = filter >> 8, which = filter & 0xFF;
    if (family < 1 || family > 2 || which < 1 || which > 3) return ERROR_INV_PARAMETER;
    // Sobel weighs the middle row (or column) of the 3 × 3 window twice, Prewitt once.
    const Strengths strengths(
        EdgeKernel{family == 1 ? 2 : 1, (which & 1) != 0, (which & 2) != 0, threshold});
    const bool avx2 = UseAvx2();
    return RunFilter(h, [&](const BitmapHandle& src, BitmapHandle& dst) {
        const int n = Channels(src), w = src.Width, ht = src.Height;
        kivo::Progress progress(ht);
        return ForRows(ht, progress, 0, [&](int first, int end) {
            for (int y = first; y < end; ++y) {
                const uint8_t* up = src.Row(std::max(0, y - 1));
                const uint8_t* mid = src.Row(y);
                const uint8_t* down = src.Row(std::min(ht - 1, y + 1));
                uint8_t* d = dst.Row(y);
                // The first and last pixels repeat themselves as their missing neighbour; the
                // bytes between have both neighbours, `n` bytes away in the same channel.
                for (int x : {0, w - 1}) {
                    const int l = std::max(0, x - 1) * n, c = x * n, r = std::min(w - 1, x + 1) * n;
                    for (int i = 0; i < 3; ++i)
                        d[c + i] = strengths.At(up, mid, down, l + i, c + i, r + i);
                }
                const int to = std::max(n, (w - 1) * n);
                int j = n;
                if (avx2) j = EdgeRowAvx2(up, mid, down, d, j, to, n, strengths.Kernel);
                for (; j < to; ++j) d[j] = strengths.At(up, mid, down, j - n, j, j + n);
                if (n == 4)
                    for (int x = 0; x < w; ++x) d[4 * x + 3] = mid[4 * x + 3];
            }
        });
    });
}

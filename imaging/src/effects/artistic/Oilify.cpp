#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "effects/EffectSupport.h"
#include "kivo/imaging/Artistic.h"

namespace kivo::effects {

constexpr EffectParam OilifyParams[] = {{"size", 1, 32, 6}};
extern const EffectInfo OilifyEffect = {
    "Oilify", "artistic", OilifyParams,
    [](BitmapHandle* h, const std::vector<int>& a) { return L_OilifyBitmap(h, a[0]); }};

namespace {

constexpr int Levels = 32, LevelBits = 5;

// Brightness histograms of single columns, each over the 2r + 1 rows around the current row:
// per column and level a pixel count and the colour sums of those pixels (at most 33 pixels of
// 255, so 16 bits hold them). Moving down a row changes each column by one pixel out and one
// in; the window of a pixel is the 2r + 1 columns around it, so its counts slide along the row
// by one column in and one out, and only the sums of the winning level are added up across the
// window. The columns cover a strip of the picture [First, First + Width), narrow enough that
// its histograms stay in the core's cache.
struct ColumnHistograms {
    int First, Width;
    std::vector<std::array<uint16_t, Levels>> Count;  // count << LevelBits, see WindowKeys
    std::vector<std::array<std::array<uint16_t, 4>, Levels>> Sum;  // B, G, R, unused

    ColumnHistograms(int first, int width)
        : First(first), Width(width), Count(size_t(width)), Sum(size_t(width)) {}

    // Adds (sign 1) or removes (sign −1) the strip's part of one row of pixels.
    void Change(const uint8_t* row, const uint8_t* levels, int n, int sign) {
        for (int c = 0; c < Width; ++c) {
            const size_t l = levels[First + c];
            const uint8_t* p = row + size_t(First + c) * size_t(n);
            Count[size_t(c)][l] = uint16_t(Count[size_t(c)][l] + sign * (1 << LevelBits));
            std::array<uint16_t, 4>& sum = Sum[size_t(c)][l];
            for (int i = 0; i < 3; ++i) sum[size_t(i)] = uint16_t(sum[size_t(i)] + sign * p[i]);
        }
    }
};

// The window's counts kept as one sortable key per level: (2047 − count) above the level's
// number, so the smallest key is the lowest level with the highest count (at most 33² = 1089
// pixels, 11 bits, beside 5 bits of level). Finding the painted level is then one minimum.
using WindowKeys = std::array<uint16_t, Levels>;

inline WindowKeys EmptyWindow() {
    WindowKeys keys;
    for (int l = 0; l < Levels; ++l) keys[size_t(l)] = uint16_t((2047 << LevelBits) | l);
    return keys;
}

inline int Busiest(const WindowKeys& keys, uint32_t* count) {
    uint16_t least = 0xFFFF;
    for (int l = 0; l < Levels; ++l) least = std::min(least, keys[size_t(l)]);
    *count = 2047u - (least >> LevelBits);
    return least & (Levels - 1);
}

// Column `in` enters the window, column `out` leaves it (both as shifted counts).
inline void Slide(WindowKeys& keys, const std::array<uint16_t, Levels>& in,
                  const std::array<uint16_t, Levels>& out) {
    for (int l = 0; l < Levels; ++l)
        keys[size_t(l)] = uint16_t(keys[size_t(l)] - in[size_t(l)] + out[size_t(l)]);
}

// New pixels [x0, x1) of one row from the column histograms of its window rows (columns beyond
// the picture repeat its edge columns). Cloned for AVX2 as a whole, so the level scans and count
// slides inline as vector code.
__attribute__((target_clones("avx2", "default"))) void OilRow(const ColumnHistograms& columns,
                                                              const uint8_t* s, uint8_t* d, int x0,
                                                              int x1, int w, int n, int r,
                                                              const uint64_t* reciprocal) {
    auto column = [&](int x) { return size_t(std::clamp(x, 0, w - 1) - columns.First); };
    WindowKeys window = EmptyWindow();
    const std::array<uint16_t, Levels> none{};
    for (int dx = -r; dx <= r; ++dx) Slide(window, columns.Count[column(x0 + dx)], none);
    for (int x = x0; x < x1; ++x) {
        uint32_t count = 0;
        const int best = Busiest(window, &count);
        // The fourth lane is always 0; summing it lets the four be added as one vector.
        uint32_t sum[4] = {0, 0, 0, 0};
        for (int dx = -r; dx <= r; ++dx) {
            const std::array<uint16_t, 4>& part = columns.Sum[column(x + dx)][size_t(best)];
            for (int i = 0; i < 4; ++i) sum[i] += part[size_t(i)];
        }
        for (int i = 0; i < 3; ++i)
            d[x * n + i] = uint8_t(((sum[i] + count / 2) * reciprocal[count]) >> 32);
        if (n == 4) d[x * n + 3] = s[x * n + 3];
        Slide(window, columns.Count[column(x + r + 1)], columns.Count[column(x - r)]);
    }
}

}  // namespace

}  // namespace kivo::effects

int L_OilifyBitmap(BitmapHandle* h, int size) {
    using namespace kivo::effects;
    if (int status = CheckBitmap(h); status != SUCCESS) return status;
    if (int status = CheckArgs(OilifyParams, {size}); status != SUCCESS) return status;
    const int r = size / 2;
    return RunFilter(h, [r](const BitmapHandle& src, BitmapHandle& dst) {
        const int n = Channels(src), w = src.Width, ht = src.Height;
        // The brightness level of every pixel, computed once instead of once per window.
        std::vector<uint8_t> level(size_t(w) * size_t(ht));
        kivo::Progress progress(int64_t(ht) * 2);
        int status = ForRows(ht, progress, 0, [&](int first, int end) {
            for (int y = first; y < end; ++y) {
                uint8_t* l = &level[size_t(y) * w];
                LumaRow(src.Row(y), l, w, n);
                for (int x = 0; x < w; ++x) l[x] = uint8_t(l[x] * Levels / 256);
            }
        });
        if (status != SUCCESS) return status;
        // (sum + count / 2) / count as a multiplication: sums stay below 2^19 and counts below
        // 2^11, so the reciprocal rounded up to 32 fractional bits gives the exact quotient.
        const int most = (2 * r + 1) * (2 * r + 1);
        std::vector<uint64_t> reciprocal(size_t(most) + 1);
        for (int c = 1; c <= most; ++c)
            reciprocal[size_t(c)] = ((uint64_t(1) << 32) + uint64_t(c) - 1) / uint64_t(c);
        auto rowAt = [&](int y) { return src.Row(std::clamp(y, 0, ht - 1)); };
        auto levelsAt = [&](int y) { return &level[size_t(std::clamp(y, 0, ht - 1)) * w]; };
        return ForRows(ht, progress, ht, [&](int first, int end) {
            constexpr int Strip = 256;
            for (int x0 = 0; x0 < w; x0 += Strip) {
                const int x1 = std::min(w, x0 + Strip);
                // The window of the strip's pixels, and the column the last slide brings in.
                const int c0 = std::max(0, x0 - r), c1 = std::min(w, x1 + r + 1);
                ColumnHistograms columns(c0, c1 - c0);
                for (int dy = -r; dy <= r; ++dy)
                    columns.Change(rowAt(first + dy), levelsAt(first + dy), n, 1);
                for (int y = first; y < end; ++y) {
                    if (y > first) {
                        columns.Change(rowAt(y - r - 1), levelsAt(y - r - 1), n, -1);
                        columns.Change(rowAt(y + r), levelsAt(y + r), n, 1);
                    }
                    OilRow(columns, src.Row(y), dst.Row(y), x0, x1, w, n, r, reciprocal.data());
                }
            }
        });
    });
}

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/ParallelRows.h"
#include "effects/EffectSupport.h"
#include "kivo/imaging/Geometry.h"

namespace kivo::effects {

extern const EffectInfo FlipEffect = {
    "Flip", "geometry", {}, [](BitmapHandle* h, const std::vector<int>&) {
        return L_FlipBitmap(h);
    }};

}  // namespace kivo::effects

int L_FlipBitmap(BitmapHandle* h) {
    using namespace kivo::effects;
    if (int status = CheckBitmap(h); status != SUCCESS) return status;
    // In the picture's own rows: row y and row h-1-y trade places through a small buffer, so
    // no second picture is allocated.
    return Guard([&]() -> int {
        const size_t bytes = size_t(h->BytesPerLine);
        kivo::ParallelRows(h->Height / 2, [&](int first, int end) {
            uint8_t chunk[4096];
            for (int y = first; y < end; ++y) {
                uint8_t* top = h->Row(y);
                uint8_t* bottom = h->Row(h->Height - 1 - y);
                for (size_t at = 0; at < bytes; at += sizeof chunk) {
                    const size_t n = std::min(sizeof chunk, bytes - at);
                    std::memcpy(chunk, top + at, n);
                    std::memcpy(top + at, bottom + at, n);
                    std::memcpy(bottom + at, chunk, n);
                }
            }
        });
        ClearPadding(*h);
        h->Region.reset();  // a selection does not follow the pixels
        return SUCCESS;
    });
}

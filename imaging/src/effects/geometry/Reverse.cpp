#include "core/ParallelRows.h"
#include "effects/EffectSupport.h"
#include "effects/geometry/MirrorRows.h"
#include "kivo/imaging/Geometry.h"

namespace kivo::effects {

extern const EffectInfo ReverseEffect = {
    "Reverse", "geometry", {}, [](BitmapHandle* h, const std::vector<int>&) {
        return L_ReverseBitmap(h);
    }};

}  // namespace kivo::effects

int L_ReverseBitmap(BitmapHandle* h) {
    using namespace kivo::effects;
    if (int status = CheckBitmap(h); status != SUCCESS) return status;
    // Each row mirrored onto itself: no second picture is allocated.
    return Guard([&]() -> int {
        kivo::ParallelRows(h->Height, [&](int first, int end) {
            for (int y = first; y < end; ++y)
                SwapRowsMirrored(h->Row(y), h->Row(y), h->Width, h->BitsPerPixel);
        });
        ClearPadding(*h);
        h->Region.reset();  // a selection does not follow the pixels
        return SUCCESS;
    });
}

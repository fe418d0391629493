/*
 * Turns a bitmap gray using a luma of its blue, green and red bytes. With a region set, each
 * pixel's three colour bytes are overwritten with that luma where they lie. Otherwise a new 8-bit
 * bitmap with a 256-step gray palette is filled row by row, takes the view perspective and
 * metadata, and replaces *h.
 */
#include "core/PixelRows.h"
#include "effects/EffectSupport.h"
#include "kivo/imaging/Colour.h"

namespace kivo::effects {

// Minimum, maximum and default are all 8, so 8 is the only depth accepted.
constexpr EffectParam GrayScaleParams[] = {{"bitsPerPixel", 8, 8, 8}};
extern const EffectInfo GrayScaleEffect = {
    "GrayScale", "colour", GrayScaleParams,
    [](BitmapHandle* h, const std::vector<int>& a) { return L_GrayScaleBitmap(h, a[0]); }};

}  // namespace kivo::effects

int L_GrayScaleBitmap(BitmapHandle* h, int bitsPerPixel) {
    using namespace kivo::effects;
    if (int status = CheckBitmap(h); status != SUCCESS) return status;
    if (int status = CheckArgs(GrayScaleParams, {bitsPerPixel}); status != SUCCESS) return status;
    if (h->Region) {
        return ApplyColourFn(
            h, [](uint8_t& b, uint8_t& g, uint8_t& r) { b = g = r = uint8_t(Luma(b, g, r)); });
    }
    return Guard([&]() -> int {
        // The result is built aside and moved in only at the end, so any early return leaves *h as
        // it was.
        BitmapHandle out;
        int status = out.Allocate(h->Width, h->Height, 8);
        if (status != SUCCESS) return status;
        out.Palette.resize(256);
        // Entry i is gray i, so each output byte shows its own luma.
        for (int i = 0; i < 256; ++i)
            out.Palette[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
        const std::array<RgbQuad, 256> palette = kivo::PaddedPalette(h->Palette);
        kivo::Progress progress(h->Height);
        status = ForRows(h->Height, progress, 0, [&](int first, int end) {
            std::vector<uint8_t> bgr(size_t(h->Width) * 3);
            for (int y = first; y < end; ++y) {
                // 24 and 32 bits are read where they are; other depths are expanded first.
                const int n = h->BitsPerPixel >= 24 ? h->BitsPerPixel / 8 : 3;
                const uint8_t* s = h->Row(y);
                // For depths under 24 bits, rows go through the scratch buffer as 3-byte BGR
                // before LumaRow reads them.
                if (n == 3 && h->BitsPerPixel != 24) {
                    kivo::ExpandRow<3>(s, h->BitsPerPixel, h->Width, palette, bgr.data());
                    s = bgr.data();
                }
                uint8_t* d = out.Row(y);
                LumaRow(s, d, h->Width, n);
            }
        });
        if (status != SUCCESS) return status;
        ClearPadding(out);
        out.ViewPerspective = h->ViewPerspective;
        out.Metadata = h->Metadata;
        *h = std::move(out);
        return SUCCESS;
    });
}

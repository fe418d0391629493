/*
 * Sizes a watermark from the picture's shorter side, resamples it with its alpha kept, and blends
 * it over the picture through that alpha. BlendWatermark runs ScaleWatermark, which takes its size
 * from WatermarkSize, and then BlendAccessory. BlendAccessory copies out only the picture
 * rectangle the mark covers, blends into that copy and writes it back with PastePatch. Only that
 * rectangle is read or written, so the cost follows the mark's size, not the picture's.
 */
#include "Watermark.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "AlphaBorder.h"
#include "kivo/imaging/Combine.h"
#include "kivo/imaging/Geometry.h"

void WatermarkSize(int pictureWidth, int pictureHeight, int markWidth, int markHeight,
                   int sizePercent, int* width, int* height) {
    // A sizePercent of 5 is treated as 10, and 150 as 100.
    const int percent = std::clamp(sizePercent, WatermarkSizeMinimum, WatermarkSizeMaximum);
    // Example: a 6000 × 4000 picture at 25 % gives 1000 for the mark's longer side; a 400 × 200
    // mark then gets scale 2.5 and becomes 1000 × 500. The 1 in the max keeps a zero-sized mark
    // from dividing by zero.
    const double longer = std::min(pictureWidth, pictureHeight) * percent / 100.0;
    const double scale = longer / std::max({markWidth, markHeight, 1});
    *width = std::max(1, int(std::lround(markWidth * scale)));
    *height = std::max(1, int(std::lround(markHeight * scale)));
}

int ScaleWatermark(const BitmapHandle& watermark, int pictureWidth, int pictureHeight,
                   int sizePercent, BitmapHandle* scaled) {
    if (!scaled || !watermark.Allocated()) return ERROR_NO_BITMAP;
    int w = 0, h = 0;
    WatermarkSize(pictureWidth, pictureHeight, watermark.Width, watermark.Height, sizePercent, &w, &h);
    // The copy is made first so that, when no resize is needed, it is returned unchanged.
    BitmapHandle out(watermark);
    if (w == watermark.Width && h == watermark.Height) {
        *scaled = std::move(out);
        return SUCCESS;
    }
    // Weighed by alpha: a clear pixel's colour (often black) would otherwise bleed into the soft
    // rim as a dark halo.
    if (int status = ResizeKeepingAlpha(&out, w, h, SIZE_BICUBIC); status != SUCCESS) return status;
    *scaled = std::move(out);
    return SUCCESS;
}

void BlendAccessory(BitmapHandle& picture, const BitmapHandle& accessory, int left, int top) {
    if (!picture.Allocated() || !accessory.Allocated()) return;
    BitmapHandle alpha;
    // If the alpha cannot be fetched, the picture is left untouched.
    if (L_GetBitmapAlpha(&accessory, &alpha) != SUCCESS) return;
    // The blend is per pixel: the covered part alone, blended and written back, is the same as
    // the whole picture blended, without a pass over all of it.
    const int l = std::max(0, left), t = std::max(0, top);
    // The sum is done in 64 bits so that a left near the int limit cannot overflow before
    // clipping.
    const int r = int(std::min<int64_t>(picture.Width, int64_t(left) + accessory.Width));
    const int b = int(std::min<int64_t>(picture.Height, int64_t(top) + accessory.Height));
    // If the mark lies wholly outside the picture, there is nothing to blend.
    if (l >= r || t >= b) return;
    BitmapHandle patch;
    if (L_CopyBitmapRect(&patch, &picture, l, t, r - l, b - t) != SUCCESS) return;
    // The accessory's position is given relative to the patch. It is zero or negative: for left =
    // −10, l = 0 and the offset is −10, so the blend starts 10 columns into the mark.
    if (L_FeatherAlphaBlendBitmap(&patch, left - l, top - t, accessory.Width, accessory.Height,
                                  &accessory, 0, 0, &alpha) != SUCCESS)
        return;
    PastePatch(picture, patch, l, t);
}

int BlendWatermark(BitmapHandle* picture, const BitmapHandle& watermark, int left, int top,
                   int sizePercent) {
    if (!picture || !picture->Allocated()) return ERROR_NO_BITMAP;
    BitmapHandle scaled;
    if (int status = ScaleWatermark(watermark, picture->Width, picture->Height, sizePercent, &scaled);
        status != SUCCESS)
        return status;
    BlendAccessory(*picture, scaled, left, top);
    return SUCCESS;
}

void PastePatch(BitmapHandle& picture, const BitmapHandle& patch, int left, int top) {
    // Rows are copied as raw bytes, so the patch must have the picture's depth for this pixel size
    // to fit both.
    const size_t pixel = size_t(picture.BitsPerPixel / 8);
    const size_t bytes = size_t(patch.Width) * pixel;
    for (int y = 0; y < patch.Height; ++y)
        std::memcpy(picture.Row(top + y) + size_t(left) * pixel, patch.Row(y), bytes);
}

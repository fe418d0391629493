#pragma once

// Watermarks: a picture with an alpha channel blended over a photo, at a size taken from the
// photo (so a mark looks the same on a web picture and on a 24-megapixel one), by the
// watermark dialog and by kivo-image alike.

#include "kivo/imaging/Bitmap.h"

// The size choice: per cent of the photo's shorter side that the mark's longer side takes.
constexpr int WatermarkSizeMinimum = 10;
constexpr int WatermarkSizeMaximum = 100;
constexpr int WatermarkSizeDefault = 25;

// The size a markWidth × markHeight watermark takes on a pictureWidth × pictureHeight picture:
// its longer side sizePercent (clamped to 10..100) per cent of the picture's shorter side,
// rounded, the other side in proportion; each at least 1.
void WatermarkSize(int pictureWidth, int pictureHeight, int markWidth, int markHeight,
                   int sizePercent, int* width, int* height);

// scaled := watermark at its WatermarkSize on the picture, resampled with the cubic filter (its
// colours weighed by their alpha, so clear pixels do not darken the mark's soft edge); a plain
// copy when that size is the mark's own. A mark below 24 bits comes out at 24 bits.
int ScaleWatermark(const BitmapHandle& watermark, int pictureWidth, int pictureHeight,
                   int sizePercent, BitmapHandle* scaled);

// Blends accessory over picture as it is (no resizing) with its top-left corner at (left, top),
// through its alpha channel (opaque everywhere when it has none); clipped to the picture. Only
// the part it covers is worked, however large the picture.
void BlendAccessory(BitmapHandle& picture, const BitmapHandle& accessory, int left, int top);

// The whole of placing a watermark: ScaleWatermark for picture's size, then BlendAccessory with
// the scaled mark's top-left corner at (left, top).
int BlendWatermark(BitmapHandle* picture, const BitmapHandle& watermark, int left, int top,
                   int sizePercent);

// Writes patch's rows into picture (the same depth) with its top-left pixel at (left, top); the
// patch must lie inside the picture.
void PastePatch(BitmapHandle& picture, const BitmapHandle& patch, int left, int top);

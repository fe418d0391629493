#pragma once

// The editor's own pixel filters and the recipes of its soft-focus, pixel-combination and rain
// dialogs, as plain functions on 24-bit bitmap handles. Nothing here needs a window or Qt: the
// dialogs, the commands, kivo-image and the tests all call the same code.
//
// The one-shot filters take the picture over and return the result (the picture itself,
// unchanged, when it is not a 24-bit bitmap). Callers bring a picture to 24 bits first, as the
// editor's screen bitmaps always are.

#include <cstdint>
#include <string>

#include "kivo/imaging/Bitmap.h"

// The editor's random sequence on a seed the caller owns: seed := seed × 134775813 + 1, and a
// draw in 0 … n − 1 is the upper 32 bits of seed × n. The editor passes its one program-wide seed
// (RandSeed), so the wind filter shares the sequence with the rest of the program; kivo-image
// starts a seed of its own at 0 for each run.
inline int32_t NextRandom(uint32_t& seed, int32_t n) {
    seed = seed * 134775813u + 1u;
    return int32_t((uint64_t(seed) * uint64_t(uint32_t(n))) >> 32);
}

// 0 at or below 0, 255 at or above 255, else the value.
constexpr int ClampChannel(int value) { return value <= 0 ? 0 : value >= 255 ? 255 : value; }

// Grey of a pixel: Round(0.289 red + 0.586 green + 0.114 blue), ties to even, computed exactly
// in thousandths. The weights add up to 0.989, so the grey never exceeds 252.
constexpr int SepiaGrey(int red, int green, int blue) {
    const int sum = 289 * red + 586 * green + 114 * blue;
    const int whole = sum / 1000, rest = sum % 1000;
    return ClampChannel(whole + (rest > 500 || (rest == 500 && (whole & 1))));
}

// Blue = grey − 30, green = grey, red = grey + 30 (each clamped).
BitmapHandle FilterSepia(BitmapHandle picture);
// Blue = 255, green = red = grey.
BitmapHandle FilterBlueTone(BitmapHandle picture);
// Each pixel taken from −1..+2 rows (one draw per row) and −1..+2 columns (one draw per pixel)
// away, mirrored at the top and left edges and limited at the bottom and right ones; the draws
// come from seed in row order.
BitmapHandle FilterWindKakusan(BitmapHandle picture, uint32_t& seed);
// Every fifth pixel of every fifth row painted as a streak three pixels wide running down and to
// the right over the five rows below it; pictures under 6 × 6 come back unchanged.
BitmapHandle FilterWindGizaGizaHart(BitmapHandle picture);

// Lightens the top and left bands and darkens the bottom and right ones, each width + 1 pixels
// wide, by strength (lighten v + (255 − v)·strength div 255, darken v − v·strength div 255), in
// place. Width 0 changes nothing; the corner diagonals are changed twice, in the order of the
// steps (see KivoFilters.cpp). Positions outside the picture are skipped.
void FilterButtonize(BitmapHandle& bitmap, uint8_t width, int strength);

// Draws tile repeatedly onto picture at (c · tileWidth, r · tileHeight) for every r, c whose
// corner lies inside or on the picture's edge, clipped. count is not used. A tile size of 0 (or
// a tile that is not 24 bits) leaves the picture as it is.
void FilterTiles(const BitmapHandle& tile, BitmapHandle& picture, int count, int tileHeight,
                 int tileWidth);

// Both bitmaps at 24 bits per pixel, and b the size of a (b's pixels are then undefined).
void MatchBitmaps(BitmapHandle& a, BitmapHandle& b);

// The tiles command after its question: the picture shrunk to 1/n of its size (bicubic) and
// tiled over itself. False, with nothing changed, when n < 2 or the picture is smaller than n
// pixels along a side (a tile of size 0).
bool MakeTiles(BitmapHandle& picture, int n);

// The comic (bulge) filter. A click at (cx, cy) with the slider at position magnifies the disc of
// squared radius position × 100 × magArea / 100 around it: inside, the pixel at offset d takes the
// source pixel at offset d · |d|² / (position × 100), rounded; outside, its own. Source
// positions beyond the picture (a centre outside it) are limited to the edge.
struct ComicParameters {
    int Position = 500;  // slider 1..2000
    int MagArea = 100;   // the hidden area factor 1..1000
    int CenterX = 0;
    int CenterY = 0;
};
// The centre of a click: the mouse position, or (50, 175) when either coordinate is negative.
void ComicCenter(int mouseX, int mouseY, int* cx, int* cy);
// Columns first .. last − 1 of result recomputed from source (same size, 24 bits).
void ComicColumns(const BitmapHandle& source, BitmapHandle& result, const ComicParameters& p,
                  int first, int last);

// The one-shot filters by the names kivo-image gives them: sepia, bluetone, wind, diagonalwind,
// lineframe (argument: the width, low byte used, strength 150), tiles (argument: the count).
// The picture is brought to 24 bits first. False with a reason for an unknown name or a bad
// argument.
bool ApplyOwnFilter(BitmapHandle& picture, const std::string& name, int argument, bool hasArgument,
                    uint32_t& seed, std::string* reason);

// Soft focus ("뽀샤시"): gamma, then a blurred copy averaged with the darkened picture,
// brightened and contrasted. The preview blurs with a 10-pixel average, the picture itself with
// a Gaussian of radius 100. The preview's gamma is limited to 700.
BitmapHandle SoftFocusPreview(const BitmapHandle& preview, int gamma);
void SoftFocusApply(BitmapHandle& picture, int gamma);

// Pixel combination ("비트맵"): the L_CombineBitmap operation of the six labels by tag 1..6, the
// one each caption names: add, subtract, average, multiply, minimum, maximum; -1 for any other
// tag.
int CombineOperationOfTag(int tag);
// The picture combined with its darkened, averaged copy as second operand (picture op copy), the
// preview on the reduced picture in the same order, so a subtraction previews as it applies.
// Mode 0 (nothing chosen) leaves the picture.
BitmapHandle PixelCombinePreview(const BitmapHandle& source, int mode);
void PixelCombineApply(BitmapHandle& picture, int mode);

// Rain ("비내리는 효과"): white noise motion-blurred by strength pixels at direction hundredths
// of a degree, multiplied with the picture, then brightened.
BitmapHandle RainPreview(const BitmapHandle& source, int strength, int direction);
void RainApply(BitmapHandle& picture, int strength, int direction);

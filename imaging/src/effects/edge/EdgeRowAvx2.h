#pragma once

// The edge detector's inner loop written with AVX2 intrinsics: the same integer gradients as the
// plain loop, the magnitude rounded from a single-precision square root (exact here: a sum of
// two squares below 2^24 is a float exactly, and its root never lies within half a float step of
// a rounding boundary), so the bytes are those of the plain loop's table.

#include <cstdint>

namespace kivo::effects {

struct EdgeKernel {
    int Centre;         // weight of the middle row or column: 2 Sobel, 1 Prewitt
    bool Across, Down;  // which gradients count: change along x, change along y
    int Threshold;      // magnitudes below it give 0
};

// Bytes [from, to) of one row of interleaved channels, each against the bytes `step` before and
// after it in the rows above, at and below; every index read must lie inside the rows. Returns
// the first byte not done (the rest, fewer than 16, is left to the caller).
int EdgeRowAvx2(const uint8_t* up, const uint8_t* mid, const uint8_t* down, uint8_t* out, int from,
                int to, int step, const EdgeKernel& kernel);

}  // namespace kivo::effects

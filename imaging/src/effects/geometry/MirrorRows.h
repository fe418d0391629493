#pragma once

// Mirroring rows in place, shared by the half turn (two rows trade places, each mirrored) and
// the left-right mirror (each row mirrored onto itself).

#include <cstdint>

namespace kivo::effects {

// Rows a and b (distinct) take each other's pixels mirrored; a row given as both is mirrored
// onto itself. Every pixel pair is swapped once, so no row is copied aside. Exact at every
// depth (1 and 4 bits by pixel index); the padding after the pixels is not touched.
void SwapRowsMirrored(uint8_t* a, uint8_t* b, int width, int bpp);

}  // namespace kivo::effects

#pragma once

// The filtered resize (SIZE_RESAMPLE and SIZE_BICUBIC) one new row at a time, for operations that
// consume the resized picture as it is made (a border stretched over a photo and blended into
// it) instead of keeping all of it.

#include <cstdint>
#include <functional>

#include "core/Progress.h"
#include "kivo/imaging/Bitmap.h"

namespace kivo::effects {

// Where new row y is written (width · channels bytes); empty: a buffer of the calling band.
using ResampledRowTarget = std::function<uint8_t*(int y)>;
// Called with each new row once it is complete, on the thread that made it; may be empty.
using ResampledRowDone = std::function<void(int y, uint8_t* row)>;

// Resizes src (24 or 32 bits; 32 keeps alpha as a fourth channel) to width × height by method
// (SIZE_RESAMPLE or SIZE_BICUBIC), new rows in bands on all cores, every row handed to target
// and done exactly once; the bytes are those L_SizeBitmap makes. SUCCESS or ERROR_USER_ABORT
// (progress counts new rows).
int ResampleRows(const BitmapHandle& src, int width, int height, int method, Progress& progress,
                 const ResampledRowTarget& target, const ResampledRowDone& done);

}  // namespace kivo::effects

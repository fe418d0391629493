#pragma once

// The x86 intrinsics, for the hand-written loops that run only where the processor has them.
// GCC 12 warns about the deliberately undefined start values inside the intrinsics themselves
// once they are inlined; the warning is about the header, not about the callers.

#if defined(__x86_64__)
#if defined(__clang__)
#include <immintrin.h>
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif
#endif

// A stand-in for the print plug-in: ExecPrintImage writes what it was given (the picture's
// width, height and depth) to the file named by $KIVO_PRINT_TEST_LOG and answers 7.

#include <cstdio>
#include <cstdlib>

#include "kivo/imaging/Bitmap.h"

extern "C" __attribute__((visibility("default"))) int ExecPrintImage(void* window,
                                                                     BitmapHandle* bitmap) {
    const char* log = std::getenv("KIVO_PRINT_TEST_LOG");
    if (!log || !bitmap) return 0;
    if (std::FILE* f = std::fopen(log, "a")) {
        std::fprintf(f, "%d %d %d %d\n", bitmap->Width, bitmap->Height, bitmap->BitsPerPixel,
                     window != nullptr);
        std::fclose(f);
    }
    return 7;
}

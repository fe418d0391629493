// make-dng: writes a camera RAW file of the photo-like test picture, for bench/compare_raw.
// usage: make-dng OUT.dng WIDTH HEIGHT [ORIENTATION]

#include <cstdio>
#include <cstdlib>

#include "kivo/imaging/Blur.h"
#include "support/DngWrite.h"
#include "support/PhotoFixture.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make-dng OUT.dng WIDTH HEIGHT [ORIENTATION]\n");
        return 2;
    }
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    if (width < 32 || height < 32) {
        std::fprintf(stderr, "make-dng: at least 32 x 32 pixels\n");
        return 2;
    }
    BitmapHandle scene = kivo::test::MakePhotoFixture(width, height);
    L_GaussianFilterBitmap(&scene, 8);  // as through a lens: see DngWrite.h
    kivo::test::DngOptions options;
    if (argc > 4) options.Orientation = std::atoi(argv[4]);
    if (!kivo::test::WriteDng(scene, argv[1], options)) {
        std::fprintf(stderr, "make-dng: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

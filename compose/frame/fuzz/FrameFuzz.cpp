// Feeds arbitrary bytes to the frame reader as a frame file, then composes the frame around a
// small photo and places it, so that every header value reaches the composition; the framed
// photo made in one go must be the same bytes. The frame is also composed with its pieces
// resampled (grown and shrunk), which must fail cleanly or give a picture holding the photo.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "KivoFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool limited = [] {
        // Keep allocations small enough for the fuzzer's memory limit.
        L_SetMaxPixels(uint64_t(1) << 22);
        return true;
    }();
    (void)limited;
    TMemoryFrameStream stream(data, size);
    TKivoFrame frame;
    if (frame.LoadFromStream(stream) != SUCCESS) {
        // A damaged file leaves no frame behind.
        if (frame.Image.IsLoaded() || frame.Image.Mask.Allocated()) std::abort();
        return 0;
    }
    BitmapHandle photo;
    if (L_CreateBitmap(&photo, 1, 37, 23, 24) != SUCCESS) return 0;
    L_FillBitmap(&photo, RGBColor(10, 200, 30));
    BitmapHandle colour, mask;
    if (frame.Compose(photo.Width, photo.Height, &colour, &mask) != SUCCESS) return 0;
    if (!colour.Allocated() || !mask.Allocated()) std::abort();
    PlaceFramePhoto(&colour, &photo, frame.PhotoLeft(), frame.PhotoTop());
    BitmapHandle framed;
    if (ComposeFramedPhoto(frame, photo, &framed) != SUCCESS) std::abort();
    if (framed.Width != colour.Width || framed.Height != colour.Height) std::abort();
    for (int y = 0; y < colour.Height; ++y)
        if (std::memcmp(framed.Row(y), colour.Row(y), size_t(colour.Width) * 3) != 0) std::abort();
    for (const double scale : {1.7, 0.3}) {
        BitmapHandle scaled;
        if (ComposeFramedPhoto(frame, photo, &scaled, scale) == SUCCESS &&
            (!scaled.Allocated() || scaled.BitsPerPixel != 24))
            std::abort();
    }
    return 0;
}

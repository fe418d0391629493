// Feeds arbitrary bytes as the colour profile of a picture: whether it is usable, the picture's
// conversion to sRGB at each depth (the save to a format without profiles), and the transform
// from and to it (the picture's profile, the display's). None may crash, and a conversion
// keeps the picture's geometry.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "kivo/imaging/ColourProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const kivo::IccProfile icc(data, data + size);
    const bool usable = kivo::IsUsableRgbProfile(data, size);
    auto metadata = std::make_shared<BitmapMetadata>();
    metadata->Icc = icc;
    for (int bpp : {8, 16, 24, 32}) {
        BitmapHandle picture;
        if (picture.Allocate(5, 3, bpp) != SUCCESS) std::abort();
        for (size_t i = 0; i < picture.DataSize(); ++i) picture.Data()[i] = uint8_t(i * 37);
        if (bpp == 8) {
            picture.Palette.resize(256);
            for (size_t i = 0; i < 256; ++i)
                picture.Palette[i] = RgbQuad{uint8_t(i), uint8_t(255 - i), uint8_t(i * 3), 0};
        }
        picture.Metadata = metadata;
        BitmapHandle srgb;
        if (kivo::ConvertToSrgb(picture, srgb) != SUCCESS) std::abort();
        if (srgb.Width != 5 || srgb.Height != 3) std::abort();
        if (!usable && (srgb.BitsPerPixel != bpp || srgb.Palette != picture.Palette)) std::abort();
    }
    uint8_t pixels[4 * 7 * 2];
    for (size_t i = 0; i < sizeof pixels; ++i) pixels[i] = uint8_t(i * 11);
    const bool changed = kivo::TransformPixels(&icc, nullptr, pixels, 7, 2, 28,
                                               kivo::ColourLayout::Bgra);
    if (changed && !usable) std::abort();
    (void)kivo::TransformPixels(nullptr, &icc, pixels, 9, 1, 28, kivo::ColourLayout::Bgr);
    return 0;
}

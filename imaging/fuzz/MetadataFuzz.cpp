// Feeds arbitrary bytes to the metadata path of a load: exiv2 reads the EXIF, XMP and ICC blocks
// of the file (JPEG, PNG, TIFF or WebP) and the orientation from them, the picture is turned by
// that orientation, and the blocks are written into a new file of each format that carries
// them, as a save after the load does - then read back from it; and into a BMP file, which
// gets the values in sRGB when the picture has a usable profile.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/Metadata.h"
#include "kivo/imaging/File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int orientation = 0;
    const std::shared_ptr<const BitmapMetadata> metadata =
        kivo::ReadFileMetadata(data, size, &orientation);
    if (orientation < 1 || orientation > 8) std::abort();

    // A small picture with distinct sides, so a turn that loses or swaps them shows.
    BitmapHandle picture;
    if (picture.Allocate(3, 2, 24) != SUCCESS) std::abort();
    for (size_t i = 0; i < picture.DataSize(); ++i) picture.Data()[i] = uint8_t(i * 7);
    if (kivo::TurnUpright(picture, orientation) != SUCCESS) std::abort();
    const bool quarter = orientation >= 5;
    if (picture.Width != (quarter ? 2 : 3) || picture.Height != (quarter ? 3 : 2)) std::abort();
    if (!metadata) return 0;

    picture.Metadata = metadata;
    for (int format : {FILE_JPEG, FILE_PNG, FILE_TIF, FILE_WEBP}) {
        std::vector<uint8_t> file;
        if (L_SaveBitmapMemory(&file, &picture, format, 24) != SUCCESS) std::abort();
        int saved = 0;
        (void)kivo::ReadFileMetadata(file.data(), file.size(), &saved);
        // A saved picture is upright: its orientation tag, if any, says so.
        if (saved != 1) std::abort();
    }
    // Where the profile cannot go the values are converted to sRGB, on a copy.
    const BitmapHandle before = picture;
    std::vector<uint8_t> bmp;
    if (L_SaveBitmapMemory(&bmp, &picture, FILE_BMP, 24) != SUCCESS) std::abort();
    for (size_t i = 0; i < picture.DataSize(); ++i)
        if (picture.Data()[i] != before.Data()[i]) std::abort();
    return 0;
}

/*
 * Blends a border stretched to a picture's size over it, resizes 32-bit pictures with their colour
 * weighted by alpha, and picks the border file for a picture's shape. A portrait version's path
 * puts PortraitMark between the border's stem and extension. IsPortraitBorderVersion strips the
 * mark and checks that the plain border exists. BorderFileFor returns that portrait version only
 * when it exists.
 */
#include "AlphaBorder.h"

#include <algorithm>
#include <filesystem>

#include "kivo/imaging/Combine.h"
#include "kivo/imaging/Geometry.h"

int BlendAlphaBorder(BitmapHandle* picture, const BitmapHandle& border, int sizeFlags) {
    if (!picture || !picture->Allocated() || !border.Allocated()) return ERROR_NO_BITMAP;
    return L_StretchAlphaBlendBitmap(picture, &border, sizeFlags);
}

int ResizeKeepingAlpha(BitmapHandle* picture, int width, int height, int flags) {
    if (!picture || !picture->Allocated()) return ERROR_NO_BITMAP;
    const bool alpha = picture->BitsPerPixel == 32;
    // Weights each colour by its alpha, rounded to the nearest value: colour 200 at alpha 128
    // gives (25600 + 127) / 255 = 100.
    if (alpha)
        for (int y = 0; y < picture->Height; ++y) {
            uint8_t* p = picture->Row(y);
            for (int x = 0; x < picture->Width; ++x, p += 4)
                for (int c = 0; c < 3; ++c) p[c] = uint8_t((p[c] * p[3] + 127) / 255);
        }
    if (int status = L_SizeBitmap(picture, width, height, flags); status != SUCCESS) return status;
    // Divides each colour by alpha again, rounded, so colour 100 at alpha 128 gives (25500 + 64) /
    // 128 = 199. Filtering can leave colour above alpha, hence the cap at 255. Fully clear pixels
    // become black.
    if (alpha)
        for (int y = 0; y < picture->Height; ++y) {
            uint8_t* p = picture->Row(y);
            for (int x = 0; x < picture->Width; ++x, p += 4)
                for (int c = 0; c < 3; ++c)
                    p[c] = p[3] == 0 ? 0 : uint8_t(std::min(255, (p[c] * 255 + p[3] / 2) / p[3]));
        }
    return SUCCESS;
}

namespace {

constexpr const char* PortraitMark = ".portrait";

}  // namespace

std::string PortraitBorderPath(const std::string& borderPath) {
    const std::filesystem::path p(borderPath);
    return (p.parent_path() / (p.stem().string() + PortraitMark + p.extension().string())).string();
}

bool IsPortraitBorderVersion(const std::string& path) {
    const std::filesystem::path p(path);
    const std::string stem = p.stem().string(), mark = PortraitMark;
    // The stem must be longer than the mark, so a file named ".portrait.png" is not taken as a
    // version.
    if (stem.size() <= mark.size() || stem.compare(stem.size() - mark.size(), mark.size(), mark) != 0)
        return false;
    std::error_code error;
    const std::filesystem::path border =
        p.parent_path() / (stem.substr(0, stem.size() - mark.size()) + p.extension().string());
    // With the error_code overload, a missing or unreadable border gives false instead of
    // throwing.
    return std::filesystem::is_regular_file(border, error);
}

std::string BorderFileFor(const std::string& borderPath, int width, int height) {
    // Square and landscape pictures always use the border itself.
    if (height <= width) return borderPath;
    const std::string portrait = PortraitBorderPath(borderPath);
    std::error_code error;
    return std::filesystem::is_regular_file(portrait, error) ? portrait : borderPath;
}

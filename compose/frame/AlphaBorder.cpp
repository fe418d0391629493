#include "AlphaBorder.h"

#include <filesystem>

#include "kivo/imaging/Combine.h"

int BlendAlphaBorder(BitmapHandle* picture, const BitmapHandle& border, int sizeFlags) {
    if (!picture || !picture->Allocated() || !border.Allocated()) return ERROR_NO_BITMAP;
    return L_StretchAlphaBlendBitmap(picture, &border, sizeFlags);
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
    if (stem.size() <= mark.size() || stem.compare(stem.size() - mark.size(), mark.size(), mark) != 0)
        return false;
    std::error_code error;
    const std::filesystem::path border =
        p.parent_path() / (stem.substr(0, stem.size() - mark.size()) + p.extension().string());
    return std::filesystem::is_regular_file(border, error);
}

std::string BorderFileFor(const std::string& borderPath, int width, int height) {
    if (height <= width) return borderPath;
    const std::string portrait = PortraitBorderPath(borderPath);
    std::error_code error;
    return std::filesystem::is_regular_file(portrait, error) ? portrait : borderPath;
}

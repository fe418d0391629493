// A contact sheet of the shipped frames and borders around one photo, to look at: every frame
// is composed and placed as the frame dialog's OK does, every border blended as the border
// dialog's OK does.

#include "Content.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "AlphaBorder.h"
#include "KivoFrame.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/Geometry.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> FilesWithExtension(const fs::path& folder, const std::string& ext) {
    std::vector<fs::path> files;
    if (!fs::exists(folder)) return files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file() && e.path().extension() == ext &&
            e.path().filename().string().rfind("Thumb_", 0) != 0)
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

void Paste(BitmapHandle& sheet, const BitmapHandle& piece, int left, int top) {
    for (int y = 0; y < piece.Height && top + y < sheet.Height; ++y)
        for (int x = 0; x < piece.Width && left + x < sheet.Width; ++x)
            L_PutPixelColor(&sheet, left + x, top + y, L_GetPixelColor(&piece, x, y));
}

}  // namespace

int MakeContactSheet(const std::string& contentFolder, const std::string& photoPath,
                     const std::string& out) {
    BitmapHandle photo;
    int status = L_LoadBitmap(photoPath, &photo, 24);
    if (status != SUCCESS) return status;
    if ((status = L_SizeBitmap(&photo, 320, 240, SIZE_BICUBIC)) != SUCCESS) return status;
    std::vector<BitmapHandle> pieces;
    for (const fs::path& f : FilesWithExtension(fs::path(contentFolder) / "KIVO Frames", ".kfrm")) {
        TKivoFrame frame;
        BitmapHandle framed(photo);
        if (frame.LoadFromFile(f.string()) != SUCCESS || FramePicture(frame, &framed) != SUCCESS)
            return ERROR_FILE_FORMAT;
        pieces.push_back(std::move(framed));
    }
    for (const fs::path& f : FilesWithExtension(fs::path(contentFolder) / "KIVO Borders", ".png")) {
        BitmapHandle border, bordered(photo);
        if (L_LoadBitmap(f.string(), &border) != SUCCESS ||
            BlendAlphaBorder(&bordered, border, SIZE_BICUBIC) != SUCCESS)
            return ERROR_FILE_FORMAT;
        pieces.push_back(std::move(bordered));
    }
    const int columns = 5, cellW = 460, cellH = 420;
    const int rows = int(pieces.size() + columns - 1) / columns;
    BitmapHandle sheet;
    if ((status = L_CreateBitmap(&sheet, 1, columns * cellW, std::max(rows, 1) * cellH, 24)) != SUCCESS)
        return status;
    L_FillBitmap(&sheet, RGBColor(96, 96, 100));
    for (size_t i = 0; i < pieces.size(); ++i) {
        const BitmapHandle& p = pieces[i];
        const int left = int(i % columns) * cellW + (cellW - p.Width) / 2;
        const int top = int(i / columns) * cellH + (cellH - p.Height) / 2;
        Paste(sheet, p, left, top);
    }
    return L_SaveBitmap(out, &sheet, FILE_PNG, 24);
}

// A contact sheet of the shipped frames and borders, to look at: one row each, around the same
// photo at web size (1536 × 1024) and at 24 megapixels (6000 × 4000, the same shape), every
// result reduced to the same cell, so a frame or border that keeps its look at any photo size
// shows the same twice. Frames are composed and placed as the frame dialog's OK does ("사진
// 크기에 맞추기" checked), with a third cell for the frame file's own sizes on the large photo;
// borders are blended as the border dialog's OK does, the third cell a 4000 × 6000 portrait photo.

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
            e.path().filename().string().rfind("Thumb_", 0) != 0 &&
            !IsPortraitBorderVersion(e.path().string()))
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

constexpr int CellW = 440, CellH = 340, Gap = 10;

// picture reduced to fit a cell (aspect kept), as a viewer shows a whole photo.
int Reduce(BitmapHandle* picture) {
    const double k = std::min(double(CellW - 2 * Gap) / picture->Width,
                              double(CellH - 2 * Gap) / picture->Height);
    return L_SizeBitmap(picture, std::max(1, int(picture->Width * k)),
                        std::max(1, int(picture->Height * k)), SIZE_RESAMPLE);
}

void Paste(BitmapHandle& sheet, const BitmapHandle& piece, int left, int top) {
    for (int y = 0; y < piece.Height && top + y < sheet.Height; ++y)
        std::copy_n(piece.Row(y), size_t(std::min(piece.Width, sheet.Width - left)) * 3,
                    sheet.Row(top + y) + size_t(left) * 3);
}

}  // namespace

int MakeContactSheet(const std::string& contentFolder, const std::string& photoPath,
                     const std::string& out) {
    BitmapHandle source;
    int status = L_LoadBitmap(photoPath, &source, 24);
    if (status != SUCCESS) return status;
    auto photoAt = [&](int w, int h, BitmapHandle* photo) {
        *photo = source;
        return L_SizeBitmap(photo, w, h, SIZE_BICUBIC);
    };
    BitmapHandle web, large, portrait;
    if ((status = photoAt(1536, 1024, &web)) != SUCCESS ||
        (status = photoAt(6000, 4000, &large)) != SUCCESS ||
        (status = photoAt(4000, 6000, &portrait)) != SUCCESS)
        return status;

    std::vector<std::vector<BitmapHandle>> rows;
    for (const fs::path& f : FilesWithExtension(fs::path(contentFolder) / "KIVO Frames", ".kfrm")) {
        TKivoFrame frame;
        if (frame.LoadFromFile(f.string()) != SUCCESS) return ERROR_FILE_FORMAT;
        std::vector<BitmapHandle> row;
        for (const auto& [photo, fit] : {std::pair{&web, true}, {&large, true}, {&large, false}}) {
            BitmapHandle framed(*photo);
            if ((status = FramePicture(frame, &framed, fit)) != SUCCESS || (status = Reduce(&framed)) != SUCCESS)
                return status;
            row.push_back(std::move(framed));
        }
        rows.push_back(std::move(row));
    }
    for (const fs::path& f : FilesWithExtension(fs::path(contentFolder) / "KIVO Borders", ".png")) {
        std::vector<BitmapHandle> row;
        for (const BitmapHandle* photo : {&web, &large, &portrait}) {
            BitmapHandle border, bordered(*photo);
            if ((status = L_LoadBitmap(BorderFileFor(f.string(), photo->Width, photo->Height), &border)) != SUCCESS ||
                (status = BlendAlphaBorder(&bordered, border, SIZE_BICUBIC)) != SUCCESS ||
                (status = Reduce(&bordered)) != SUCCESS)
                return status;
            row.push_back(std::move(bordered));
        }
        rows.push_back(std::move(row));
    }
    BitmapHandle sheet;
    if ((status = L_CreateBitmap(&sheet, 1, 3 * CellW, std::max<int>(1, int(rows.size())) * CellH, 24)) != SUCCESS)
        return status;
    L_FillBitmap(&sheet, RGBColor(96, 96, 100));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const BitmapHandle& p = rows[r][c];
            Paste(sheet, p, int(c) * CellW + (CellW - p.Width) / 2, int(r) * CellH + (CellH - p.Height) / 2);
        }
    return L_SaveBitmap(out, &sheet, FILE_PNG, 24);
}

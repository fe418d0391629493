#include "PluginHost.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include <QCoreApplication>

#include "CommandPatterns.h"
#include "FrmMain.h"
#include "PluginLibrary.h"
#include "kivo/imaging/Bitmap.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/Geometry.h"
#include "kivo/platform/Platform.h"
#include "uFunctions.h"

using namespace kivo::platform;

std::string MoreFiltersLibraryName = "KivoMoreFilters.so";

namespace {

void RemoveIfExists(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

void PromoteTo24Bits(BitmapHandle& bitmap) {
    if (bitmap.Allocated() && bitmap.BitsPerPixel < 24)
        L_ColorResBitmap(&bitmap, &bitmap, 24, CRF_BYTEORDERBGR);
}

// Same size and the same pixels, row by row (both 24 bits, top-down).
bool SamePicture(const BitmapHandle& a, const BitmapHandle& b) {
    if (a.Width != b.Width || a.Height != b.Height || a.BitsPerPixel != b.BitsPerPixel)
        return false;
    const size_t row = size_t(a.Width) * size_t(a.BitsPerPixel / 8);
    for (int y = 0; y < a.Height; ++y)
        if (std::memcmp(a.Row(y), b.Row(y), row) != 0) return false;
    return true;
}

}  // namespace

int CallFilterPlugin(void* window, const char* previewPath, const char* imagePath, int number) {
    using ExecFn = int (*)(void*, const char*, const char*, int);
    TPluginLibrary library(MoreFiltersLibraryName);
    auto exec = reinterpret_cast<ExecFn>(library.Symbol("ExecMoreFilterImage"));
    if (!exec) return 0;
    return exec(window, previewPath, imagePath, number);
}

// 1. No picture: a message, nothing else.
// 2. Stale exchange files from an interrupted run are deleted, never read.
// 3. Pictures below 24 bits are promoted in place (not undoable).
// 4-8. The full picture and the preview (fitted into 250 x 200, never enlarged) are written as
//    BMP; a failed save skips to the clean-up.
// 9-11. The plug-in's dialog, then the full picture read back. The plug-in rewrites the file only
//    on OK: a picture that comes back as it went (cancelled, or a missing plug-in) changes
//    nothing, not the undo copy nor Modified; a changed one replaces the picture through the
//    shell's pattern (undo copy, the photo's EXIF, XMP and ICC kept).
// 12. Clean-up, however the steps before ended: preview freed, both files deleted, zoom 100 %.
void RunAdvancedFilter(TMainForm& form, int number) {
    BitmapHandle& work = form.WorkBitmap;
    if (!work.Allocated()) {
        Current().Messages->Show(&form, QCoreApplication::translate("PluginHost", "필터를 적용할 이미지가 존재하지 않습니다."),
                                 MessageCaption, Icon::Information, Buttons::Ok);
        return;
    }
    if (form.Busy()) return;
    TBusyGuard busy(form);
    // However the steps below end: the status bar follows the zoom reset and the new picture.
    TPictureRefresh refresh(form);
    const QString folder = SystemFolderPath();
    const std::string imagePath = (folder + PluginOriginalFileName).toStdString();
    const std::string previewPath = (folder + PluginPreviewFileName).toStdString();
    BitmapHandle preview;
    try {
        // Without the exchange folder the names would be relative to the current folder.
        if (!folder.isEmpty()) {
            RemoveIfExists(imagePath);
            RemoveIfExists(previewPath);
            PromoteTo24Bits(work);
            TRect size{0, 0, work.Width, work.Height};
            FitRect(size, 250, 200);
            L_InitBitmap(&preview);
            L_CopyBitmap(&preview, &work);
            L_SizeBitmap(&preview, RectWidth(size), RectHeight(size), SIZE_NORMAL);
            // The picture comes back as the plug-in leaves it: its values stay the picture's
            // own. The preview is only shown by the plug-in, as other programs show BMP files.
            if (L_SaveBitmap(imagePath, &work, FILE_BMP, 0, 2,
                             SAVE_OWNER_ONLY | SAVE_AS_STORED) == SUCCESS &&
                L_SaveBitmap(previewPath, &preview, FILE_BMP, 0, 2, SAVE_OWNER_ONLY) == SUCCESS) {
                CallFilterPlugin(&form, previewPath.c_str(), imagePath.c_str(), number);
                BitmapHandle result;
                if (L_LoadBitmap(imagePath, &result, 0, 1) == SUCCESS) {
                    PromoteTo24Bits(result);
                    L_ChangeBitmapViewPerspective(&result, &result, 0);
                    L_ChangeBitmapViewPerspective(&work, &work, 0);
                    if (!SamePicture(result, work)) ReplacePicture(form, std::move(result));
                }
            }
        }
    } catch (...) {
    }
    if (preview.Allocated()) L_FreeBitmap(&preview);
    if (!folder.isEmpty()) {
        RemoveIfExists(imagePath);
        RemoveIfExists(previewPath);
    }
    form.ResetZoom();
}

void TBXItemMoreFiltersClick(TMainForm& form, int tag) {
    if (tag >= 111 && tag <= 123) RunAdvancedFilter(form, tag);
}

void btnMoreFilters(TMainForm& form, int tag) {
    if (tag >= 111 && tag <= 123) RunAdvancedFilter(form, tag);
}

void RegisterPluginHostCommands(TMainForm& form) {
    form.RegisterCommand("TBXItemMoreFilters",
                         [&form](int tag) { TBXItemMoreFiltersClick(form, tag); });
    form.RegisterCommand("btnMoreFilters", [&form](int tag) { btnMoreFilters(form, tag); });
}

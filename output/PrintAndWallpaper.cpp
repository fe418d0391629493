/*
 * Sends the working picture to a printer or the desktop background. Printing first tries the
 * plug-in named by PrintLibraryName, loaded fresh for each call; only when it lacks ExecPrintImage
 * does it run PrintDialogRunner and draw with PrintBitmap. The wallpaper commands save the picture
 * as a BMP in the system folder, write the registry values through the platform's Registry, then
 * hand the file to the platform's Wallpaper, whose failure becomes a message for the user.
 */
#include "PrintAndWallpaper.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "FrmMain.h"
#include "PluginLibrary.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/qt/Display.h"
#include "kivo/platform/Platform.h"
#include "uFunctions.h"

using namespace kivo::platform;

// A plain name, resolved by TPluginLibrary; tests reassign it.
std::string PrintLibraryName = "KivoPrint.so";

namespace {

bool RunQtPrintDialog(QWidget* parent, QPrinter& printer) {
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QCoreApplication::translate("PrintAndWallpaper", "인쇄하기"));
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

// A pointer rather than a direct call, so tests can replace the dialog.
bool (*PrintDialogRunner)(QWidget*, QPrinter&) = RunQtPrintDialog;

int CallPrintPlugin(void* window, BitmapHandle* bitmap, bool* found) {
    using ExecFn = int (*)(void*, BitmapHandle*);
    TPluginLibrary library(PrintLibraryName);
    auto exec = reinterpret_cast<ExecFn>(library.Symbol("ExecPrintImage"));
    // Set before the call, so the caller can tell a missing export from an export that returned 0.
    if (found) *found = exec != nullptr;
    if (!exec) return 0;
    return exec(window, bitmap);
}

bool PrintBitmap(QPrinter& printer, const BitmapHandle& bitmap) {
    if (!bitmap.Allocated()) return false;
    const QImage image = L_BitmapImage(&bitmap);
    if (image.isNull()) return false;
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRect page = painter.viewport();
    // Scaled to fit inside the viewport: a 4000 by 3000 image on a 4800 by 6800 page becomes 4800
    // by 3600, offset (6800 - 3600) / 2 = 1600 from the top.
    QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
    const QRect target(page.x() + (page.width() - size.width()) / 2,
                       page.y() + (page.height() - size.height()) / 2, size.width(), size.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    // The result of end(), so a job that fails to finish reports false.
    return painter.end();
}

void actResultFuncPrintExecute(TMainForm& form) {
    if (!form.WorkBitmap.Allocated()) {
        Current().Messages->Show(&form, QCoreApplication::translate("PrintAndWallpaper", "인쇄할 이미지가 존재하지 않습니다."), MessageCaption,
                                 Icon::Information, Buttons::Ok);
        return;
    }
    // Checked after the picture, so an empty editor still gets its message while busy.
    if (form.Busy()) return;
    try {
        bool found = false;
        CallPrintPlugin(reinterpret_cast<void*>(form.winId()), &form.WorkBitmap, &found);
        // found means the plug-in ran, whatever it returned; its result is not used.
        if (found) return;
        // No plug-in: the desktop's own print dialog (CUPS printers, printing to a file).
        QPrinter printer(QPrinter::HighResolution);
        // Names the print job after the open file, or after the program when there is none.
        printer.setDocName(form.StatusFileName.isEmpty() ? "Kivo Image Editor" : form.StatusFileName);
        // A null runner skips printing; PrintBitmap's result is not reported to the user.
        if (PrintDialogRunner && PrintDialogRunner(&form, printer))
            PrintBitmap(printer, form.WorkBitmap);
    } catch (...) {
    }
}

QString WallpaperFilePath() { return SystemFolderPath() + "KivoImageEditor Wallpaper.BMP"; }

namespace {

// Only a missing setter program gets the longer text naming the programs looked for; other
// failures get the generic line.
QString WallpaperFailureText(WallpaperFailure failure) {
    if (failure == WallpaperFailure::NoSetter)
        return QCoreApplication::translate("PrintAndWallpaper", "바탕화면을 바꾸지 못했습니다.\r\n바탕화면을 설정하는 프로그램(gsettings, "
               "xfconf-query, feh)을 찾을 수 없습니다.");
    return QCoreApplication::translate("PrintAndWallpaper", "바탕화면을 바꾸지 못했습니다.");
}

}  // namespace

bool SetDesktopWallpaper(const BitmapHandle& bitmap, int style, QString* failure) {
    Registry& registry = *Current().Registry;
    Wallpaper& desktop = *Current().Wallpaper;
    auto apply = [&](const QString& file) {
        // 999 is this function's own clear code, so the desktop is given style 0 with an empty
        // file.
        if (desktop.Apply(file, style == 999 ? 0 : style)) return true;
        if (failure) *failure = WallpaperFailureText(desktop.LastFailure());
        return false;
    };
    const QString key = "Control Panel/Desktop";
    auto write = [&](const QString& wallpaper, const QString& tile, const QString& styleText) {
        registry.WriteString(HKEY_CURRENT_USER, key, "Wallpaper", wallpaper);
        registry.WriteString(HKEY_CURRENT_USER, key, "TileWallpaper", tile);
        registry.WriteString(HKEY_CURRENT_USER, key, "WallpaperStyle", styleText);
        registry.WriteString(HKEY_CURRENT_USER, key, "WallpaperOriginX", "0");
        registry.WriteString(HKEY_CURRENT_USER, key, "WallpaperOriginY", "0");
    };
    // Clearing needs no picture here and writes empty values; the menu handler still asks for one.
    if (style == 999) {
        write(QString(), "0", "0");
        return apply(QString());
    }
    if (!bitmap.Allocated()) return false;
    const QString file = WallpaperFilePath();
    // An empty system folder is checked first, so the file is never written under a bare name
    // relative to the working folder.
    if (SystemFolderPath().isEmpty() ||
        L_SaveBitmap(QFile::encodeName(file).toStdString(), &bitmap, FILE_BMP, 0, 2) != SUCCESS) {
        if (failure) *failure = QCoreApplication::translate("PrintAndWallpaper", "바탕화면을 바꾸지 못했습니다.\r\n바탕화면 그림을 저장할 수 없습니다.");
        return false;
    }
    // Style 1 writes TileWallpaper "1" and WallpaperStyle "1"; style 2 writes "0" and "2". The
    // values are written before Apply, so they stay even when the desktop refuses.
    write(file, style == 1 ? "1" : "0", QString::number(style));
    return apply(file);
}

void TBXItemSetWallpaperStyleAndDelClick(TMainForm& form, int tag) {
    if (!form.WorkBitmap.Allocated()) return;  // also for "지우기"
    QString failure;
    try {
        // An exception leaves failure empty, which gives the generic text below.
        if (SetDesktopWallpaper(form.WorkBitmap, tag, &failure)) return;
    } catch (...) {
    }
    Current().Messages->Show(&form, failure.isEmpty() ? WallpaperFailureText({}) : failure,
                             MessageCaption, Icon::Warning, Buttons::Ok);
}

void RegisterPrintAndWallpaperCommands(TMainForm& form) {
    form.RegisterCommand("actResultFuncPrint", [&form](int) { actResultFuncPrintExecute(form); });
    // The menu entry's tag is passed through unchanged as the wallpaper style.
    form.RegisterCommand("TBXItemSetWallpaperStyleAndDel",
                         [&form](int tag) { TBXItemSetWallpaperStyleAndDelClick(form, tag); });
}

#pragma once

// Printing and the desktop wallpaper, the two ways out of the editor that need no dialog of
// their own.

#include <string>

#include <QString>

#include "kivo/imaging/Bitmap.h"

class QPrinter;
class QWidget;
class TMainForm;

// The print plug-in's file name, loaded by name (TPluginLibrary: the program's folder, then the
// system's library path, never the current folder). Tests point it at a plug-in of their own or
// at a name that does not exist.
extern std::string PrintLibraryName;

// Loads the plug-in, calls ExecPrintImage(owner window, bitmap) and unloads it. 0 when the
// library or the export is missing; otherwise the export's result. found tells which.
int CallPrintPlugin(void* window, BitmapHandle* bitmap, bool* found = nullptr);

// The desktop's own print dialog, used when there is no plug-in; true when the user chose to
// print. Tests replace it.
extern bool (*PrintDialogRunner)(QWidget* parent, QPrinter& printer);

// Prints the picture on one page, as large as the page's printable area allows without
// distortion, centred. False when there is nothing to print or the printer cannot start.
bool PrintBitmap(QPrinter& printer, const BitmapHandle& bitmap);

// "인쇄하기": the plug-in when it is installed, the desktop's print dialog otherwise.
void actResultFuncPrintExecute(TMainForm& form);

// The wallpaper file: SystemFolderPath() + "KivoImageEditor Wallpaper.BMP".
QString WallpaperFilePath();
// Style 0 centred, 1 tiled, 2 stretched, 999 clear. Writes the picture as a BMP at its own
// depth (not for 999), then the values "Wallpaper", "TileWallpaper", "WallpaperStyle",
// "WallpaperOriginX", "WallpaperOriginY" under HKEY_CURRENT_USER "Control Panel/Desktop", then
// has the desktop apply them. False, with nothing written, when the picture cannot be saved;
// false also when the desktop did not take it. failure, when given, gets the reason for the user.
bool SetDesktopWallpaper(const BitmapHandle& bitmap, int style, QString* failure = nullptr);
// The menu's wallpaper entries; a wallpaper that cannot be set is told in a message.
void TBXItemSetWallpaperStyleAndDelClick(TMainForm& form, int tag);

void RegisterPrintAndWallpaperCommands(TMainForm& form);

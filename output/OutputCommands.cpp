/*
 * Registers the output commands on the main window: the zip and upload dialogs through
 * RegisterDialogCommand, then the hand-off, print and wallpaper commands. Neither dialog pushes an
 * undo step on OK, and the zip dialog does not need a picture.
 */
#include "OutputCommands.h"

#include "CommandPatterns.h"
#include "ExchangePicture.h"
#include "FrmAddToZip.h"
#include "FrmMain.h"
#include "FrmWebTrans.h"
#include "HandOn.h"
#include "PrintAndWallpaper.h"

void RegisterOutputCommands(TMainForm& form) {
    DialogCommandOptions zip;
    zip.RequirePicture = false;
    zip.PushUndoOnOk = false;
    RegisterDialogCommand<TAddToZipForm>(
        form, "actResultFuncAddToZip",
        [](TMainForm& f) { return std::make_unique<TAddToZipForm>(&f); }, nullptr, zip);

    DialogCommandOptions upload;
    upload.EmptyMessage = NoPictureToSendMessage;
    upload.PushUndoOnOk = false;
    RegisterDialogCommand<TWebTransForm>(
        form, "actResultFuncWebTrans",
        [](TMainForm& f) { return std::make_unique<TWebTransForm>(f); }, nullptr, upload);

    RegisterHandOnCommands(form);
    RegisterPrintAndWallpaperCommands(form);
}

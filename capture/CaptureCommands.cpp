/*
 * Binds the capture commands to the main window. The PC camera command runs TPCCamForm through
 * RunDialogCommand, on a fresh source from MakeCameraSource. Its handler moves the dialog's still
 * into the working picture. The OK check returns TakeStill, which the dialog sets only for a
 * non-null grabbed still. Whatever the outcome, the working picture is then raised to 24 bits when
 * shallower and given a fixed view perspective. It becomes the original when none exists, and the
 * views refresh.
 */
#include "CaptureCommands.h"

#include "CaptureScreen.h"
#include "CommandPatterns.h"
#include "FrmMain.h"
#include "FrmPCCam.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/qt/Display.h"

void actHightClassCamExecute(TMainForm& form) {
    DialogCommandOptions options;
    options.RequirePicture = false;
    options.NewPicture = true;  // the still is another photo
    options.CheckOnOk = [](TMainForm&, QDialog& dialog) {
        return static_cast<TPCCamForm&>(dialog).TakeStill;
    };
    RunDialogCommand<TPCCamForm>(
        form, [](TMainForm& f) { return std::make_unique<TPCCamForm>(f, MakeCameraSource()); },
        [](TMainForm& f, TPCCamForm& dialog) {
            BitmapHandle still;
            // A failed conversion returns before anything is freed, so the old working picture
            // stays.
            if (L_ConvertFromDDB(nullptr, &still, dialog.Still) != SUCCESS) return;
            // The old bitmap is released before the new handle is moved into its place.
            if (f.WorkBitmap.Allocated()) L_FreeBitmap(&f.WorkBitmap);
            f.WorkBitmap = std::move(still);
            f.NoticePanel->hide();
        },
        options);
    // Whichever way the dialog closed: a picture of fewer than 24 bits is promoted, rows made
    // top-down, and a first picture also becomes the original.
    try {
        if (form.WorkBitmap.Allocated()) {
            if (form.WorkBitmap.BitsPerPixel < 24)
                L_ColorResBitmap(&form.WorkBitmap, &form.WorkBitmap, 24, CRF_BYTEORDERBGR);
            L_ChangeBitmapViewPerspective(&form.WorkBitmap, &form.WorkBitmap, 0);
            if (!form.OriginalBitmap.Allocated()) L_CopyBitmap(&form.OriginalBitmap, &form.WorkBitmap);
        }
    } catch (...) {
    }
    // Reached after an exception inside the try as well, so the views always redraw.
    form.RefreshStatusBar();
    form.RefreshWorkArea();
}

void RegisterCaptureCommands(TMainForm& form) {
    form.RegisterCommand("TBXItemImgCaptures",
                         [&form](int tag) { TBXItemImgCapturesClick(form, tag); });
    form.RegisterCommand("actHightClassPCCam", [&form](int) { actHightClassCamExecute(form); });
}

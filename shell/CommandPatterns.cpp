/*
 * Runs the two command patterns and the picture replacement declared beside them, leaving the
 * cleanup to scope guards and the order they are destroyed in. In RunPictureCommand the hourglass
 * goes first, then the photo data is put back, then the busy state ends. The refresh is declared
 * outside the try blocks, so it runs last, after every other guard, and sees the final picture
 * even when a step threw.
 */
#include "CommandPatterns.h"

#include <optional>

#include "Hourglass.h"
#include "kivo/platform/Platform.h"

using namespace kivo::platform;

namespace {

// True when no picture is required or one is allocated; otherwise shows emptyMessage through
// CommandText, or nothing when it is empty, and gives false.
bool HavePicture(TMainForm& form, bool required, const QString& emptyMessage) {
    if (!required || form.WorkBitmap.Allocated()) return true;
    if (!emptyMessage.isEmpty())
        Current().Messages->Show(&form, CommandText(emptyMessage), MessageCaption, Icon::Information,
                                 Buttons::Ok);
    return false;
}

}  // namespace

TPictureRefresh::~TPictureRefresh() {
    try {
        Form.RefreshStatusBar();
        Form.RefreshWorkArea();
    } catch (...) {
    }
}

bool RunPictureCommand(TMainForm& form, const std::function<void(BitmapHandle&)>& call,
                       const PictureCommandOptions& options) {
    if (form.Busy()) return false;
    if (!HavePicture(form, true, options.EmptyMessage)) return false;
    // Declared before the try, so every path past the two checks refreshes, including one where
    // PushUndo throws.
    TPictureRefresh refresh(form);
    try {
        TBusyGuard busy(form);
        if (options.PushUndo) form.PushUndo();
        // Taken after PushUndo, so it holds the metadata of the picture as it was before the call.
        TPhotoDataKeeper photoData(form);
        THourglass hourglass;
        try {
            call(form.WorkBitmap);
        } catch (...) {
        }
        hourglass.Restore();
    } catch (...) {
    }
    return true;
}

bool RunDialogCommand(TMainForm& form, const std::function<std::unique_ptr<QDialog>(TMainForm&)>& make,
                      const std::function<void(TMainForm&, QDialog&)>& apply,
                      const DialogCommandOptions& options) {
    if (form.Busy()) return false;
    // With RequirePicture false this check always passes, so make and apply may run with no
    // picture.
    if (!HavePicture(form, options.RequirePicture, options.EmptyMessage)) return false;
    bool accepted = false;
    TPictureRefresh refresh(form);
    try {
        if (options.Before) {
            // Every such step brings a palette or high-colour picture to 24 bits outside the
            // history: the states beside the current one must not lean on its rows meanwhile.
            if (form.WorkBitmap.Allocated() && form.WorkBitmap.BitsPerPixel < 24)
                form.History.Detach(form.Document());
            options.Before(form);
        }
        TProgressSuspension suspended(form);
        std::unique_ptr<QDialog> dialog = make(form);
        // A dialog that could not be made ends the command as not accepted, before it is shown.
        if (!dialog) return false;
        form.CenterOnMainWindow(dialog.get());
        accepted = dialog->exec() == QDialog::Accepted;
        // Returns false although OK was pressed; nothing has been pushed or applied at this point.
        if (accepted && options.CheckOnOk && !options.CheckOnOk(form, *dialog)) return false;
        if (accepted) {
            TBusyGuard busy(form);
            if (options.PushUndoOnOk) form.PushUndo();
            std::optional<TPhotoDataKeeper> photoData;
            // Left empty for a new picture or an empty window, so the apply's result keeps
            // whatever metadata it carries.
            if (!options.NewPicture && form.WorkBitmap.Allocated()) photoData.emplace(form);
            THourglass hourglass;
            if (apply) apply(form, *dialog);
        }
    } catch (...) {
    }
    return accepted;
}

void ReplacePicture(TMainForm& form, BitmapHandle result) {
    // PushUndo comes before the keeper, so the undo copy holds the old picture and its metadata
    // goes onto the result.
    if (!result.Allocated()) return;
    form.PushUndo();
    TPhotoDataKeeper photoData(form);
    form.WorkBitmap = std::move(result);
}

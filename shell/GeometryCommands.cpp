/*
 * Binds the image menu's rotate, flip, resize and shear commands to the main form by name. Each
 * rotate and flip hands a library call to RunPictureCommand through RunGeometryCall, which applies
 * it to the work bitmap that helper passes in. The resize and shear commands open their dialogs
 * through RunDialogCommand, with DialogCommandOptions choosing what that helper checks and
 * records. RegisterGeometryCommands registers each command name with the form.
 */
#include "GeometryCommands.h"

#include <QAction>
#include <QComboBox>
#include <functional>

#include "FrmMain.h"
#include "FrmShear.h"
#include "FrmSizeControl.h"
#include "CommandPatterns.h"
#include "kivo/imaging/Geometry.h"
#include "kivo/platform/Platform.h"

using namespace kivo::platform;

namespace {

constexpr ColorRef Black = RGBColor(0, 0, 0);

// Adapts a call that takes a bitmap pointer to the bitmap reference that RunPictureCommand hands
// its step.
void RunGeometryCall(TMainForm& form, const std::function<void(BitmapHandle*)>& call) {
    RunPictureCommand(form, [&call](BitmapHandle& work) { call(&work); });
}

// The toolbar's own rotate button (TBXItemRotate): the toolbar entry of actImageRotate.
QAction* TBXItemRotate(TMainForm& form) {
    // The first toolbar entry whose command is actImageRotate wins; when the toolbar has none the
    // result is null, and the caller allows for that.
    for (const TMainForm::EntryAction& e : form.EntryActions())
        if (e.Place == "toolbar" && e.Entry->Command == "actImageRotate") return e.Action;
    return nullptr;
}

}  // namespace

void actImageRotateR90Execute(TMainForm& form) {
    // The three rotations differ only in the angle argument: the left turn passes this value with
    // the opposite sign and the half turn twice this value. All of them pass ROTATE_RESIZE and
    // Black.
    RunGeometryCall(form, [](BitmapHandle* w) { L_RotateBitmap(w, 9000, ROTATE_RESIZE, Black); });
}

void actImageRotateL90Execute(TMainForm& form) {
    RunGeometryCall(form, [](BitmapHandle* w) { L_RotateBitmap(w, -9000, ROTATE_RESIZE, Black); });
}

void actImageRotate180Execute(TMainForm& form) {
    RunGeometryCall(form, [](BitmapHandle* w) { L_RotateBitmap(w, 18000, ROTATE_RESIZE, Black); });
}

void actImageRotateExecute(TMainForm& form) {
    // Without a work bitmap this returns at once and the toolbar button is left untouched.
    if (!form.WorkBitmap.Allocated()) return;
    QAction* button = TBXItemRotate(form);
    // The button is disabled only around the rotation; when the toolbar has no such entry, the
    // rotation still runs.
    if (button) button->setEnabled(false);
    RunGeometryCall(form, [](BitmapHandle* w) { L_RotateBitmap(w, 9000, ROTATE_RESIZE, Black); });
    if (button) button->setEnabled(true);
}

void actImageFlipVExecute(TMainForm& form) {
    RunGeometryCall(form, [](BitmapHandle* w) { L_FlipBitmap(w); });
}

void actImageFlipHExecute(TMainForm& form) {
    RunGeometryCall(form, [](BitmapHandle* w) { L_ReverseBitmap(w); });
}

void actImageSizeControlExecute(TMainForm& form) {
    DialogCommandOptions options;
    options.EmptyMessage.clear();
    options.CheckOnOk = [](TMainForm& f, QDialog& d) {
        int width = 0, height = 0;
        QString error;
        // Checks the entries before the dialog is accepted; false shows the reason and keeps the
        // apply step below from running.
        if (static_cast<TSizeCForm&>(d).ReadSize(&width, &height, &error)) return true;
        // The conversion error ends the command before anything changes.
        Current().Messages->Show(&f, error, MessageCaption, Icon::Error, Buttons::Ok);
        return false;
    };
    RunDialogCommand<TSizeCForm>(
        form,
        [](TMainForm& f) {
            return std::make_unique<TSizeCForm>(&f, f.WorkBitmap.Width, f.WorkBitmap.Height);
        },
        [](TMainForm& f, TSizeCForm& d) {
            // The result of ReadSize is not checked again here because CheckOnOk has already
            // refused any input it rejects.
            int width = 0, height = 0;
            QString error;
            d.ReadSize(&width, &height, &error);
            L_SizeBitmap(&f.WorkBitmap, width, height,
                         TSizeCForm::MethodForIndex(d.cbxReSampleFilter->currentIndex()));
            f.ZoomPercent = 100;
        },
        options);
}

void actViewShearImageExecute(TMainForm& form) {
    // This check stands in for RunDialogCommand's own, since RequirePicture is false below; an
    // original bitmap alone is enough to open the dialog.
    if (!form.WorkBitmap.Allocated() && !form.OriginalBitmap.Allocated()) {
        Current().Messages->Show(&form, CommandText(NoPictureMessage), MessageCaption, Icon::Information,
                                 Buttons::Ok);
        return;
    }
    // The dialog applies its shear itself (with its own undo copy) while it is open.
    DialogCommandOptions options;
    options.RequirePicture = false;
    options.PushUndoOnOk = false;
    // There is no apply step, so accepting the dialog adds nothing here beyond what the dialog has
    // done.
    RunDialogCommand<TShearForm>(
        form,
        [](TMainForm& f) {
            auto dialog = std::make_unique<TShearForm>(f);
            // The preview is built from the work bitmap before the dialog is handed back to be
            // shown.
            dialog->MakePreview(f.WorkBitmap);
            return dialog;
        },
        nullptr, options);
}

void RegisterGeometryCommands(TMainForm& form) {
    const std::pair<const char*, void (*)(TMainForm&)> commands[] = {
        {"actImageRotateR90", actImageRotateR90Execute},
        {"actImageRotateL90", actImageRotateL90Execute},
        {"actImageRotate180", actImageRotate180Execute},
        {"actImageRotate", actImageRotateExecute},
        {"actImageFlipV", actImageFlipVExecute},
        {"actImageFlipH", actImageFlipHExecute},
        {"actImageSizeControl", actImageSizeControlExecute},
        {"actViewShearImage", actViewShearImageExecute},
    };
    // Each name gets a handler that ignores its int argument and runs the function for this form.
    // The form is captured by reference, so the registrations must not outlive it.
    for (const auto& [name, run] : commands)
        form.RegisterCommand(name, [&form, run](int) { run(form); });
}

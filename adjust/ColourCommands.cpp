/*
 * Binds the colour-depth menu and the adjustment dialogs to the main form's commands. Each depth
 * command runs a numbered colour-depth recipe through RunPictureCommand. Each dialog command goes
 * through RunDialogCommand with three parts: a factory that builds and fills the dialog, a
 * finisher that writes the result into WorkBitmap, and options whose Before step promotes the
 * picture to 24 bits.
 */
#include "ColourCommands.h"

#include "CommandPatterns.h"
#include "FrmControlColor.h"
#include "FrmControlRGBColor.h"
#include "FrmMain.h"
#include "kivo/imaging/ColorDepthRecipes.h"
#include "kivo/imaging/ColorRes.h"

namespace {

// The dialogs work on a 24-bit picture: a palette or high-colour picture is promoted before the
// dialog opens, and stays promoted whatever the dialog ends with (not undoable).
void PromoteTo24Bits(TMainForm& form) {
    BitmapHandle& w = form.WorkBitmap;
    // Only pictures below 24 bits are converted, in place and with BGR byte order. An empty
    // picture is left alone.
    if (w.Allocated() && w.BitsPerPixel < 24) L_ColorResBitmap(&w, &w, 24, CRF_BYTEORDERBGR);
}

DialogCommandOptions Promoting() {
    DialogCommandOptions options;
    options.Before = PromoteTo24Bits;
    return options;
}

void TBXItemColorCompressClick(TMainForm& form) {
    DialogCommandOptions options = Promoting();
    // The compress dialog saves a file of its own; the working picture stays as it is.
    options.PushUndoOnOk = false;
    RunDialogCommand<TColorCForm>(
        form,
        [](TMainForm& f) {
            auto dialog = std::make_unique<TColorCForm>(f, AdjustCompress);
            dialog->SetupCompress(f.WorkBitmap);
            return dialog;
        },
        nullptr, options);
}

void TBXItemColorChange3Click(TMainForm& form) {
    RunDialogCommand<TRGBForm>(
        form,
        [](TMainForm& f) {
            auto dialog = std::make_unique<TRGBForm>(f);
            dialog->SetPicture(f.WorkBitmap);
            return dialog;
        },
        [](TMainForm& f, TRGBForm& d) {
            // The dialog's finished picture is moved in, so an unallocated result keeps the
            // current WorkBitmap. A result below 24 bits is promoted again, and the view
            // perspective is set to top-left.
            BitmapHandle& changed = d.FinishedPicture();
            if (!changed.Allocated()) return;
            f.WorkBitmap = std::move(changed);
            if (f.WorkBitmap.BitsPerPixel < 24)
                L_ColorResBitmap(&f.WorkBitmap, &f.WorkBitmap, 24, CRF_BYTEORDERBGR);
            L_ChangeBitmapViewPerspective(&f.WorkBitmap, &f.WorkBitmap, TOP_LEFT);
        });
}

// The colour menu in its order: actColorBW is recipe 1, actColorCT recipe 8.
const char* const ColourDepthCommands[] = {"actColorBW",  "actColorHalftone", "actColorG16",
                                           "actColorG256", "actColorC16",     "actColorC256",
                                           "actColorCH",  "actColorCT"};

}  // namespace

void OpenAdjustDialog(TMainForm& form, int mode) {
    if (mode <= 0) return;
    // OK applies the mode's steps to the whole WorkBitmap with the dialog's last slider values.
    // The preview ran the same steps on a scaled copy.
    RunDialogCommand<TColorCForm>(
        form,
        [mode](TMainForm& f) {
            auto dialog = std::make_unique<TColorCForm>(f, mode);
            dialog->SetupAdjust(f.WorkBitmap);
            return dialog;
        },
        [](TMainForm& f, TColorCForm& d) { d.ApplyTo(f.WorkBitmap); }, Promoting());
}

void RegisterColourCommands(TMainForm& form) {
    // number starts at the first recipe and rises with the array, so the eight commands get
    // consecutive recipes. Each lambda captures its own number by value. form is captured by
    // reference, so it must outlive the registered commands.
    int number = FirstColorDepthRecipe;
    for (const char* command : ColourDepthCommands) {
        form.RegisterCommand(command, [&form, number](int) {
            RunPictureCommand(form,
                              [number](BitmapHandle& w) { ApplyColorDepthRecipe(&w, number); });
        });
        ++number;
    }
    form.RegisterCommand("TBXItemColorCompress", [&form](int) { TBXItemColorCompressClick(form); });
    form.RegisterCommand("TBXItemColorChange3", [&form](int) { TBXItemColorChange3Click(form); });
    // The menu item's tag is passed as the mode, so a tag of 0 or less opens nothing.
    form.RegisterCommand("TBXItemColorChange1", [&form](int tag) { OpenAdjustDialog(form, tag); });
    form.RegisterCommand("TBXItemChangeBrightness",
                         [&form](int) { OpenAdjustDialog(form, AdjustBrightness); });
    form.RegisterCommand("TBXItemChangeHue", [&form](int) { OpenAdjustDialog(form, AdjustHue); });
}

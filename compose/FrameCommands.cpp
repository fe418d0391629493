#include "FrameCommands.h"

#include <QFileInfo>

#include "CommandPatterns.h"
#include "FrmAlphaBorder.h"
#include "FrmInputFrame.h"
#include "kivo/imaging/ColorRes.h"

namespace {

// Both dialogs work on a picture of at least 24 bits; the promotion is made before the dialog
// opens and is not undone by Cancel.
void PromoteTo24Bits(TMainForm& form) {
    if (form.WorkBitmap.BitsPerPixel < 24)
        L_ColorResBitmap(&form.WorkBitmap, &form.WorkBitmap, 24, CRF_BYTEORDERBGR);
}

}  // namespace

void RegisterFrameCommands(TMainForm& form) {
    DialogCommandOptions frameOptions;
    frameOptions.EmptyMessage = "액자를 삽입 할 이미지가 존재하지 않습니다.";
    frameOptions.Before = PromoteTo24Bits;
    // OK without a chosen frame changes nothing and takes no undo copy.
    frameOptions.CheckOnOk = [](TMainForm&, QDialog& d) {
        const QString& path = static_cast<TInputFrameForm&>(d).SelectedFramePath;
        return !path.isEmpty() && QFileInfo::exists(path);
    };
    RegisterDialogCommand<TInputFrameForm>(
        form, "actHightClassInputFrame",
        [](TMainForm& f) { return std::make_unique<TInputFrameForm>(&f, f.WorkBitmap); },
        [](TMainForm& f, TInputFrameForm& d) { d.ApplyTo(f.WorkBitmap); }, frameOptions);

    DialogCommandOptions borderOptions;
    borderOptions.EmptyMessage = "테두리를 삽입 할 이미지가 존재하지 않습니다.";
    borderOptions.Before = PromoteTo24Bits;
    // Likewise: no border chosen, no undo copy and no change.
    borderOptions.CheckOnOk = [](TMainForm&, QDialog& d) {
        const QString& path = static_cast<TAlphaBorderForm&>(d).SelectedBorderPath;
        return !path.isEmpty() && QFileInfo::exists(path);
    };
    RegisterDialogCommand<TAlphaBorderForm>(
        form, "actHightClassAlphaBorder",
        [](TMainForm& f) { return std::make_unique<TAlphaBorderForm>(&f, f.WorkBitmap); },
        [](TMainForm& f, TAlphaBorderForm& d) { d.ApplyTo(f.WorkBitmap); }, borderOptions);
}

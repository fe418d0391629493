#include "FrameCommands.h"

#include <QCoreApplication>

#include "CommandPatterns.h"
#include "FrmAlphaBorder.h"
#include "FrmInputFrame.h"
#include "StatusTextKo.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/platform/Platform.h"

namespace {

// Both dialogs work on a picture of at least 24 bits; the promotion is made before the dialog
// opens and is not undone by Cancel.
void PromoteTo24Bits(TMainForm& form) {
    if (form.WorkBitmap.BitsPerPixel < 24)
        L_ColorResBitmap(&form.WorkBitmap, &form.WorkBitmap, 24, CRF_BYTEORDERBGR);
}

// Runs after OK, before the undo copy: no choice changes nothing and takes no undo copy, without
// a word; the result is made here, so a choice that cannot be applied says why and leaves the
// picture and the undo copy as they were.
template <class Dialog>
bool MakeResultOnOk(TMainForm& form, Dialog& dialog, const QString& chosen, const QString& failure) {
    if (chosen.isEmpty()) return false;
    const int status = dialog.MakeResult(form.WorkBitmap);
    if (status == SUCCESS) return true;
    kivo::platform::Current().Messages->Show(&form, failure + "\n" + QString::fromUtf8(StatusTextKo(status)),
                                             MessageCaption, kivo::platform::Icon::Warning,
                                             kivo::platform::Buttons::Ok);
    return false;
}

}  // namespace

void RegisterFrameCommands(TMainForm& form) {
    DialogCommandOptions frameOptions;
    frameOptions.EmptyMessage = QCoreApplication::translate("TInputFrameForm", "액자를 삽입 할 이미지가 존재하지 않습니다.");
    frameOptions.Before = PromoteTo24Bits;
    frameOptions.CheckOnOk = [](TMainForm& f, QDialog& d) {
        auto& dialog = static_cast<TInputFrameForm&>(d);
        return MakeResultOnOk(f, dialog, dialog.SelectedFramePath, QCoreApplication::translate("TInputFrameForm", "선택한 액자를 사진에 넣지 못했습니다."));
    };
    RegisterDialogCommand<TInputFrameForm>(
        form, "actHightClassInputFrame",
        [](TMainForm& f) { return std::make_unique<TInputFrameForm>(&f, f.WorkBitmap); },
        [](TMainForm& f, TInputFrameForm& d) { f.WorkBitmap = std::move(d.Result); }, frameOptions);

    DialogCommandOptions borderOptions;
    borderOptions.EmptyMessage = QCoreApplication::translate("TInputFrameForm", "테두리를 삽입 할 이미지가 존재하지 않습니다.");
    borderOptions.Before = PromoteTo24Bits;
    borderOptions.CheckOnOk = [](TMainForm& f, QDialog& d) {
        auto& dialog = static_cast<TAlphaBorderForm&>(d);
        return MakeResultOnOk(f, dialog, dialog.SelectedBorderPath, QCoreApplication::translate("TInputFrameForm", "선택한 테두리를 사진에 넣지 못했습니다."));
    };
    RegisterDialogCommand<TAlphaBorderForm>(
        form, "actHightClassAlphaBorder",
        [](TMainForm& f) { return std::make_unique<TAlphaBorderForm>(&f, f.WorkBitmap); },
        [](TMainForm& f, TAlphaBorderForm& d) { f.WorkBitmap = std::move(d.Result); }, borderOptions);
}

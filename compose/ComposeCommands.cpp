#include "ComposeCommands.h"

#include <stdexcept>

#include <QCoreApplication>

#include "CommandPatterns.h"
#include "FrameCommands.h"
#include "FrmAccessorys.h"
#include "FrmLayer.h"
#include "FrmMain.h"
#include "FrmMix.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/platform/Platform.h"

namespace {

// Photo mixing: the picture is promoted to 24 bits first (not undone by Cancel); the dialog tells
// the picture's size, or that it was reduced, before it opens.
void RegisterMixCommand(TMainForm& form) {
    DialogCommandOptions options;
    options.EmptyMessage = QCoreApplication::translate("ComposeCommands", "합성할 이미지가 존재하지 않습니다.");
    options.Before = [](TMainForm& f) {
        if (f.WorkBitmap.BitsPerPixel < 24) L_ColorResBitmap(&f.WorkBitmap, &f.WorkBitmap, 24, CRF_BYTEORDERBGR);
    };
    RegisterDialogCommand<TMixForm>(
        form, "actHightClassMix",
        [](TMainForm& f) {
            auto dialog = std::make_unique<TMixForm>(&f, f.WorkBitmap);
            kivo::platform::Current().Messages->Show(&f, dialog->SizeMessage(), MessageCaption,
                                                     kivo::platform::Icon::Information, kivo::platform::Buttons::Ok);
            return dialog;
        },
        [](TMainForm& f, TMixForm& d) { d.ApplyTo(f.WorkBitmap); }, options);
}

// Layers: the dialog's flattened result replaces the picture; the undo copy is taken only when
// OK made one. A dialog that cannot open says why and the command ends there.
void RegisterLayerCommand(TMainForm& form) {
    DialogCommandOptions options;
    options.EmptyMessage = QCoreApplication::translate("ComposeCommands", "레이어를 삽입 할 이미지가 존재하지 않습니다.");
    options.CheckOnOk = [](TMainForm&, QDialog& d) {
        return static_cast<TLayerForm&>(d).Result.Allocated();
    };
    RegisterDialogCommand<TLayerForm>(
        form, "actHightClassLayer",
        [](TMainForm& f) -> std::unique_ptr<TLayerForm> {
            try {
                return std::make_unique<TLayerForm>(&f, f.WorkBitmap);
            } catch (const std::runtime_error& e) {
                kivo::platform::Current().Messages->Show(&f, QString::fromUtf8(e.what()),
                                                         MessageCaption,
                                                         kivo::platform::Icon::Warning,
                                                         kivo::platform::Buttons::Ok);
                return nullptr;
            }
        },
        [](TMainForm& f, TLayerForm& d) { d.ApplyTo(f.WorkBitmap); },
        options);
}

}  // namespace

void RegisterComposeCommands(TMainForm& form) {
    RegisterAccessoryCommands(form);
    RegisterFrameCommands(form);
    RegisterLayerCommand(form);
    RegisterMixCommand(form);
}

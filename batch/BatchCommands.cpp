#include "BatchCommands.h"

#include "CommandPatterns.h"
#include "FrmApplyFolder.h"
#include "FrmMain.h"

namespace {

// The batch dialog opened on the page the entry's tag names: 1 resize, 2 recompress/convert,
// 3 rename; any other tag (the panel button) keeps the first page. It needs no picture and
// changes none.
void actHightClassApplyFolderExecute(TMainForm& form, int tag) {
    DialogCommandOptions options;
    options.RequirePicture = false;
    options.PushUndoOnOk = false;
    options.EmptyMessage.clear();
    RunDialogCommand<TApplyFolderForm>(
        form,
        [tag](TMainForm& f) {
            auto dialog = std::make_unique<TApplyFolderForm>(&f);
            if (tag >= 1 && tag <= 3) dialog->ApplyPageControl->setCurrentIndex(tag - 1);
            return dialog;
        },
        nullptr, options);
}

}  // namespace

void RegisterBatchCommands(TMainForm& form) {
    for (const char* command : {"actHightClassApplyFolder", "TBXItemBatchProcess"})
        form.RegisterCommand(command,
                             [&form](int tag) { actHightClassApplyFolderExecute(form, tag); });
}

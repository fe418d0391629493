#include "OutputCommands.h"

#include "CommandPatterns.h"
#include "FrmAddToZip.h"
#include "FrmMain.h"

void RegisterOutputCommands(TMainForm& form) {
    DialogCommandOptions zip;
    zip.RequirePicture = false;
    zip.PushUndoOnOk = false;
    RegisterDialogCommand<TAddToZipForm>(
        form, "actResultFuncAddToZip",
        [](TMainForm& f) { return std::make_unique<TAddToZipForm>(&f); }, nullptr, zip);
}

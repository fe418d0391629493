#include "CaptureCommands.h"

#include "FrmMain.h"

void RegisterCaptureCommands(TMainForm& form) {
    (void)form;
}

#include "ComposeCommands.h"

#include "FrameCommands.h"
#include "FrmAccessorys.h"
#include "FrmMain.h"

void RegisterComposeCommands(TMainForm& form) {
    RegisterAccessoryCommands(form);
    RegisterFrameCommands(form);
}

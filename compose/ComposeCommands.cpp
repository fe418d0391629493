#include "ComposeCommands.h"

#include "FrmMain.h"

void RegisterComposeCommands(TMainForm& form) {
    (void)form;
}

#include "ComposeCommands.h"

#include "FrmAccessorys.h"
#include "FrmMain.h"

void RegisterComposeCommands(TMainForm& form) {
    RegisterAccessoryCommands(form);
}

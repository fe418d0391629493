#include "OnlineCommands.h"

#include "FrmMain.h"

void RegisterOnlineCommands(TMainForm& form) {
    (void)form;
}

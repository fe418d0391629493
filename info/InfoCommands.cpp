#include "InfoCommands.h"

#include "FrmMain.h"

void RegisterInfoCommands(TMainForm& form) {
    (void)form;
}

#include "BatchCommands.h"

#include "FrmMain.h"

void RegisterBatchCommands(TMainForm& form) {
    (void)form;
}

#include "OutputCommands.h"

#include "FrmMain.h"

void RegisterOutputCommands(TMainForm& form) {
    (void)form;
}

/*
 * Registers the photo information command, which opens the viewer.
 */
#include "InfoCommands.h"

#include "FrmEXIFInfo.h"
#include "FrmMain.h"

void RegisterInfoCommands(TMainForm& form) {
    form.RegisterCommand("TBXItemViewPhotoInfo", [&form](int) { TBXItemViewPhotoInfoClick(form); });
}

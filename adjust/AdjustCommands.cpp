/*
 * Binds the adjustment and filter commands to the main form by calling the registration function
 * of each of its seven command groups in turn.
 */
#include "AdjustCommands.h"

#include "ColourCommands.h"
#include "FilterMenu.h"
#include "FrmBBoshasy.h"
#include "FrmKivoFilters.h"
#include "FrmPixelControl.h"
#include "FrmRegion.h"
#include "PluginHost.h"

void RegisterAdjustCommands(TMainForm& form) {
    RegisterPluginHostCommands(form);
    RegisterFilterMenuCommands(form);
    RegisterColourCommands(form);
    RegisterKivoFilterCommands(form);
    RegisterBBoshasyCommands(form);
    RegisterPixelCommands(form);
    RegisterRedEyeCommands(form);
}

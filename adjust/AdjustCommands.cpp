#include "AdjustCommands.h"

#include "ColourCommands.h"
#include "FilterMenu.h"
#include "PluginHost.h"

void RegisterAdjustCommands(TMainForm& form) {
    RegisterPluginHostCommands(form);
    RegisterFilterMenuCommands(form);
    RegisterColourCommands(form);
}

/*
 * Registers the adjust commands with the main form as its editor modules.
 */
#include "EditorModules.h"

#include "AdjustCommands.h"

void RegisterEditorModules(TMainForm& form) {
    RegisterAdjustCommands(form);
}

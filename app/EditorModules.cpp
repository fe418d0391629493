/*
 * Registers each editor subsystem's commands on the main form by calling seven Register…Commands
 * functions in a fixed order: adjust, compose, capture, batch, output, online, info.
 */
#include "EditorModules.h"

#include "AdjustCommands.h"
#include "ComposeCommands.h"
#include "CaptureCommands.h"
#include "BatchCommands.h"
#include "OutputCommands.h"
#include "OnlineCommands.h"
#include "InfoCommands.h"

void RegisterEditorModules(TMainForm& form) {
    RegisterAdjustCommands(form);
    RegisterComposeCommands(form);
    RegisterCaptureCommands(form);
    RegisterBatchCommands(form);
    RegisterOutputCommands(form);
    RegisterOnlineCommands(form);
    RegisterInfoCommands(form);
}

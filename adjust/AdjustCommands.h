#pragma once

// Subsystem 2, adjustments and filters: binds its commands to the main window.

class TMainForm;

void RegisterAdjustCommands(TMainForm& form);

#pragma once

// Subsystem 9, the photo information viewer.
// Binds the subsystem's commands to the main window.

class TMainForm;

void RegisterInfoCommands(TMainForm& form);

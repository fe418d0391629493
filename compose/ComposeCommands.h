#pragma once

// Subsystem 4, compositing and decoration: frames, layers, shapes and photo mixing, accessories and text, alpha borders.
// Binds the subsystem's commands to the main window.

class TMainForm;

void RegisterComposeCommands(TMainForm& form);

#pragma once

// Subsystem 5, capture: pictures from the screen and from a PC camera.
// Binds the subsystem's commands to the main window.

class TMainForm;

void RegisterCaptureCommands(TMainForm& form);

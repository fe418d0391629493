#pragma once

// The photo frame and alpha border commands of the main window.

class TMainForm;

void RegisterFrameCommands(TMainForm& form);

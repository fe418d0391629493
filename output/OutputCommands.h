#pragma once

// Subsystem 7, output and sharing: zip archives, FTP upload, e-mail, phone transfer, web print, printing, wallpaper.
// Binds the subsystem's commands to the main window.

class TMainForm;

void RegisterOutputCommands(TMainForm& form);

#pragma once

// Subsystem 6, batch processing: resize, recompress and convert, or rename the pictures of a folder.
// Binds the subsystem's commands to the main window.

class TMainForm;

void RegisterBatchCommands(TMainForm& form);

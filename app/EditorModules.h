#pragma once

// The one place that knows every subsystem of the editor: it calls each subsystem's
// Register…Commands in turn. Only the program and the whole-editor tests link it.

class TMainForm;

void RegisterEditorModules(TMainForm& form);

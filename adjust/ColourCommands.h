#pragma once

// The colour menu "컬러(C)" (eight colour depths, Ctrl+1..Ctrl+8) and the menu "조정(B)": the
// compress dialog, the RGB dialog and the brightness/contrast/gamma and hue/saturation dialogs
// (also on the toolbar's "명도" and "채도").

class TMainForm;

// Opens the adjustment dialog in mode 1 (brightness/contrast/gamma) or 2 (hue/saturation); a
// mode of 0 or less does nothing.
void OpenAdjustDialog(TMainForm& form, int mode);

// Binds the commands of both menus.
void RegisterColourCommands(TMainForm& form);

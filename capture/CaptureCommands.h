#pragma once

// Subsystem 5, capture: pictures from the screen and from a PC camera.
// Binds the subsystem's commands to the main window.

class TMainForm;

void RegisterCaptureCommands(TMainForm& form);

// "PC 카메라": the camera dialog; on OK its still frame becomes the working picture.
void actHightClassCamExecute(TMainForm& form);

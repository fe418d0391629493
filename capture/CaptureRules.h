#pragma once

// The rules of the capture windows that need no window: the dragged selection, when the capture
// menu shows, the frame left out of a capture, the object under the pointer's part of a screen
// picture, and the camera countdown's captions.

#include <optional>

#include <QImage>
#include <QRect>
#include <QString>

#include "uFunctions.h"

// The selection between where the button went down and the pointer, normalised (left <= right,
// top <= bottom), so a drag towards the upper left gives the same rectangle as the reverse drag.
TRect SelectionBetween(const TPoint& start, const TPoint& pointer);

// The capture menu shows only after a drag that moved in both directions: a press and release
// in place, or a purely horizontal or vertical drag, asks for another drag.
bool ShowsCaptureMenu(const TPoint& start, const TPoint& release);

// The selection's outline is drawn 2 pixels wide inside its edges; the capture takes what lies
// within it: 2 pixels off every side. Empty when nothing is left, as for selections narrower or
// lower than 5 pixels.
std::optional<TRect> CaptureArea(const TRect& selection);

// The part of a screen picture (whose top-left pixel is screenOrigin on the screen) inside area
// (screen coordinates, right and bottom outside), clipped to the picture; null when none of the
// area is on the picture. The picture's device pixel ratio is honoured.
QImage CropScreenPicture(const QImage& screen, const QPoint& screenOrigin, const QRect& area);

// QRect of a TRect (right and bottom outside) and back.
QRect ToQRect(const TRect& r);

// The countdown of the delayed camera capture: "[ 5 ]" … "[ 1 ]".
QString CountdownCaption(int count);

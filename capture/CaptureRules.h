#pragma once

// The rules of the capture windows that need no window: the dragged selection, when the capture
// menu shows, the frame left out of a capture, the object under the pointer's part of a screen
// picture, and the camera countdown's captions.

#include <optional>

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>

#include "uFunctions.h"

// The selection between where the button went down and the pointer, normalised (left <= right,
// top <= bottom), so a drag towards the upper left gives the same rectangle as the reverse drag.
TRect SelectionBetween(const TPoint& start, const TPoint& pointer);

// The capture menu shows only after a drag that moved in both directions: a press and release
// in place, or a purely horizontal or vertical drag, asks for another drag.
bool ShowsCaptureMenu(const TPoint& start, const TPoint& release);

// The selection's outline is drawn frame pixels wide inside its edges; the capture takes what
// lies within it: frame pixels off every side. Empty when nothing is left, as for selections
// narrower or lower than 5 pixels with the usual 2-pixel outline.
std::optional<TRect> CaptureArea(const TRect& selection, int frame = 2);

// The selection outline's width in screen pixels where the display is scaled by ratio: the
// 2 points of an unscaled screen, as wide as the rest of the desktop's lines are drawn.
int OutlineWidth(qreal ratio);

// The screen picture's pixel under a point of a window that shows the picture at its own pixels
// from the window's (0, 0). Qt gives the point in its scaled units, rounded to whole ones on X11,
// so on a scaled display it may be off the pixel pointed at by up to half a unit; pointer, the
// pointer's picture pixel as the windowing system tells it, is taken instead whenever it agrees
// with the event's point (it may have moved on since the event).
QPoint PicturePixel(const QPointF& windowPoint, qreal ratio,
                    const std::optional<QPoint>& pointer = std::nullopt);

// The pixels per scaled unit of a screen picture (1 for a picture without a ratio).
qreal PictureRatio(const QImage& screen);

// The part of a screen picture inside area (the picture's own pixels, right and bottom outside),
// clipped to the picture, without a device pixel ratio; null when none of the area is on it.
QImage CropScreenPicture(const QImage& screen, const QRect& area);

// QRect of a TRect (right and bottom outside) and back.
QRect ToQRect(const TRect& r);

// The countdown of the delayed camera capture: "[ 5 ]" … "[ 1 ]".
QString CountdownCaption(int count);

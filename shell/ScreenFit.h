#pragma once

// Windows on screens too small for them, as a laptop's screen is at 150 or 200 % scale: a dialog
// laid out at a fixed size larger than the screen's free area shows its controls in a scroll
// area that fits, and any dialog is placed where all of it is on the screen.

#include <QPoint>

class QScreen;
class QWidget;

// The room a window manager's frame and title bar take around a window, in points.
inline constexpr int WindowFrameWidth = 8;
inline constexpr int WindowFrameHeight = 36;

// Gives a fixed-layout dialog (controls placed by hand, no layout) that is larger than the
// screen's free area a scroll area of the size that fits, holding its controls as they were.
// Dialogs that fit, or that have a layout, are left alone; a second call changes nothing.
void FitOnScreen(QWidget& dialog, const QScreen* screen);

// Where a window of the dialog's size is all on the screen's free area, nearest to wanted.
QPoint KeptOnScreen(const QWidget& dialog, const QScreen* screen, QPoint wanted);

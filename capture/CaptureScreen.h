#pragma once

// The screen capture command of the image menu's "캡처하기" entries, told apart by their tag:
// 111 the window or control clicked on, 222 a dragged rectangle, 333 the whole desktop. The main
// window is hidden while the screen is read, so it does not appear in the picture.

#include <optional>

#include <QImage>
#include <QString>

class TMainForm;

inline constexpr int CaptureObjectTag = 111;
inline constexpr int CaptureRectangleTag = 222;
inline constexpr int CaptureDesktopTag = 333;

// The status bar's name of a captured picture.
inline const QString CapturedPictureName =
    QString::fromUtf8(QT_TRANSLATE_NOOP("ScreenGrabber", "화면 캡처"));

void TBXItemImgCapturesClick(TMainForm& form, int tag);

// Hides the main window for a capture and lets the windows it uncovered repaint first; shows it
// again afterwards.
void HideForCapture(TMainForm& form);
void RestoreAfterCapture(TMainForm& form);

// A picture of the window or control the user clicks on (the object overlay), or none: the
// overlay was left without a click, or the screen could not be read (error then says why).
std::optional<QImage> CaptureWindowUnderCursor(QString* error = nullptr);

// How long the screen is given to repaint after the main window is hidden, in milliseconds.
extern int CaptureSettleMs;

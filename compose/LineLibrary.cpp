/*
 * Geometry and drawing helpers for the outline shapes, plus a mouse grab tracked by one guarded
 * pointer, so ClipCursorToControl and ReleaseCursorClip pair up across calls.
 */
#include "LineLibrary.h"

#include <QPainter>
#include <QPointer>
#include <QWidget>

TPoint PointAdd(const TPoint& a, const TPoint& b) { return {a.X + b.X, a.Y + b.Y}; }

TPoint PointSub(const TPoint& a, const TPoint& b) { return {a.X - b.X, a.Y - b.Y}; }

// Each comparison yields 0 or 1, so −7 gives 0 − 1 = −1.
int32_t Sign(int32_t value) { return (value > 0) - (value < 0); }

QColor ColorRefToQColor(uint32_t colorRef) {
    // Red sits in the low byte: 0x00FF00 gives (0, 255, 0).
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

void DrawHandle(QPainter& canvas, const TPoint& p, uint32_t penColor, int32_t halfSize, uint32_t brushColor) {
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(QPen(ColorRefToQColor(penColor), 1, Qt::SolidLine));
    canvas.setBrush(ColorRefToQColor(brushColor));
    // A one-pixel pen on QRect(x, y, w − 1, h − 1) covers exactly the w × h pixels.
    canvas.drawRect(QRect(p.X - halfSize, p.Y - halfSize, 2 * halfSize - 1, 2 * halfSize - 1));
    canvas.restore();
}

bool PointInHandle(const TPoint& p, int32_t x, int32_t y, int32_t halfSize) {
    // With halfSize 4 at (10, 10) it accepts x from 6 to 13, the same pixels DrawHandle fills.
    return x >= p.X - halfSize && x < p.X + halfSize && y >= p.Y - halfSize && y < p.Y + halfSize;
}

namespace {
// QPointer turns null when the control is destroyed, so the release skips a deleted widget.
QPointer<QWidget> ClippedControl;
}

void ClipCursorToControl(QWidget* control) {
    // Drops any earlier grab first, so at most one control holds the mouse.
    ReleaseCursorClip();
    if (control == nullptr || !control->isVisible()) return;
    ClippedControl = control;
    control->grabMouse();
}

void ReleaseCursorClip() {
    if (ClippedControl) ClippedControl->releaseMouse();
    ClippedControl = nullptr;
}

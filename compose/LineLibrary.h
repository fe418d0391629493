#pragma once

// Small helpers of the outline shapes: point arithmetic, the sign of an integer, one handle
// square (drawing and hit test) and confining the mouse to a control while a shape is dragged.

#include <QColor>
#include <cstdint>

#include "uFunctions.h"

class QPainter;
class QWidget;

TPoint PointAdd(const TPoint& a, const TPoint& b);
TPoint PointSub(const TPoint& a, const TPoint& b);
// −1, 0 or 1.
int32_t Sign(int32_t value);

// A platform colour 0x00BBGGRR as a Qt colour.
QColor ColorRefToQColor(uint32_t colorRef);

// The handle square at p: solid pen PenColor width 1, brush BrushColor, rectangle
// (x − halfSize, y − halfSize, x + halfSize, y + halfSize) with right and bottom exclusive.
void DrawHandle(QPainter& canvas, const TPoint& p, uint32_t penColor, int32_t halfSize, uint32_t brushColor);
// True when (x, y) lies in the handle square at p, left and top edges in, right and bottom out.
bool PointInHandle(const TPoint& p, int32_t x, int32_t y, int32_t halfSize);

// Keeps the mouse with control while a drag runs (the control grabs the mouse), and lets it go.
void ClipCursorToControl(QWidget* control);
void ReleaseCursorClip();

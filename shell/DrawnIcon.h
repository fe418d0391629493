#pragma once

// Pictures the program draws itself (toolbar and button icons, the notice panel's art), painted
// at the pixels of the screen they show on: sharp on a scaled display, where a bitmap drawn at
// its size in points would be enlarged and blurred.

#include <functional>

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSize>

// Draws a picture in a box of designSize points (the painter is scaled to the size asked for).
using DrawFunction = std::function<void(QPainter&)>;

// An icon drawn afresh for every size and device pixel ratio it is asked for.
QIcon DrawnIcon(QSize designSize, DrawFunction draw);

// A picture of size points drawn at ratio device pixels per point.
QPixmap DrawnPixmap(QSize size, qreal ratio, const DrawFunction& draw);

// The icons of the main toolbar drawn here, by command name (a null icon for others).
QIcon ToolbarIcon(const QString& command);

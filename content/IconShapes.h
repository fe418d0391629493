#pragma once

// The shapes of the application icon that the banner repeats: a hill of the icon's landscape and
// its four-pointed sparkle (make-icon and make-banner).

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

// A hill across photo, rising from startY (a fraction of its height) at the left to its peak
// at (peakX, peakY) and down to startY + 0.08 at the right, shaded from top to bottom.
inline void DrawHill(QPainter& p, const QRectF& photo, double startY, double peakX, double peakY,
                     QColor top, QColor bottom) {
    QPainterPath path;
    path.moveTo(photo.left(), photo.top() + photo.height() * startY);
    path.cubicTo(photo.left() + photo.width() * (peakX - 0.25), photo.top() + photo.height() * peakY,
                 photo.left() + photo.width() * (peakX + 0.1), photo.top() + photo.height() * peakY,
                 photo.right(), photo.top() + photo.height() * (startY + 0.08));
    path.lineTo(photo.bottomRight());
    path.lineTo(photo.bottomLeft());
    path.closeSubpath();
    QLinearGradient fill(0, photo.top() + photo.height() * peakY, 0, photo.bottom());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setBrush(fill);
    p.drawPath(path);
}

// The sparkle around c: points r away, waist w.
inline QPainterPath SparklePath(QPointF c, double r, double w) {
    QPainterPath star;
    star.moveTo(c.x(), c.y() - r);
    star.quadTo(c.x() + w, c.y() - w, c.x() + r, c.y());
    star.quadTo(c.x() + w, c.y() + w, c.x(), c.y() + r);
    star.quadTo(c.x() - w, c.y() + w, c.x() - r, c.y());
    star.quadTo(c.x() - w, c.y() - w, c.x(), c.y() - r);
    return star;
}

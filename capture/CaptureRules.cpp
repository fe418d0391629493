/*
 * Window-free geometry for the capture overlays. Every rectangle and point here counts
 * screen-picture pixels, and TRect's right and bottom lie outside.
 */
#include "CaptureRules.h"

#include <algorithm>
#include <cmath>

TRect SelectionBetween(const TPoint& start, const TPoint& pointer) {
    TRect r{start.X, start.Y, pointer.X, pointer.Y};
    NormalizeRect(r);
    return r;
}

bool ShowsCaptureMenu(const TPoint& start, const TPoint& release) {
    // Both coordinates must change: start (10,10) to release (50,10) gives false, and (10,10) to
    // (50,40) gives true.
    return release.X != start.X && release.Y != start.Y;
}

std::optional<TRect> CaptureArea(const TRect& selection, int frame) {
    TRect r = selection;
    NormalizeRect(r);
    r.Left += frame;
    r.Top += frame;
    r.Right -= frame;
    r.Bottom -= frame;
    // With frame 2, selection (0,0,5,5) leaves (2,2,3,3), one pixel; (0,0,4,4) leaves (2,2,2,2),
    // which is empty, so nullopt.
    if (r.Right <= r.Left || r.Bottom <= r.Top) return std::nullopt;
    return r;
}

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

// Ratio 1 gives 2, ratio 1.5 gives 3, and ratio 0.5 rounds to 1 but is held at the minimum of 2.
int OutlineWidth(qreal ratio) { return std::max(2, int(std::lround(2 * ratio))); }

QPoint PicturePixel(const QPointF& windowPoint, qreal ratio, const std::optional<QPoint>& pointer) {
    // A scaled unit spans ratio pixels; the point was rounded by at most half a unit.
    const qreal reach = 0.5 + 1e-6;
    // Ratio 2, pointer (201,200), event point (100,100): 201/2 is 100.5, off by 0.5, within reach,
    // so (201,200) is returned as it is.
    if (pointer && std::abs(pointer->x() / ratio - windowPoint.x()) <= reach &&
        std::abs(pointer->y() / ratio - windowPoint.y()) <= reach)
        return *pointer;
    return QPoint(int(std::lround(windowPoint.x() * ratio)), int(std::lround(windowPoint.y() * ratio)));
}

qreal PictureRatio(const QImage& screen) {
    // A zero or negative ratio counts as 1.
    return screen.devicePixelRatio() > 0 ? screen.devicePixelRatio() : 1.0;
}

QImage CropScreenPicture(const QImage& screen, const QRect& area) {
    if (screen.isNull() || area.isEmpty()) return {};
    // An area partly off the picture is cut to the part that lies on it.
    const QRect taken = area & screen.rect();
    if (taken.isEmpty()) return {};
    QImage part = screen.copy(taken);
    // The part counts its own pixels, whatever ratio the screen picture had.
    part.setDevicePixelRatio(1.0);
    return part;
}

QString CountdownCaption(int count) { return "[ " + QString::number(count) + " ]"; }

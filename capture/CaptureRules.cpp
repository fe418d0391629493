#include "CaptureRules.h"

#include <cmath>

TRect SelectionBetween(const TPoint& start, const TPoint& pointer) {
    TRect r{start.X, start.Y, pointer.X, pointer.Y};
    NormalizeRect(r);
    return r;
}

bool ShowsCaptureMenu(const TPoint& start, const TPoint& release) {
    return release.X != start.X && release.Y != start.Y;
}

std::optional<TRect> CaptureArea(const TRect& selection) {
    TRect r = selection;
    NormalizeRect(r);
    r.Left += 2;
    r.Top += 2;
    r.Right -= 2;
    r.Bottom -= 2;
    if (r.Right <= r.Left || r.Bottom <= r.Top) return std::nullopt;
    return r;
}

QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

QImage CropScreenPicture(const QImage& screen, const QPoint& screenOrigin, const QRect& area) {
    if (screen.isNull() || area.isEmpty()) return {};
    const double ratio = screen.devicePixelRatio() > 0 ? screen.devicePixelRatio() : 1.0;
    const QRect local = area.translated(-screenOrigin);
    const QRect device(int(std::lround(local.x() * ratio)), int(std::lround(local.y() * ratio)),
                       int(std::lround(local.width() * ratio)),
                       int(std::lround(local.height() * ratio)));
    const QRect taken = device & screen.rect();
    if (taken.isEmpty()) return {};
    QImage part = screen.copy(taken);
    part.setDevicePixelRatio(1.0);
    return part;
}

QString CountdownCaption(int count) { return "[ " + QString::number(count) + " ]"; }

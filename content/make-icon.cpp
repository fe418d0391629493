// Draws the application icon at the sizes the desktop's icon theme takes: a rounded tile with a
// small landscape photograph (sky, sun, hills) and a sparkle for the one-click effects.
// Usage: make-icon OUTPUT_FOLDER  → OUTPUT_FOLDER/<n>x<n>/apps/example.kivoalbum.KivoImageEditor.png

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

#include "IconShapes.h"

namespace {

void DrawIcon(QPainter& p, double s) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(s * 0.06, s * 0.06, s * 0.88, s * 0.88);
    const double radius = s * 0.18;

    // The tile: a deep blue frame around the photograph.
    QLinearGradient frame(tile.topLeft(), tile.bottomRight());
    frame.setColorAt(0, QColor(58, 96, 196));
    frame.setColorAt(1, QColor(31, 52, 128));
    p.setPen(Qt::NoPen);
    p.setBrush(frame);
    p.drawRoundedRect(tile, radius, radius);

    // The photograph inside it.
    const double inset = s * 0.075;
    const QRectF photo = tile.adjusted(inset, inset, -inset, -inset);
    QPainterPath clip;
    clip.addRoundedRect(photo, radius * 0.55, radius * 0.55);
    p.save();
    p.setClipPath(clip);
    QLinearGradient sky(photo.topLeft(), photo.bottomLeft());
    sky.setColorAt(0, QColor(255, 190, 120));
    sky.setColorAt(0.55, QColor(255, 226, 170));
    sky.setColorAt(1, QColor(255, 240, 210));
    p.fillRect(photo, sky);

    QRadialGradient sun(QPointF(photo.left() + photo.width() * 0.68, photo.top() + photo.height() * 0.36),
                        photo.width() * 0.16);
    sun.setColorAt(0, QColor(255, 255, 240));
    sun.setColorAt(0.6, QColor(255, 214, 90));
    sun.setColorAt(1, QColor(255, 170, 60, 0));
    p.setBrush(sun);
    p.drawEllipse(sun.center(), photo.width() * 0.16, photo.width() * 0.16);

    DrawHill(p, photo, 0.62, 0.35, 0.38, QColor(94, 160, 96), QColor(52, 110, 64));
    DrawHill(p, photo, 0.78, 0.75, 0.58, QColor(60, 128, 74), QColor(30, 80, 46));
    p.restore();

    // The sparkle: a four-pointed star at the lower right, over the frame.
    const QPointF c(tile.right() - s * 0.16, tile.bottom() - s * 0.16);
    const double r = s * 0.15, w = s * 0.035;
    p.setBrush(QColor(255, 255, 255));
    p.setPen(QPen(QColor(31, 52, 128), std::max(1.0, s * 0.012)));
    p.drawPath(SparklePath(c, r, w));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-icon OUTPUT_FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            DrawIcon(p, size);
        }
        const QString folder = QString("%1/%2x%2/apps").arg(root).arg(size);
        if (!QDir().mkpath(folder) || !image.save(folder + "/example.kivoalbum.KivoImageEditor.png")) {
            std::fprintf(stderr, "make-icon: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}

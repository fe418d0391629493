// Draws the banner the dialogs show until one has been fetched from the maker's site: the
// icon's deep blue, two snapshots of the icon's landscape laid on it, the program's name with
// what it does, the icon's sparkle and soft out-of-focus lights. The name and the snapshots sit
// in the middle 520 pixels, so the narrower strips (down to 542 wide) cut only background. The
// line under the name is in the language asked for: Korean (the default) or English. The narrow
// banner, for strips too narrow for the wide one's name (the colour dialogs' 204 and 220 pixels),
// holds one snapshot, the name and a sparkle, the same in every language, inside its middle
// 200 × 48 pixels.
// Usage: make-banner OUTPUT.png [ko|en|narrow]

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "IconShapes.h"

namespace {

constexpr int Width = 610, Height = 100;
constexpr int NarrowWidth = 220, NarrowHeight = 60;

// Deterministic noise: the same banner on every machine.
double Noise(int i, uint32_t seed) {
    uint32_t h = uint32_t(i) * 374761393u + seed * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

void Background(QPainter& p, int w, int h) {
    QLinearGradient deep(0, 0, w, h);
    deep.setColorAt(0, QColor(24, 40, 108));
    deep.setColorAt(0.45, QColor(46, 80, 176));
    deep.setColorAt(1, QColor(28, 46, 122));
    p.fillRect(0, 0, w, h, deep);
    // Out-of-focus lights, warm on the left where the sun of the snapshots is, cool elsewhere.
    p.setPen(Qt::NoPen);
    const int lights = std::max(8, 26 * w / 610);
    const double scale = h / 100.0;
    for (int i = 0; i < lights; ++i) {
        const double x = Noise(i, 1) * w, y = Noise(i, 2) * h;
        const double r = (6 + 22 * Noise(i, 3)) * scale;
        const QColor c = x < w * 0.35 ? QColor(255, 210, 150) : QColor(170, 200, 255);
        QRadialGradient light(QPointF(x, y), r);
        QColor inner = c, outer = c;
        inner.setAlpha(int(22 + 40 * Noise(i, 4)));
        outer.setAlpha(0);
        light.setColorAt(0, inner);
        light.setColorAt(0.7, inner);
        light.setColorAt(1, outer);
        p.setBrush(light);
        p.drawEllipse(QPointF(x, y), r, r);
    }
    // A thin light line along the bottom, as under a toolbar.
    QLinearGradient line(0, 0, w, 0);
    line.setColorAt(0, QColor(255, 255, 255, 0));
    line.setColorAt(0.5, QColor(255, 255, 255, 90));
    line.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(0, h - 2, w, 1), line);
}

// A snapshot: white border, the icon's landscape (sky, sun, two hills) or its lake version.
void Snapshot(QPainter& p, QPointF centre, double angle, bool evening) {
    const double w = 74, h = 58;
    p.save();
    p.translate(centre);
    p.rotate(angle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 30, 70));
    p.drawRoundedRect(QRectF(-w / 2 + 3, -h / 2 + 4, w, h), 3, 3);  // shadow
    p.setBrush(QColor(250, 250, 246));
    p.drawRoundedRect(QRectF(-w / 2, -h / 2, w, h), 3, 3);
    const QRectF photo(-w / 2 + 4, -h / 2 + 4, w - 8, h - 14);
    p.setClipRect(photo);
    QLinearGradient sky(photo.topLeft(), photo.bottomLeft());
    if (evening) {
        sky.setColorAt(0, QColor(255, 178, 110));
        sky.setColorAt(1, QColor(255, 236, 190));
    } else {
        sky.setColorAt(0, QColor(78, 140, 220));
        sky.setColorAt(1, QColor(200, 226, 246));
    }
    p.fillRect(photo, sky);
    const QPointF sun(photo.left() + photo.width() * 0.7, photo.top() + photo.height() * 0.35);
    QRadialGradient glow(sun, photo.height() * 0.4);
    glow.setColorAt(0, QColor(255, 255, 235));
    glow.setColorAt(0.35, evening ? QColor(255, 214, 90) : QColor(255, 250, 220));
    glow.setColorAt(1, QColor(255, 220, 120, 0));
    p.setBrush(glow);
    p.drawEllipse(sun, photo.height() * 0.4, photo.height() * 0.4);
    if (evening) {
        DrawHill(p, photo, 0.62, 0.35, 0.40, QColor(94, 160, 96), QColor(52, 110, 64));
        DrawHill(p, photo, 0.80, 0.75, 0.60, QColor(60, 128, 74), QColor(30, 80, 46));
    } else {
        DrawHill(p, photo, 0.58, 0.30, 0.42, QColor(110, 130, 170), QColor(80, 100, 140));
        p.fillRect(QRectF(photo.left(), photo.top() + photo.height() * 0.72, photo.width(),
                          photo.height() * 0.28),
                   QColor(44, 96, 150));  // the lake
    }
    p.restore();
}

// The icon's four-pointed sparkle.
void Sparkle(QPainter& p, QPointF c, double r, int alpha) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, alpha));
    p.drawPath(SparklePath(c, r, r * 0.23));
}

// What the editor does, under its name.
QString Subtitle(const QString& language) {
    if (language == "en") return QStringLiteral("Retouch · Frame · Decorate · Share");
    return QStringLiteral("사진 보정 · 액자 · 꾸미기 · 나누기를 한 번에");
}

void Text(QPainter& p, const QString& subtitle) {
    QFont title(QStringLiteral("NanumSquareRound"));
    title.setPixelSize(30);
    title.setWeight(QFont::ExtraBold);
    QFont line(QStringLiteral("NanumGothic"));
    line.setPixelSize(14);
    line.setWeight(QFont::Bold);
    const double x = 214;
    // The name: "Kivo" in the sun's warm yellow, the rest white, with a soft shadow.
    p.setFont(title);
    const QString kivo = QStringLiteral("Kivo"), rest = QStringLiteral(" Image Editor");
    const double kivoWidth = p.fontMetrics().horizontalAdvance(kivo);
    p.setPen(QColor(0, 0, 40, 110));
    p.drawText(QPointF(x + 2, 50), kivo + rest);
    p.setPen(QColor(255, 214, 110));
    p.drawText(QPointF(x, 48), kivo);
    p.setPen(Qt::white);
    p.drawText(QPointF(x + kivoWidth, 48), rest);
    p.setFont(line);
    p.setPen(QColor(196, 216, 255));
    p.drawText(QPointF(x + 2, 74), subtitle);
}

// The narrow banner: the evening snapshot, the name, a sparkle.
void DrawNarrow(QPainter& p) {
    Background(p, NarrowWidth, NarrowHeight);
    p.save();
    p.translate(33, 31);
    p.scale(0.52, 0.52);
    Snapshot(p, QPointF(0, 0), 6, true);
    p.restore();
    QFont title(QStringLiteral("NanumSquareRound"));
    title.setPixelSize(17);
    title.setWeight(QFont::ExtraBold);
    p.setFont(title);
    const double x = 60, baseline = 37;
    const QString kivo = QStringLiteral("Kivo"), rest = QStringLiteral(" Image Editor");
    const double kivoWidth = p.fontMetrics().horizontalAdvance(kivo);
    p.setPen(QColor(0, 0, 40, 110));
    p.drawText(QPointF(x + 1, baseline + 1), kivo + rest);
    p.setPen(QColor(255, 214, 110));
    p.drawText(QPointF(x, baseline), kivo);
    p.setPen(Qt::white);
    p.drawText(QPointF(x + kivoWidth, baseline), rest);
    Sparkle(p, QPointF(199, 15), 6, 220);
    Sparkle(p, QPointF(56, 16), 3.5, 190);
}

}  // namespace

int main(int argc, char** argv) {
    const QString language = argc == 3 ? QString::fromLatin1(argv[2]) : QStringLiteral("ko");
    if (argc < 2 || argc > 3 || (language != "ko" && language != "en" && language != "narrow")) {
        std::fprintf(stderr, "usage: make-banner OUTPUT.png [ko|en|narrow]\n");
        return 2;
    }
    const bool narrow = language == "narrow";
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    QImage image(narrow ? NarrowWidth : Width, narrow ? NarrowHeight : Height,
                 QImage::Format_RGB32);
    if (narrow) {
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
        DrawNarrow(p);
    } else {
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
        Background(p, Width, Height);
        Snapshot(p, QPointF(118, 52), -8, false);
        Snapshot(p, QPointF(160, 50), 6, true);
        Text(p, Subtitle(language));
        Sparkle(p, QPointF(540, 30), 13, 235);
        Sparkle(p, QPointF(562, 60), 7, 190);
        Sparkle(p, QPointF(196, 20), 6, 200);
    }
    if (!QDir().mkpath(QFileInfo(out).absolutePath()) || !image.save(out)) {
        std::fprintf(stderr, "make-banner: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

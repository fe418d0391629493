#include "PhotoMix.h"

#include <QPainter>
#include <cstdlib>

QSize MixForegroundSize(int width, int height, bool* reduced) {
    const bool tooLarge = width > MixMaxWidth || height > MixMaxHeight;
    if (reduced != nullptr) *reduced = tooLarge;
    if (!tooLarge) return {width, height};
    TRect r{0, 0, width, height};
    FitRect(r, MixMaxWidth, MixMaxHeight);
    return {RectWidth(r), RectHeight(r)};
}

int MulDivRound(int a, int b, int c) {
    if (c == 0) return -1;
    const long long p = static_cast<long long>(a) * b;
    return int((2 * p + c) / (2LL * c));
}

void ResetMixShapes(TVectorGraphicsList& shapes, int width, int height, int featherSteps) {
    shapes.Clear();
    const int k = (0 + 1) * (featherSteps + 2);
    auto node = std::make_unique<TRoundRectangleNode>(MixShapePenColor, MixShapePenStyle, MixShapePenWidth,
                                                      TPoint{k, k}, TPoint{width - k, height - k});
    node->Normalize();
    shapes.Add(std::move(node));
    shapes.SelectIndex(shapes.Count() - 1);
}

std::unique_ptr<TBoundingRectangle> NewMixShape(int toolTag, TPoint p) {
    switch (toolTag) {
    case 2: return std::make_unique<TRectangleNode>(MixShapePenColor, MixShapePenStyle, MixShapePenWidth, p, p);
    case 3: return std::make_unique<TRoundRectangleNode>(MixShapePenColor, MixShapePenStyle, MixShapePenWidth, p, p);
    case 4: return std::make_unique<TEllipseNode>(MixShapePenColor, MixShapePenStyle, MixShapePenWidth, p, p);
    default: return nullptr;
    }
}

bool MixDragAddsShape(TPoint a, TPoint b) {
    return std::abs(a.X - b.X) + std::abs(a.Y - b.Y) > DragThreshold;
}

QImage BuildMixBackground(QSize size, MixFillMode mode, QColor fillColour, const QImage& tile) {
    QImage background(size, QImage::Format_RGB32);
    background.fill(fillColour);
    if (mode == MixFillMode::Tile && !tile.isNull() && tile.width() > 0 && tile.height() > 0) {
        QPainter p(&background);
        for (int y = 0; y < size.height(); y += tile.height())
            for (int x = 0; x < size.width(); x += tile.width()) p.drawImage(x, y, tile);
    }
    return background;
}

QImage BuildMixMask(const TVectorGraphicsList& shapes, QSize size, int featherSteps) {
    QImage mask(size, QImage::Format_RGB32);
    mask.fill(Qt::black);
    if (featherSteps < 1) return mask;
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int s = 1; s <= featherSteps; ++s) {
        const int g = MulDivRound(255, s, featherSteps);
        const QColor grey(g, g, g);
        p.setPen(QPen(grey, 1, Qt::SolidLine));
        p.setBrush(grey);
        shapes.DrawAllGrown(p, featherSteps - s);
    }
    return mask;
}

QImage BuildMixResult(const QImage& foreground, const QImage& background, const QImage& mask) {
    const QImage fg = foreground.convertToFormat(QImage::Format_RGB32);
    const QImage bg = background.convertToFormat(QImage::Format_RGB32);
    const QImage m = mask.convertToFormat(QImage::Format_RGB32);
    QImage result(fg.size(), QImage::Format_RGB32);
    if (bg.size() != fg.size() || m.size() != fg.size()) return QImage();
    for (int y = 0; y < fg.height(); ++y) {
        const auto* f = reinterpret_cast<const uint8_t*>(fg.constScanLine(y));
        const auto* b = reinterpret_cast<const uint8_t*>(bg.constScanLine(y));
        const auto* a = reinterpret_cast<const uint8_t*>(m.constScanLine(y));
        auto* r = reinterpret_cast<uint8_t*>(result.scanLine(y));
        for (int x = 0; x < fg.width() * 4; x += 4) {
            // RGB32 holds blue, green, red, 0xFF in memory on little-endian machines; red is byte 2.
            const unsigned alpha = a[x + 2];
            for (int c = 0; c < 3; ++c) r[x + c] = uint8_t((alpha * f[x + c] + (255 - alpha) * b[x + c]) / 255);
            r[x + 3] = 0xFF;
        }
    }
    return result;
}

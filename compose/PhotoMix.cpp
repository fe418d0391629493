#include "PhotoMix.h"

#include "LineLibrary.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cstdlib>
#include <vector>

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

namespace {

// Paints the steps of the shapes, lighter steps last. Each step paints only its ring (and what is
// not certainly inside the shape's next step): the next, lighter step of the same shape paints
// its inside again, so the last painting of every pixel is the same as when painted whole.
void PaintSteps(QImage& mask, const std::vector<const TVectorGraphicsNode*>& nodes, int featherSteps) {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRegion whole(mask.rect());
    for (int s = 1; s <= featherSteps; ++s) {
        const int g = MulDivRound(255, s, featherSteps);
        const QColor grey(g, g, g);
        p.setPen(QPen(grey, 1, Qt::SolidLine));
        p.setBrush(grey);
        const int grow = featherSteps - s;
        for (const TVectorGraphicsNode* node : nodes) {
            QRegion clip = whole;
            if (grow > 0)
                for (const QRect& r : node->Interior(grow - 1)) clip -= r;
            if (clip == whole) p.setClipping(false);
            else p.setClipRegion(clip);
            node->Draw(p, grow);
        }
    }
}

int KindOf(const TVectorGraphicsNode& node) {
    if (dynamic_cast<const TRectangleNode*>(&node)) return 0;
    if (dynamic_cast<const TRoundRectangleNode*>(&node)) return 1;
    if (dynamic_cast<const TEllipseNode*>(&node)) return 2;
    return -1;
}

// A copy of a shape of kind with its corners at a and b.
std::unique_ptr<TVectorGraphicsNode> ShapeAt(int kind, const TVectorGraphicsNode& n, TPoint a, TPoint b) {
    switch (kind) {
    case 0: return std::make_unique<TRectangleNode>(n.PenColor, n.PenStyle, n.PenWidth, a, b);
    case 1: return std::make_unique<TRoundRectangleNode>(n.PenColor, n.PenStyle, n.PenWidth, a, b);
    case 2: return std::make_unique<TEllipseNode>(n.PenColor, n.PenStyle, n.PenWidth, a, b);
    default: return nullptr;
    }
}

// The part of a size picture that the shape's widest step can reach, from its TopLeft.
QRect ShapeReach(const TVectorGraphicsNode& node, QSize size, int featherSteps) {
    const TPoint extent = PointSub(node.BottomRight, node.TopLeft);
    // The widest step reaches (N − 1) × pen width past the corners, its outline a pixel more.
    const int32_t reach = 3 + (featherSteps - 1) * std::max<int32_t>(node.PenWidth, 0);
    const QRect around(QPoint(std::min(0, extent.X) - reach, std::min(0, extent.Y) - reach),
                       QPoint(std::max(0, extent.X) + reach, std::max(0, extent.Y) + reach));
    const QPoint at(node.TopLeft.X, node.TopLeft.Y);
    return (around.translated(at) & QRect(QPoint(0, 0), size)).translated(-at);
}

// The shape's own mask over reach (from its TopLeft). Where the shape lies wholly inside the
// picture, the drawing is the same wherever it is (integer moves shift a drawing by whole
// pixels); the picture's edges, where Qt clips the outlines, stay where they are.
TMixMaskCache::Entry DrawShapeMask(int kind, const TVectorGraphicsNode& node, QRect reach, int featherSteps) {
    const TPoint extent = PointSub(node.BottomRight, node.TopLeft);
    TMixMaskCache::Entry entry;
    entry.Offset = {reach.left(), reach.top()};
    entry.Mask = QImage(reach.size(), QImage::Format_RGB32);
    entry.Mask.fill(Qt::black);
    const auto local = ShapeAt(kind, node, {-reach.left(), -reach.top()},
                               {extent.X - reach.left(), extent.Y - reach.top()});
    PaintSteps(entry.Mask, {local.get()}, featherSteps);
    return entry;
}

// mask := the lighter of mask and the shape's mask placed at at.
void LighterOf(QImage& mask, const QImage& shape, TPoint at) {
    const QRect target = mask.rect() & QRect(at.X, at.Y, shape.width(), shape.height());
    for (int y = target.top(); y <= target.bottom(); ++y) {
        auto* out = reinterpret_cast<uint32_t*>(mask.scanLine(y)) + target.left();
        const auto* in = reinterpret_cast<const uint32_t*>(shape.constScanLine(y - at.Y)) + (target.left() - at.X);
        for (int x = 0; x < target.width(); ++x) out[x] = std::max(out[x], in[x]);  // greys: 0xFFgggggg
    }
}

}  // namespace

QImage BuildMixMask(const TVectorGraphicsList& shapes, QSize size, int featherSteps, TMixMaskCache* cache) {
    QImage mask(size, QImage::Format_RGB32);
    mask.fill(Qt::black);
    if (featherSteps < 1 || size.isEmpty()) return mask;
    std::vector<const TVectorGraphicsNode*> nodes;
    for (int i = 0; i < shapes.Count(); ++i) nodes.push_back(shapes.Items(i));
    bool known = cache != nullptr;
    for (const TVectorGraphicsNode* node : nodes) known = known && KindOf(*node) >= 0;
    if (!known) {
        PaintSteps(mask, nodes, featherSteps);
        return mask;
    }
    std::map<TMixMaskCache::Key, TMixMaskCache::Entry> used;
    for (const TVectorGraphicsNode* node : nodes) {
        const int kind = KindOf(*node);
        const QRect reach = ShapeReach(*node, size, featherSteps);
        if (reach.isEmpty()) continue;
        const TMixMaskCache::Key key{kind, PointSub(node->BottomRight, node->TopLeft), node->PenWidth, featherSteps,
                                     reach.left(), reach.top(), reach.width(), reach.height()};
        auto it = used.find(key);
        if (it == used.end()) {
            auto old = cache->Entries.find(key);
            if (old != cache->Entries.end()) {
                it = used.emplace(key, std::move(old->second)).first;
                cache->Entries.erase(old);
            } else {
                it = used.emplace(key, DrawShapeMask(kind, *node, reach, featherSteps)).first;
                ++cache->Drawn;
            }
        }
        LighterOf(mask, it->second.Mask, PointAdd(node->TopLeft, it->second.Offset));
    }
    cache->Entries = std::move(used);
    return mask;
}

QImage BuildMixResult(const QImage& foreground, const QImage& background, const QImage& mask) {
    const QImage fg = foreground.convertToFormat(QImage::Format_RGB32);
    const QImage bg = background.convertToFormat(QImage::Format_RGB32);
    const QImage m = mask.convertToFormat(QImage::Format_RGB32);
    QImage result(fg.size(), QImage::Format_RGB32);
    if (bg.size() != fg.size() || m.size() != fg.size()) return QImage();
    const int width = fg.width(), height = fg.height();
    for (int y = 0; y < height; ++y) {
        const auto* f = reinterpret_cast<const uint32_t*>(fg.constScanLine(y));
        const auto* b = reinterpret_cast<const uint32_t*>(bg.constScanLine(y));
        const auto* a = reinterpret_cast<const uint32_t*>(m.constScanLine(y));
        auto* r = reinterpret_cast<uint32_t*>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // 0xAARRGGBB: the mask's red byte weighs the photo. Inside the shapes and far from
            // them the mask is white or black: the photo or the background as they are.
            const uint32_t alpha = (a[x] >> 16) & 0xFF, rest = 255 - alpha;
            if (alpha == 255 || alpha == 0) {
                r[x] = (alpha != 0 ? f[x] : b[x]) | 0xFF000000u;
                continue;
            }
            // v div 255 for v ≤ 255 × 255 is (v + 1 + (v >> 8)) >> 8.
            uint32_t out = 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const uint32_t v = alpha * ((f[x] >> shift) & 0xFF) + rest * ((b[x] >> shift) & 0xFF);
                out |= ((v + 1 + (v >> 8)) >> 8) << shift;
            }
            r[x] = out;
        }
    }
    return result;
}

/*
 * Shape nodes: a base holding pen, corners and selection; a bounding-rectangle layer that moves,
 * normalises, hit-tests the corner handles and computes a grown drawing box; and three shapes that
 * draw that box with Qt and report pixels certainly inside it. Draw and Interior both start from
 * GrownBox, so the interior rectangles follow what Draw paints for the same grow. QtPenStyle maps
 * the stored pen style numbers onto Qt pen styles.
 */
#include "VectorGraphicsNodeLibrary.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "LineLibrary.h"

TVectorGraphicsNode::TVectorGraphicsNode(uint32_t penColor, uint8_t penStyle, int32_t penWidth, TPoint topLeft,
                                         TPoint bottomRight)
    : PenColor(penColor), PenStyle(penStyle), PenWidth(penWidth), TopLeft(topLeft), BottomRight(bottomRight) {}

bool TVectorGraphicsNode::ContainsPoint(int32_t x, int32_t y) const {
    // False for every point when TopLeft is not above and left of BottomRight, so hit tests need
    // normalised corners.
    return x >= TopLeft.X && x < BottomRight.X && y >= TopLeft.Y && y < BottomRight.Y;
}

// No rectangles means nothing is known to be inside, so a caller repaints the whole shape.
std::vector<QRect> TVectorGraphicsNode::Interior(int32_t) const { return {}; }

namespace {

// The drawn outline may stray a pixel from the box Qt is given; interiors keep this far inside.
constexpr int32_t InteriorMargin = 2;

// The rectangle [left, right] × [top, bottom] (inclusive) when it is not empty.
void AddSpan(std::vector<QRect>& out, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // QRect built from two points takes both corners inclusive.
    if (left <= right && top <= bottom) out.emplace_back(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

void TBoundingRectangle::MoveBy(const TPoint& offset) {
    TopLeft = PointAdd(TopLeft, offset);
    BottomRight = PointAdd(BottomRight, offset);
}

void TBoundingRectangle::DrawHandles(QPainter& canvas, uint32_t penColor, int32_t halfSize,
                                     uint32_t brushColor) const {
    for (const TPoint& p : {TopLeft, BottomRight, TPoint{TopLeft.X, BottomRight.Y}, TPoint{BottomRight.X, TopLeft.Y}})
        DrawHandle(canvas, p, penColor, halfSize, brushColor);
}

int TBoundingRectangle::HandleAt(int32_t x, int32_t y, int32_t halfSize) const {
    const TPoint corners[] = {TopLeft, BottomRight, {TopLeft.X, BottomRight.Y}, {BottomRight.X, TopLeft.Y}};
    for (int i = 0; i < 4; ++i)
        if (PointInHandle(corners[i], x, y, halfSize)) return i + 1;
    return 0;
}

void TBoundingRectangle::Normalize() {
    const TPoint a = TopLeft, b = BottomRight;
    TopLeft = {std::min(a.X, b.X), std::min(a.Y, b.Y)};
    BottomRight = {std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

TBoundingRectangle::DrawBox TBoundingRectangle::GrownBox(int32_t grow) const {
    int32_t l = TopLeft.X, t = TopLeft.Y, r = BottomRight.X, b = BottomRight.Y;
    if (grow != 0) {
        // With corners (10, 10)–(30, 20), PenWidth 3 and grow 2, d = 6 gives (4, 4)–(36, 26);
        // reversed corners flip sx or sy, so the edges still move outward.
        const int32_t d = grow * PenWidth;
        const int32_t sx = Sign(BottomRight.X - TopLeft.X), sy = Sign(BottomRight.Y - TopLeft.Y);
        l -= d * sx;
        t -= d * sy;
        r += d * sx;
        b += d * sy;
    }
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    // An axis of zero extent has sign 0, is not grown and gets width −1, which Draw skips; the
    // example above gives (4, 4, 31, 21).
    return {l, t, r - l - 1, b - t - 1};
}

void TRectangleNode::Draw(QPainter& canvas, int32_t grow) const {
    const DrawBox box = GrownBox(grow);
    if (box.Width < 0 || box.Height < 0) return;
    canvas.drawRect(QRect(box.Left, box.Top, box.Width, box.Height));
}

std::vector<QRect> TRectangleNode::Interior(int32_t grow) const {
    const DrawBox b = GrownBox(grow);
    std::vector<QRect> out;
    const int32_t m = InteriorMargin;
    // b.Left + b.Width is the outline's right pixel, so the margin stays inside every edge: box
    // (4, 4, 31, 21) gives (6, 6)–(33, 23).
    AddSpan(out, b.Left + m, b.Top + m, b.Left + b.Width - m, b.Top + b.Height - m);
    return out;
}

void TRoundRectangleNode::Draw(QPainter& canvas, int32_t grow) const {
    const DrawBox box = GrownBox(grow);
    if (box.Width < 0 || box.Height < 0) return;
    canvas.drawRoundedRect(QRect(box.Left, box.Top, box.Width, box.Height), 25, 25);
}

std::vector<QRect> TRoundRectangleNode::Interior(int32_t grow) const {
    const DrawBox b = GrownBox(grow);
    std::vector<QRect> out;
    const int32_t m = InteriorMargin;
    // Qt keeps the 25-pixel corners within half the box.
    const int32_t r = std::min({25, b.Width / 2, b.Height / 2});
    const int32_t right = b.Left + b.Width, bottom = b.Top + b.Height;
    AddSpan(out, b.Left + m, b.Top + r + m, right - m, bottom - r - m);  // across
    AddSpan(out, b.Left + r + m, b.Top + m, right - r - m, bottom - m);  // down
    // Into the corners as far as the square inside each corner's quarter circle.
    const int32_t in = r - int32_t(r * 0.7071) + m;
    // With r = 25, in = 25 − 17 + 2 = 10, so this square starts 10 pixels in from each edge.
    AddSpan(out, b.Left + in, b.Top + in, right - in, bottom - in);
    return out;
}

void TEllipseNode::Draw(QPainter& canvas, int32_t grow) const {
    const DrawBox box = GrownBox(grow);
    if (box.Width < 0 || box.Height < 0) return;
    canvas.drawEllipse(QRect(box.Left, box.Top, box.Width, box.Height));
}

std::vector<QRect> TEllipseNode::Interior(int32_t grow) const {
    const DrawBox b = GrownBox(grow);
    std::vector<QRect> out;
    // Bands of rows, each as wide as the ellipse is at the band's row farthest from the centre.
    constexpr int Bands = 24;
    const double cx = b.Left + b.Width / 2.0, cy = b.Top + b.Height / 2.0;
    const double rx = b.Width / 2.0, ry = b.Height / 2.0;
    // Ellipses narrower or shorter than 8 pixels report no interior.
    if (rx < 4 || ry < 4) return out;
    for (int i = 0; i < Bands; ++i) {
        const double inner = ry * i / Bands, outer = ry * (i + 1) / Bands;
        // The band's outer row is its narrowest, so its half width fits every row of the band; in
        // the last band outer = ry and half = 0, so left passes right and AddSpan drops the rows.
        const double half = rx * std::sqrt(std::max(0.0, 1.0 - (outer / ry) * (outer / ry)));
        const int32_t left = int32_t(std::ceil(cx - half)) + InteriorMargin;
        const int32_t right = int32_t(std::floor(cx + half)) - InteriorMargin;
        // With ry = 48 the first band has outer 2, reach 0 and from 0, so it covers only the rows
        // at the centre.
        const int32_t reach = int32_t(std::floor(outer)) - InteriorMargin;
        const int32_t from = int32_t(std::floor(inner));
        // A band wholly within the margin adds nothing.
        if (reach < from) continue;
        // Above and below the centre row.
        AddSpan(out, left, int32_t(std::ceil(cy - reach)), right, int32_t(std::ceil(cy - from)));
        AddSpan(out, left, int32_t(std::floor(cy + from)), right, int32_t(std::floor(cy + reach)));
    }
    return out;
}

int QtPenStyle(uint8_t penStyle) {
    switch (penStyle) {
    case 0: return Qt::SolidLine;
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    // Numbers outside 0 to 5 draw solid.
    default: return Qt::SolidLine;
    }
}

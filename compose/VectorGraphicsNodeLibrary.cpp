#include "VectorGraphicsNodeLibrary.h"

#include <QPainter>
#include <algorithm>

#include "LineLibrary.h"

TVectorGraphicsNode::TVectorGraphicsNode(uint32_t penColor, uint8_t penStyle, int32_t penWidth, TPoint topLeft,
                                         TPoint bottomRight)
    : PenColor(penColor), PenStyle(penStyle), PenWidth(penWidth), TopLeft(topLeft), BottomRight(bottomRight) {}

bool TVectorGraphicsNode::ContainsPoint(int32_t x, int32_t y) const {
    return x >= TopLeft.X && x < BottomRight.X && y >= TopLeft.Y && y < BottomRight.Y;
}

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
        const int32_t d = grow * PenWidth;
        const int32_t sx = Sign(BottomRight.X - TopLeft.X), sy = Sign(BottomRight.Y - TopLeft.Y);
        l -= d * sx;
        t -= d * sy;
        r += d * sx;
        b += d * sy;
    }
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    return {l, t, r - l - 1, b - t - 1};
}

void TRectangleNode::Draw(QPainter& canvas, int32_t grow) const {
    const DrawBox box = GrownBox(grow);
    if (box.Width < 0 || box.Height < 0) return;
    canvas.drawRect(QRect(box.Left, box.Top, box.Width, box.Height));
}

void TRoundRectangleNode::Draw(QPainter& canvas, int32_t grow) const {
    const DrawBox box = GrownBox(grow);
    if (box.Width < 0 || box.Height < 0) return;
    canvas.drawRoundedRect(QRect(box.Left, box.Top, box.Width, box.Height), 25, 25);
}

void TEllipseNode::Draw(QPainter& canvas, int32_t grow) const {
    const DrawBox box = GrownBox(grow);
    if (box.Width < 0 || box.Height < 0) return;
    canvas.drawEllipse(QRect(box.Left, box.Top, box.Width, box.Height));
}

int QtPenStyle(uint8_t penStyle) {
    switch (penStyle) {
    case 0: return Qt::SolidLine;
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

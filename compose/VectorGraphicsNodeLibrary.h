#pragma once

// Editable outline shapes in integer pixel coordinates of the picture they are drawn on: a
// rectangle, a rounded rectangle and an ellipse, each with its two corners, pen, selection,
// four corner handles and a hit test.

#include <cstdint>
#include <vector>

#include "uFunctions.h"

class QPainter;
class QRect;

// Half the side of a corner handle square.
constexpr int32_t HandleHalfSize = 4;

class TVectorGraphicsNode {
public:
    TVectorGraphicsNode(uint32_t penColor, uint8_t penStyle, int32_t penWidth, TPoint topLeft, TPoint bottomRight);
    virtual ~TVectorGraphicsNode() = default;

    // Draws the outline with the canvas's current pen and brush. Grow ≠ 0 grows the shape outward
    // by Grow × PenWidth pixels on every side (shrinks it for a negative Grow); the direction
    // follows the corner order, so unnormalised corners grow outward too.
    virtual void Draw(QPainter& canvas, int32_t grow) const = 0;
    virtual void MoveBy(const TPoint& offset) = 0;
    virtual void DrawHandles(QPainter& canvas, uint32_t penColor, int32_t halfSize, uint32_t brushColor) const = 0;
    // 1 TopLeft, 2 BottomRight, 3 (TopLeft.X, BottomRight.Y), 4 (BottomRight.X, TopLeft.Y), 0 none.
    virtual int HandleAt(int32_t x, int32_t y, int32_t halfSize) const = 0;

    // Inside (TopLeft, BottomRight), left and top in, right and bottom out.
    bool ContainsPoint(int32_t x, int32_t y) const;
    // Rectangles of pixels that Draw with this grow and a brush certainly paints with the brush
    // (inside the shape, short of its outline), for painters that skip what a later, inner
    // drawing covers anyway. Empty when nothing is certain.
    virtual std::vector<QRect> Interior(int32_t grow) const;

    int32_t Unused = 0;
    uint32_t PenColor = 0;  // 0x00BBGGRR
    uint8_t PenStyle = 0;   // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none
    int32_t PenWidth = 1;
    TPoint TopLeft{};
    TPoint BottomRight{};
    bool Selected = false;
};

class TBoundingRectangle : public TVectorGraphicsNode {
public:
    using TVectorGraphicsNode::TVectorGraphicsNode;
    void MoveBy(const TPoint& offset) override;
    void DrawHandles(QPainter& canvas, uint32_t penColor, int32_t halfSize, uint32_t brushColor) const override;
    int HandleAt(int32_t x, int32_t y, int32_t halfSize) const override;
    // TopLeft := the minima, BottomRight := the maxima.
    void Normalize();

protected:
    // The pixels the shape covers: its corners grown as Draw says, as a Qt rectangle whose
    // one-pixel outline stays inside (left, top, right, bottom) with right and bottom exclusive.
    struct DrawBox {
        int32_t Left, Top, Width, Height;
    };
    DrawBox GrownBox(int32_t grow) const;
};

class TRectangleNode : public TBoundingRectangle {
public:
    using TBoundingRectangle::TBoundingRectangle;
    void Draw(QPainter& canvas, int32_t grow) const override;
    std::vector<QRect> Interior(int32_t grow) const override;
};

// Corner ellipse 50 × 50.
class TRoundRectangleNode : public TBoundingRectangle {
public:
    using TBoundingRectangle::TBoundingRectangle;
    void Draw(QPainter& canvas, int32_t grow) const override;
    std::vector<QRect> Interior(int32_t grow) const override;
};

class TEllipseNode : public TBoundingRectangle {
public:
    using TBoundingRectangle::TBoundingRectangle;
    void Draw(QPainter& canvas, int32_t grow) const override;
    std::vector<QRect> Interior(int32_t grow) const override;
};

// The Qt pen style of a platform pen style number.
int QtPenStyle(uint8_t penStyle);

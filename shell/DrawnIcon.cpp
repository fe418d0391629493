/*
 * Makes icons painted in code rather than loaded from files: each drawing works in a fixed design
 * box, 24 by 24 for the toolbar, and is scaled to whatever size is asked. DrawnIconEngine keeps
 * the design size and the drawing function, and QIcon calls it for every size, mode and device
 * pixel ratio. paint fits the design into the requested rectangle, and pixmap and scaledPixmap
 * render through paint onto a transparent pixmap. ToolbarIcon picks a drawing by command name and
 * returns a null QIcon for any other name. DrawnPixmap paints once at a fixed logical size without
 * fitting a design box.
 */
#include "DrawnIcon.h"

#include <cmath>

#include <QIconEngine>
#include <QPainterPath>

namespace {

class DrawnIconEngine final : public QIconEngine {
public:
    DrawnIconEngine(QSize designSize, DrawFunction draw)
        : DesignSize(designSize), Draw(std::move(draw)) {}

    // Saves and restores the painter state, so the translate, scale and opacity never leak into
    // the caller's painting.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Kept to the box's shape: the design is scaled alike in both directions and centred.
        const qreal scale = std::min(rect.width() / qreal(DesignSize.width()),
                                     rect.height() / qreal(DesignSize.height()));
        painter->translate(rect.x() + (rect.width() - DesignSize.width() * scale) / 2,
                           rect.y() + (rect.height() - DesignSize.height() * scale) / 2);
        painter->scale(scale, scale);
        // Disabled icons are the same drawing at 40% opacity; the Active and Selected modes and
        // the state change nothing.
        if (mode == QIcon::Disabled) painter->setOpacity(0.4);
        Draw(*painter);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // The size is logical: 24x24 at scale 1.5 becomes a 36x36 pixmap, painted to fill those
        // pixels, and the ratio of 1.5 set below makes it 24x24 again in layouts.
        const QSize pixels(int(std::lround(size.width() * scale)),
                           int(std::lround(size.height() * scale)));
        QPixmap result(pixels);
        result.fill(Qt::transparent);
        {
            QPainter p(&result);
            paint(&p, QRect(QPoint(0, 0), pixels), mode, state);
        }
        result.setDevicePixelRatio(scale);
        return result;
    }

    // Claims every requested size, since the drawing scales to any size.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    // The copy has the same design size and its own copy of the drawing function.
    QIconEngine* clone() const override { return new DrawnIconEngine(DesignSize, Draw); }

private:
    QSize DesignSize;
    DrawFunction Draw;
};

// Three colours shared by every drawing: outlines, fills and highlights.
const QColor Ink(40, 70, 140), Paper(250, 250, 245), Accent(220, 120, 30);

// Round caps and joins keep short strokes and corners soft when scaled down.
QPen InkPen(qreal width = 1.6) { return QPen(Ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// A magnifying glass with a plus, a minus or "1:1" in its lens.
void DrawLens(QPainter& p, int sign) {
    // The lens is centred at (10, 10) with radius 7 and the handle runs to the lower right; a sign
    // of 0 leaves the lens empty for the "1:1" text.
    p.setPen(InkPen(2));
    p.setBrush(Paper);
    p.drawEllipse(QPointF(10, 10), 7, 7);
    p.setPen(InkPen(3));
    p.drawLine(QPointF(15.5, 15.5), QPointF(21.5, 21.5));
    p.setPen(InkPen(1.8));
    if (sign != 0) p.drawLine(QPointF(6.5, 10), QPointF(13.5, 10));
    if (sign > 0) p.drawLine(QPointF(10, 6.5), QPointF(10, 13.5));
}

// Two arrows facing away from a dashed mirror line; vertical flips turn it by a quarter.
void DrawFlip(QPainter& p, bool vertical) {
    if (vertical) {
        // Rotating by 90 degrees about the design's centre (12, 12) turns the left and right
        // arrows into top and bottom ones within the same box.
        p.translate(12, 12);
        p.rotate(90);
        p.translate(-12, -12);
    }
    p.setPen(QPen(Ink, 1.2, Qt::DashLine));
    p.drawLine(QPointF(12, 2), QPointF(12, 22));
    p.setPen(InkPen(1.4));
    p.setBrush(Ink);
    // The left arrow is filled with ink and the right one with paper, so the two halves read as an
    // image and its mirror.
    p.drawPolygon(QPolygonF({QPointF(10, 5), QPointF(10, 19), QPointF(2.5, 19)}));
    p.setBrush(Paper);
    p.drawPolygon(QPolygonF({QPointF(14, 5), QPointF(14, 19), QPointF(21.5, 19)}));
}

// A page with its top-right corner folded.
void DrawPage(QPainter& p, const QRectF& r) {
    // The fold's size follows the width: a 15-wide page folds 5.25 down and 5.25 in; the polyline
    // draws the crease over the cut corner.
    const qreal fold = r.width() * 0.35;
    p.setPen(InkPen(1.4));
    p.setBrush(Paper);
    p.drawPolygon(QPolygonF({r.topLeft(), QPointF(r.right() - fold, r.top()),
                             QPointF(r.right(), r.top() + fold), r.bottomRight(), r.bottomLeft()}));
    p.drawPolyline(QPolygonF({QPointF(r.right() - fold, r.top()),
                              QPointF(r.right() - fold, r.top() + fold),
                              QPointF(r.right(), r.top() + fold)}));
}

// A circular arrow turning clockwise (or back) around the middle.
void DrawTurn(QPainter& p, bool back, const QColor& colour) {
    p.setPen(QPen(colour, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(4, 4, 16, 16);
    // Qt angles are in sixteenths of a degree, with positive spans counter-clockwise. Not back
    // starts at 150 degrees and sweeps 280 clockwise; back starts at 30 and sweeps 280
    // counter-clockwise. Each leaves an 80-degree gap at the top, where the triangle is drawn.
    p.drawArc(ring, back ? 30 * 16 : 150 * 16, back ? 280 * 16 : -280 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The two triangles mirror each other about x = 12, as the two arcs do.
    if (back)
        p.drawPolygon(QPolygonF({QPointF(16.5, 1.5), QPointF(22.5, 8.5), QPointF(13.5, 10)}));
    else
        p.drawPolygon(QPolygonF({QPointF(7.5, 1.5), QPointF(1.5, 8.5), QPointF(10.5, 10)}));
}

}  // namespace

QIcon DrawnIcon(QSize designSize, DrawFunction draw) {
    // QIcon takes ownership of the engine.
    return QIcon(new DrawnIconEngine(designSize, std::move(draw)));
}

QPixmap DrawnPixmap(QSize size, qreal ratio, const DrawFunction& draw) {
    // The ratio is set before painting, so draw works in logical coordinates: size 24x24 at ratio
    // 2 is a 48x48 pixmap drawn as 24x24.
    QPixmap result(QSize(int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio))));
    result.setDevicePixelRatio(ratio);
    result.fill(Qt::transparent);
    QPainter p(&result);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    draw(p);
    return result;
}

QIcon ToolbarIcon(const QString& command) {
    // Zoom in draws the plus, zoom out only the minus, and actual size the empty lens with "1:1"
    // over it.
    if (command == "actViewZoomIn") return DrawnIcon({24, 24}, [](QPainter& p) { DrawLens(p, 1); });
    if (command == "actViewZoomOut") return DrawnIcon({24, 24}, [](QPainter& p) { DrawLens(p, -1); });
    if (command == "actViewZoomActual")
        return DrawnIcon({24, 24}, [](QPainter& p) {
            DrawLens(p, 0);
            QFont f = p.font();
            f.setPixelSize(7);
            f.setBold(true);
            p.setFont(f);
            p.setPen(Ink);
            // The 7-pixel bold text is centred in a box that covers the lens.
            p.drawText(QRectF(3, 5, 14, 10), Qt::AlignCenter, QStringLiteral("1:1"));
        });
    if (command == "actImageSizeControl")
        return DrawnIcon({24, 24}, [](QPainter& p) {
            p.setPen(InkPen(1.4));
            p.setBrush(Paper);
            p.drawRect(QRectF(2.5, 8.5, 11, 11));
            p.setPen(QPen(Ink, 1.2, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            // A small solid square inside a dashed larger frame, with an arrow from the square to
            // the frame's upper-right corner: the picture resized.
            p.drawRect(QRectF(2.5, 2.5, 19, 17));
            p.setPen(InkPen(1.8));
            p.drawLine(QPointF(9, 13), QPointF(19, 5));
            p.drawLine(QPointF(19, 5), QPointF(14, 5));
            p.drawLine(QPointF(19, 5), QPointF(19, 10));
        });
    if (command == "actImageFlipV") return DrawnIcon({24, 24}, [](QPainter& p) { DrawFlip(p, true); });
    if (command == "actImageFlipH") return DrawnIcon({24, 24}, [](QPainter& p) { DrawFlip(p, false); });
    if (command == "btnCrop")
        return DrawnIcon({24, 24}, [](QPainter& p) {
            p.setPen(InkPen(2.4));
            // Two overlapping L shapes mark a crop frame; the accent diagonal crosses both.
            p.drawPolyline(QPolygonF({QPointF(7, 2), QPointF(7, 17), QPointF(22, 17)}));
            p.drawPolyline(QPolygonF({QPointF(2, 7), QPointF(17, 7), QPointF(17, 22)}));
            p.setPen(QPen(Accent, 1.4));
            p.drawLine(QPointF(20, 4), QPointF(4, 20));
        });
    if (command == "actFileNew")
        return DrawnIcon({24, 24}, [](QPainter& p) {
            DrawPage(p, QRectF(4.5, 2.5, 15, 19));
            p.setPen(QPen(Accent, 1.8, Qt::SolidLine, Qt::RoundCap));
            // The plus sits at the page's lower-right corner and runs past its edge, so it stays
            // visible.
            p.drawLine(QPointF(18, 14), QPointF(18, 22));
            p.drawLine(QPointF(14, 18), QPointF(22, 18));
        });
    if (command == "actFileOpen")
        return DrawnIcon({24, 24}, [](QPainter& p) {
            p.setPen(InkPen(1.4));
            p.setBrush(QColor(240, 200, 100));
            // The back of the folder with its tab first, then a lighter front slanted over it as
            // if opened.
            p.drawPolygon(QPolygonF({QPointF(2.5, 5.5), QPointF(9, 5.5), QPointF(11, 7.5),
                                     QPointF(19.5, 7.5), QPointF(19.5, 19.5), QPointF(2.5, 19.5)}));
            p.setBrush(QColor(250, 225, 140));
            p.drawPolygon(QPolygonF({QPointF(5.5, 11.5), QPointF(22.5, 11.5), QPointF(19.5, 19.5),
                                     QPointF(2.5, 19.5)}));
        });
    if (command == "actFileSave")
        return DrawnIcon({24, 24}, [](QPainter& p) {
            p.setPen(InkPen(1.4));
            p.setBrush(QColor(70, 110, 190));
            p.drawRoundedRect(QRectF(2.5, 2.5, 19, 19), 2, 2);
            p.setBrush(Paper);
            // The shutter across the top edge and the label at the bottom of the disk.
            p.drawRect(QRectF(6.5, 2.5, 11, 7));
            p.setBrush(QColor(220, 225, 235));
            p.drawRect(QRectF(5.5, 13.5, 13, 8));
        });
    if (command == "actEditCopy")
        return DrawnIcon({24, 24}, [](QPainter& p) {
            // The second page is drawn after the first and over it, offset by 7 across and 4 down.
            DrawPage(p, QRectF(2.5, 2.5, 12, 15));
            DrawPage(p, QRectF(9.5, 6.5, 12, 15));
        });
    if (command == "actEditPaste")
        return DrawnIcon({24, 24}, [](QPainter& p) {
            p.setPen(InkPen(1.4));
            p.setBrush(QColor(190, 140, 80));
            p.drawRoundedRect(QRectF(3.5, 3.5, 15, 18), 1.5, 1.5);
            p.setBrush(QColor(200, 200, 200));
            // The clip is drawn over the board's top edge, and the page over the board's lower
            // right.
            p.drawRoundedRect(QRectF(7.5, 1.5, 7, 4), 1, 1);
            DrawPage(p, QRectF(10.5, 8.5, 11, 14));
        });
    // Undo, redo and rotate share DrawTurn: undo uses the not-back direction, redo and rotate the
    // back one.
    if (command == "actEditUndo") return DrawnIcon({24, 24}, [](QPainter& p) { DrawTurn(p, false, Ink); });
    if (command == "actEditRedo") return DrawnIcon({24, 24}, [](QPainter& p) { DrawTurn(p, true, Ink); });
    if (command == "TBXItemOriginalImg")
        return DrawnIcon({24, 24}, [](QPainter& p) {
            // The picture as opened: a small landscape inside a turning-back arrow.
            DrawTurn(p, false, Accent);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(90, 150, 90));
            p.drawPolygon(QPolygonF({QPointF(8, 16), QPointF(11, 10.5), QPointF(13.5, 14),
                                     QPointF(15, 12.5), QPointF(17, 16)}));
        });
    if (command == "actImageRotate") return DrawnIcon({24, 24}, [](QPainter& p) { DrawTurn(p, true, Ink); });
    if (command == "TBXItemChangeBrightness")
        return DrawnIcon({24, 24}, [](QPainter& p) {
            p.setPen(QPen(Accent, 1.8, Qt::SolidLine, Qt::RoundCap));
            // Eight rays 45 degrees apart, each from radius 7.5 to 10.5, around a sun of radius 5.
            for (int i = 0; i < 8; ++i) {
                const qreal a = i * M_PI / 4;
                p.drawLine(QPointF(12 + 7.5 * std::cos(a), 12 + 7.5 * std::sin(a)),
                           QPointF(12 + 10.5 * std::cos(a), 12 + 10.5 * std::sin(a)));
            }
            p.setBrush(QColor(250, 200, 60));
            p.drawEllipse(QPointF(12, 12), 5, 5);
        });
    if (command == "TBXItemChangeHue")
        return DrawnIcon({24, 24}, [](QPainter& p) {
            // A colour wheel.
            QConicalGradient wheel(12, 12, 0);
            // Seven stops, one every 60 degrees of hue; the last, at 1.0, wraps to hue 0, the same
            // as the first, so the wheel has no seam where it closes.
            for (int i = 0; i <= 6; ++i) wheel.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 230, 240));
            p.setPen(InkPen(1.2));
            p.setBrush(wheel);
            p.drawEllipse(QPointF(12, 12), 10, 10);
            p.setBrush(Paper);
            // The paper-filled hole in the middle makes the wheel a ring.
            p.drawEllipse(QPointF(12, 12), 3.5, 3.5);
        });
    if (command == "actControlPixelCombine")
        return DrawnIcon({24, 24}, [](QPainter& p) {
            // Pixels: a grid of small squares in a few colours.
            const QColor colours[3] = {Ink, Accent, QColor(90, 150, 90)};
            p.setPen(Qt::NoPen);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    // The colour index (x + y) % 3 gives diagonal bands; the 4-wide squares on a 5
                    // step leave 1-unit gaps and span 2.5 to 21.5.
                    p.setBrush(colours[(x + y) % 3]);
                    p.drawRect(QRectF(2.5 + x * 5, 2.5 + y * 5, 4, 4));
                }
        });
    // A null QIcon, which callers can test with isNull.
    return {};
}

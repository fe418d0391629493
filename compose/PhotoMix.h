#pragma once

// What the photo mixing dialog computes without its window: the reduction of large pictures,
// the default shape, the plain or tiled background, the feathered mask painted from the shapes,
// and the blend of the photo over the background through that mask. Pictures are QImages
// (RGB32), the dialog's device-dependent bitmaps.

#include <QColor>
#include <QImage>
#include <QSize>
#include <map>
#include <memory>
#include <tuple>

#include "VectorGraphicsListLibrary.h"

// The largest foreground the dialog works on.
constexpr int MixMaxWidth = 1024;
constexpr int MixMaxHeight = 768;
// A drawing drag must move the corners apart by more than this (|dx| + |dy|) to add a shape.
constexpr int DragThreshold = 8;
constexpr int DefaultFeatherSteps = 30;
// Outline colour lime, dotted, width 1: the attributes of every new shape.
constexpr uint32_t MixShapePenColor = 0x00FF00;
constexpr uint8_t MixShapePenStyle = 2;
constexpr int32_t MixShapePenWidth = 1;

// width × height fitted into 1024 × 768 (scaled down only, aspect kept); reduced tells whether
// it changed.
QSize MixForegroundSize(int width, int height, bool* reduced = nullptr);

// Windows MulDiv for non-negative numbers: a × b / c rounded to nearest (halves up).
int MulDivRound(int a, int b, int c);

// Empties shapes and adds the default rounded rectangle inset by k = N + 2 on every side of a
// width × height foreground, normalised and selected.
void ResetMixShapes(TVectorGraphicsList& shapes, int width, int height, int featherSteps);

// A new shape of the drawing tool tag (2 rectangle, 3 rounded rectangle, 4 ellipse) with both
// corners at p; none for other tags.
std::unique_ptr<TBoundingRectangle> NewMixShape(int toolTag, TPoint p);
// Whether a drawing drag from a to b is long enough to add the shape.
bool MixDragAddsShape(TPoint a, TPoint b);

enum class MixFillMode { Colour = 0, Tile = 1 };

// The background of size: the fill colour, or tile repeated from (0, 0) and cut at the edges.
// An empty tile cannot be repeated; the background is then the fill colour.
QImage BuildMixBackground(QSize size, MixFillMode mode, QColor fillColour, const QImage& tile);

// The masks of single shapes, by kind, corner offsets, pen width and step count, each drawn
// once: a shape that was only moved inside the picture is not drawn again. Holds the shapes of
// the last mask built.
class TMixMaskCache {
public:
    struct Key {
        int Kind;
        TPoint Extent;  // BottomRight − TopLeft, signs kept
        int32_t PenWidth;
        int Steps;
        // The part of the picture the mask covers, from the shape's TopLeft: the same wherever
        // the shape lies wholly inside the picture.
        int32_t Left, Top, Width, Height;
        bool operator<(const Key& o) const {
            return std::tie(Kind, Extent.X, Extent.Y, PenWidth, Steps, Left, Top, Width, Height) <
                   std::tie(o.Kind, o.Extent.X, o.Extent.Y, o.PenWidth, o.Steps, o.Left, o.Top, o.Width, o.Height);
        }
    };
    struct Entry {
        QImage Mask;    // the shape's steps on black
        TPoint Offset;  // of the mask's top-left pixel from the shape's TopLeft
    };
    std::map<Key, Entry> Entries;
    int Drawn = 0;  // masks drawn so far (the others came from the cache)
};

// The mask of size: black, then for s = 1 … N every shape grown by N − s pen widths filled with
// grey MulDiv(255, s, N), so each shape is white with rings darkening outward; lighter rings are
// drawn later, so where shapes overlap the lighter value stays. As the last value painted on a
// pixel is the lightest, the mask is the lightest of the shapes' own masks at every pixel; with a
// cache, those of shapes seen before (also elsewhere) are taken from it.
QImage BuildMixMask(const TVectorGraphicsList& shapes, QSize size, int featherSteps,
                    TMixMaskCache* cache = nullptr);

// Per channel (a × foreground + (255 − a) × background) div 255, a the mask's red byte. The three
// pictures must have the same size.
QImage BuildMixResult(const QImage& foreground, const QImage& background, const QImage& mask);

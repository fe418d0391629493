#pragma once

// The layer view's rules that need no window: zoom steps and the zoom combo's text, where the
// base picture sits in the view, the selection frame's handles and resizing, and where a new
// layer goes.

#include <optional>
#include <string>

#include "LayerModel.h"

// Zoom limits of the view and the wheel's factor.
inline constexpr double MinViewScale = 0.2;
inline constexpr double MaxViewScale = 20;
inline constexpr double WheelScaleFactor = 1.1;

// Wheel down zooms in (x 1.1, at most 20); wheel up zooms out (/ 1.1, at least 0.2).
double WheelDownScale(double scale);
double WheelUpScale(double scale);
// round(scale x 100) followed by "%".
std::string ScaleText(double scale);

struct TScaleEdit {
    double Scale = 1;
    std::string Text;  // n followed by "%"
    int Caret = 0;     // just before the "%"
};

// The zoom combo's text after an edit: every "%" and every blank removed; nothing happens when
// nothing is left. A whole number 1 .. 2000 becomes the scale (n / 100); anything else (too big,
// too small, not a number) restores the current scale's percentage.
std::optional<TScaleEdit> ParseScaleText(const std::string& text, double currentScale);

// Where a w x h base picture lands in a view of viewWidth x viewHeight at scale: centred when it
// is smaller than the view in a direction, else scrolled by scrollX / scrollY view pixels
// (clamped to the picture).
TViewMapping ViewMapping(int baseWidth, int baseHeight, int viewWidth, int viewHeight, double scale,
                         double scrollX, double scrollY);
// The base-picture point under the view point (x, y).
void ViewToBase(const TViewMapping& m, double x, double y, double* baseX, double* baseY);

// The selection frame's handles, in view coordinates.
enum class FrameHandle { None, Move, Left, Top, Right, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };
inline constexpr int FrameHandleSize = 3;
// The handle under the view point for a frame at rect (view coordinates): the corners and the
// edges within FrameHandleSize pixels, Move inside, None outside.
FrameHandle HitTestFrame(const TFloatRect& rect, double x, double y, int handleSize = FrameHandleSize);
// The rectangle proposed when handle is dragged by (dx, dy) base units from the frame's
// rectangle at the start of the drag; a dragged edge stops 1 unit before the opposite one.
TFloatRect DragFrame(const TFloatRect& start, FrameHandle handle, double dx, double dy);
// The frame's resizing rule: with Ctrl held on a resize (not a move) the rectangle grows or
// shrinks symmetrically about old's centre, each half-size at least 2; otherwise proposed.
TFloatRect ResizeAboutCentre(const TFloatRect& old, const TFloatRect& proposed, FrameHandle handle,
                             bool ctrl);

// A new layer of w x h centred on the base point (x, y): (x - w/2, y - h/2, x + w/2, y + h/2).
TFloatRect LayerLocationAt(double x, double y, int w, int h);
// The master alpha a freshly added picture layer gets from the current one a: a div 2 + a div 4.
int AddedMasterAlpha(int current);
// The magnifier's place: 64 x 64 around the base point (x, y).
TFloatRect MagnifierLocationAt(double x, double y);

/*
 * Pure functions for the layer view, with no state of their own: stepping and parsing the zoom,
 * mapping between view and base-picture coordinates, finding and dragging the selection frame's
 * handles, and placing new layers. ViewMapping yields the scale and offsets that ViewToBase
 * inverts. HitTestFrame picks a handle, DragFrame moves that handle's edges by a drag delta, and
 * ResizeAboutCentre can turn such a proposed rectangle into one symmetric about the starting
 * frame's centre.
 */
#include "LayerGeometry.h"

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cerrno>
#include <cstdlib>

// Each step multiplies or divides by 1.1 and then clamps, so 19 steps in to 20.9, which is cut to
// 20.
double WheelDownScale(double scale) { return std::min(scale * WheelScaleFactor, MaxViewScale); }
double WheelUpScale(double scale) { return std::max(scale / WheelScaleFactor, MinViewScale); }

// lround rounds halves away from zero, so 0.125 gives "13%".
std::string ScaleText(double scale) { return std::to_string(std::lround(scale * 100)) + "%"; }

std::optional<TScaleEdit> ParseScaleText(const std::string& text, double currentScale) {
    // Removing every '%', space and tab first lets "75 %" and " 75%" both parse as "75".
    std::string rest;
    for (char c : text)
        if (c != '%' && c != ' ' && c != '\t') rest += c;
    if (rest.empty()) return std::nullopt;
    // -1 stands for "not a number": it fails the 1 .. 2000 test below, so the current scale is
    // restored.
    long n = -1;
    {
        char* end = nullptr;
        // errno is cleared so that an ERANGE from strtol on overflowing digits can be told apart
        // from a stale value.
        errno = 0;
        // strtol skips leading whitespace such as '\n', which survives the stripping above; the
        // first-character test that follows rejects it, and a lone "-" fails because end stays on
        // the sign.
        long v = std::strtol(rest.c_str(), &end, 10);
        // A whole decimal number only: "75x", "7.5" and overflowing digits are not numbers.
        if (end && *end == '\0' && errno == 0 && (std::isdigit(uint8_t(rest[0])) || rest[0] == '-' || rest[0] == '+'))
            n = v;
    }
    TScaleEdit edit;
    // "150" gives scale 1.5; "0" and "2500" fall through to the current scale.
    if (n >= 1 && n <= 2000) {
        edit.Scale = n / 100.0;
    } else {
        // With currentScale 1.5 the text becomes "150%".
        n = std::lround(currentScale * 100);
        edit.Scale = currentScale;
    }
    edit.Text = std::to_string(n) + "%";
    // For "150%" (size 4) the caret is 3, just before the '%'.
    edit.Caret = int(edit.Text.size()) - 1;
    return edit;
}

TViewMapping ViewMapping(int baseWidth, int baseHeight, int viewWidth, int viewHeight, double scale,
                         double scrollX, double scrollY) {
    // Centred content gets a positive offset, for example (300 - 200) / 2 = 50. Larger content
    // gets a negative offset equal to the scroll, clamped to 0 .. content - view: content 200,
    // view 150 and scroll 80 give -50.
    auto offset = [](double content, int view, double scroll) {
        if (content <= view) return (view - content) / 2;
        return -std::clamp(scroll, 0.0, content - view);
    };
    return {scale, offset(baseWidth * scale, viewWidth, scrollX), offset(baseHeight * scale, viewHeight, scrollY)};
}

// Exact inverse of the mapping: view x = base x * Scale + OffsetX.
void ViewToBase(const TViewMapping& m, double x, double y, double* baseX, double* baseY) {
    *baseX = (x - m.OffsetX) / m.Scale;
    *baseY = (y - m.OffsetY) / m.Scale;
}

FrameHandle HitTestFrame(const TFloatRect& r, double x, double y, int handleSize) {
    const double h = handleSize;
    // Anything more than h outside the rectangle is rejected before the edges are examined.
    if (x < r.Left - h || x > r.Right + h || y < r.Top - h || y > r.Bottom + h) return FrameHandle::None;
    const bool left = std::abs(x - r.Left) <= h, right = std::abs(x - r.Right) <= h;
    const bool top = std::abs(y - r.Top) <= h, bottom = std::abs(y - r.Bottom) <= h;
    // Corners are tested before edges, and left before right and top before bottom. This decides
    // the ties on a frame narrower than 2h, where both sides match.
    if (top && left) return FrameHandle::TopLeft;
    if (top && right) return FrameHandle::TopRight;
    if (bottom && left) return FrameHandle::BottomLeft;
    if (bottom && right) return FrameHandle::BottomRight;
    if (left) return FrameHandle::Left;
    if (right) return FrameHandle::Right;
    if (top) return FrameHandle::Top;
    if (bottom) return FrameHandle::Bottom;
    if (r.Contains(x, y)) return FrameHandle::Move;
    return FrameHandle::None;
}

TFloatRect DragFrame(const TFloatRect& s, FrameHandle handle, double dx, double dy) {
    TFloatRect r = s;
    const bool left = handle == FrameHandle::Left || handle == FrameHandle::TopLeft || handle == FrameHandle::BottomLeft;
    const bool right = handle == FrameHandle::Right || handle == FrameHandle::TopRight || handle == FrameHandle::BottomRight;
    const bool top = handle == FrameHandle::Top || handle == FrameHandle::TopLeft || handle == FrameHandle::TopRight;
    const bool bottom = handle == FrameHandle::Bottom || handle == FrameHandle::BottomLeft || handle == FrameHandle::BottomRight;
    // A move shifts all four edges, so the size is kept exactly.
    if (handle == FrameHandle::Move) return {s.Left + dx, s.Top + dy, s.Right + dx, s.Bottom + dy};
    // A dragged edge cannot cross the opposite one: with Left 10, Right 50 and dx 100, Left stops
    // at 49.
    if (left) r.Left = std::min(s.Left + dx, s.Right - 1);
    if (right) r.Right = std::max(s.Right + dx, s.Left + 1);
    if (top) r.Top = std::min(s.Top + dy, s.Bottom - 1);
    if (bottom) r.Bottom = std::max(s.Bottom + dy, s.Top + 1);
    return r;
}

TFloatRect ResizeAboutCentre(const TFloatRect& o, const TFloatRect& n, FrameHandle handle, bool ctrl) {
    // Without Ctrl, and for a move or no handle, the proposed rectangle is returned untouched.
    if (!ctrl || handle == FrameHandle::Move || handle == FrameHandle::None) return n;
    const double cx = (o.Left + o.Right) / 2, cy = (o.Top + o.Bottom) / 2;
    // The half-size of a direction no handle touches stays the old one, so an edge drag changes
    // only one dimension.
    double hw = (o.Right - o.Left) / 2, hh = (o.Bottom - o.Top) / 2;
    switch (handle) {
    case FrameHandle::Left: hw = cx - n.Left; break;
    case FrameHandle::Top: hh = cy - n.Top; break;
    // Old 0 .. 100 (centre 50) with Right dragged to 120 gives hw 70, so the result spans -20 ..
    // 120.
    case FrameHandle::Right: hw = n.Right - cx; break;
    case FrameHandle::Bottom: hh = n.Bottom - cy; break;
    case FrameHandle::TopLeft: hw = cx - n.Left; hh = cy - n.Top; break;
    case FrameHandle::TopRight: hw = n.Right - cx; hh = cy - n.Top; break;
    case FrameHandle::BottomLeft: hw = cx - n.Left; hh = n.Bottom - cy; break;
    case FrameHandle::BottomRight: hw = n.Right - cx; hh = n.Bottom - cy; break;
    default: break;
    }
    // This also catches an edge dragged past the centre, where the half-size would be negative.
    hw = std::max(hw, 2.0);
    hh = std::max(hh, 2.0);
    return {cx - hw, cy - hh, cx + hw, cy + hh};
}

TFloatRect LayerLocationAt(double x, double y, int w, int h) {
    // Dividing by 2.0 keeps odd sizes exact: w 5 at x 10 spans 7.5 .. 12.5.
    return {x - w / 2.0, y - h / 2.0, x + w / 2.0, y + h / 2.0};
}

// Integer halves and quarters: 255 gives 127 + 63 = 190, and 3 gives 1 + 0 = 1.
int AddedMasterAlpha(int current) { return current / 2 + current / 4; }

// The rectangle is in base coordinates, so its size in the view grows with the scale.
TFloatRect MagnifierLocationAt(double x, double y) { return {x - 32, y - 32, x + 32, y + 32}; }

#include "Gradient.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kivo/imaging/Parallel.h"

// The names are marked for the translations (lupdate); the layer dialog shows them in the
// language installed. This library has no Qt: the mark is the text itself.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif

const std::array<const char*, GradientStyleCount> GradientStyleNames = {
    QT_TRANSLATE_NOOP("TLayerForm", "랜덤"),
    QT_TRANSLATE_NOOP("TLayerForm", "광선 - 중심"),
    QT_TRANSLATE_NOOP("TLayerForm", "광선 - 위로"),
    QT_TRANSLATE_NOOP("TLayerForm", "광선 - 아래로"),
    QT_TRANSLATE_NOOP("TLayerForm", "광선 - 좌로"),
    QT_TRANSLATE_NOOP("TLayerForm", "광선 - 우로"),
    QT_TRANSLATE_NOOP("TLayerForm", "광선 - 위 -> 좌"),
    QT_TRANSLATE_NOOP("TLayerForm", "광선 - 위 -> 우"),
    QT_TRANSLATE_NOOP("TLayerForm", "광선 - 아래 -> 좌"),
    QT_TRANSLATE_NOOP("TLayerForm", "광선 - 아래 -> 우"),
    QT_TRANSLATE_NOOP("TLayerForm", "직선 - 수평"),
    QT_TRANSLATE_NOOP("TLayerForm", "직선 - 수직"),
    QT_TRANSLATE_NOOP("TLayerForm", "반사 - 수평"),
    QT_TRANSLATE_NOOP("TLayerForm", "반사 - 수직"),
    QT_TRANSLATE_NOOP("TLayerForm", "대각 - 앞으로"),
    QT_TRANSLATE_NOOP("TLayerForm", "대각 - 뒤로"),
    QT_TRANSLATE_NOOP("TLayerForm", "대각 - 앞으로"),
    QT_TRANSLATE_NOOP("TLayerForm", "대각 - 뒤로"),
    QT_TRANSLATE_NOOP("TLayerForm", "화살 - 좌"),
    QT_TRANSLATE_NOOP("TLayerForm", "화살 - 우"),
    QT_TRANSLATE_NOOP("TLayerForm", "화살 - 위로"),
    QT_TRANSLATE_NOOP("TLayerForm", "화살 - 아래로"),
    QT_TRANSLATE_NOOP("TLayerForm", "다이아몬드"),
    QT_TRANSLATE_NOOP("TLayerForm", "나비 ")};

namespace {

// The random style's field: a coarse grid of values from the program's linear congruential
// sequence (fixed seed, so the picture is the same every time), smoothly interpolated.
class TRandomField {
public:
    TRandomField() {
        uint32_t seed = 0x4B49564Fu;
        for (double& v : Values) {
            seed = seed * 134775813u + 1u;
            v = double(uint64_t(seed) * 1000u >> 32) / 999.0;
        }
    }
    // u, v in 0..1 across the picture.
    double At(double u, double v) const {
        const double gx = u * (Columns - 1), gy = v * (Rows - 1);
        const int x0 = std::min(int(gx), Columns - 2), y0 = std::min(int(gy), Rows - 2);
        auto smooth = [](double f) { return f * f * (3 - 2 * f); };
        const double fx = smooth(gx - x0), fy = smooth(gy - y0);
        auto value = [&](int x, int y) { return Values[size_t(y * Columns + x)]; };
        const double top = value(x0, y0) * (1 - fx) + value(x0 + 1, y0) * fx;
        const double bottom = value(x0, y0 + 1) * (1 - fx) + value(x0 + 1, y0 + 1) * fx;
        return top * (1 - fy) + bottom * fy;
    }

private:
    static constexpr int Columns = 7, Rows = 6;
    std::array<double, Columns * Rows> Values{};
};

// Position 0..1 of the point (x, y) of a w x h picture (pixel centres) in the style.
double StylePosition(int style, double x, double y, double w, double h, const TRandomField& field) {
    const double u = x / w, v = y / h;              // 0..1
    const double du = 2 * u - 1, dv = 2 * v - 1;    // -1..1 from the centre
    auto radial = [&](double ox, double oy) {
        // Distance from the origin (in pixels) over the farthest corner's.
        const double px = ox * w, py = oy * h;
        const double far = std::max({std::hypot(px, py), std::hypot(w - px, py), std::hypot(px, h - py),
                                     std::hypot(w - px, h - py)});
        return std::hypot(x - px, y - py) / far;
    };
    switch (style) {
    case 0: return field.At(u, v);
    case 1: return radial(0.5, 0.5);
    case 2: return radial(0.5, 0);
    case 3: return radial(0.5, 1);
    case 4: return radial(0, 0.5);
    case 5: return radial(1, 0.5);
    case 6: return radial(0, 0);
    case 7: return radial(1, 0);
    case 8: return radial(0, 1);
    case 9: return radial(1, 1);
    case 10: return u;
    case 11: return v;
    case 12: return std::abs(du);
    case 13: return std::abs(dv);
    case 14: return (u + v) / 2;              // top-left to bottom-right
    case 15: return (1 - u + v) / 2;          // top-right to bottom-left
    case 16: return (2 - u - v) / 2;          // bottom-right to top-left
    case 17: return (1 + u - v) / 2;          // bottom-left to top-right
    case 18: return (1 + u - std::abs(dv)) / 2;        // chevrons pointing left
    case 19: return (2 - u - std::abs(dv)) / 2;        // pointing right
    case 20: return (1 + v - std::abs(du)) / 2;        // pointing up
    case 21: return (2 - v - std::abs(du)) / 2;        // pointing down
    case 22: return (std::abs(du) + std::abs(dv)) / 2;  // diamonds about the centre
    case 23: {
        // Wings to the left and right of the centre: the colour follows the angle, so every
        // line through the centre keeps one colour.
        const double ax = std::abs(du), ay = std::abs(dv);
        return ax + ay > 0 ? ay / (ax + ay) : 0;
    }
    default: return u;
    }
}

}  // namespace

void PaintGradient(TBitmap32& picture, const TGradientSettings& s) {
    if (picture.Empty()) return;
    // The colours along t (with shift and rotation applied) as a table of 1024 steps.
    constexpr int Steps = 1024;
    std::vector<uint32_t> colours(Steps + 1);
    const double mid = std::clamp(0.5 + s.Shift / 200.0, 0.01, 0.99);
    const double turn = std::clamp(s.Rotation, -100, 100) / 100.0;
    for (int i = 0; i <= Steps; ++i) {
        double t = double(i) / Steps;
        t = t < mid ? 0.5 * t / mid : 0.5 + 0.5 * (t - mid) / (1 - mid);
        double c = std::fmod(t + turn + 2, 2.0);  // 0..2: begin -> end -> begin
        if (c > 1) c = 2 - c;
        uint32_t out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const double a = (s.BeginColour >> shift) & 255, b = (s.EndColour >> shift) & 255;
            out |= uint32_t(std::lround(a + (b - a) * c)) << shift;
        }
        colours[size_t(i)] = out;
    }
    static const TRandomField field;
    const double w = picture.Width, h = picture.Height;
    kivo::ParallelRows(picture.Height, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            uint32_t* row = picture.Row(y);
            for (int x = 0; x < picture.Width; ++x) {
                const double t = std::clamp(StylePosition(s.Style, x + 0.5, y + 0.5, w, h, field), 0.0, 1.0);
                row[x] = colours[size_t(std::lround(t * Steps))];
            }
        }
    });
}

void StepGradientRotation(int& rotation, int& direction) {
    if (rotation <= -100) direction = 1;
    if (rotation >= 100) direction = -1;
    rotation += direction;
}

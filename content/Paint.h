#pragma once

// Drawing helpers of the content generator: deterministic noise (the same content on every
// machine), colours, and shapes as signed distances, so that every edge is antialiased.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace paint {

inline uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

inline double Lattice(int x, int y, uint32_t seed) { return (Hash(x, y, seed) & 0xFFFF) / 65535.0; }

// Value noise; with period > 0 the lattice repeats every `period` cells along x, so noise
// sampled along a tiled edge piece joins its next copy without a seam.
inline double ValueNoise(double x, double y, uint32_t seed, int period = 0) {
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    double fx = x - x0, fy = y - y0;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    auto wrap = [period](int v) { return period > 0 ? ((v % period) + period) % period : v; };
    const int xa = wrap(x0), xb = wrap(x0 + 1);
    double a = Lattice(xa, y0, seed), b = Lattice(xb, y0, seed);
    double c = Lattice(xa, y0 + 1, seed), d = Lattice(xb, y0 + 1, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

inline double Fbm(double x, double y, uint32_t seed, int octaves, int period = 0) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * ValueNoise(x, y, seed + uint32_t(i) * 101, period);
        norm += amp;
        x *= 2;
        y *= 2;
        period *= 2;
        amp *= 0.5;
    }
    return sum / norm;
}

struct Rgb {
    double R = 0, G = 0, B = 0;
};

inline Rgb Mix(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}
inline Rgb Scale(Rgb a, double k) { return {a.R * k, a.G * k, a.B * k}; }
inline Rgb Add(Rgb a, double v) { return {a.R + v, a.G + v, a.B + v}; }

// A colour with coverage (0 clear .. 1 opaque), for layering shapes.
struct Rgba {
    Rgb C;
    double A = 0;
};

// src over dst.
inline Rgba Over(Rgba dst, Rgb src, double a) {
    a = std::clamp(a, 0.0, 1.0);
    const double out = a + dst.A * (1 - a);
    if (out <= 0) return {};
    auto ch = [&](double s, double d) { return (s * a + d * dst.A * (1 - a)) / out; };
    return {{ch(src.R, dst.C.R), ch(src.G, dst.C.G), ch(src.B, dst.C.B)}, out};
}

inline double Smooth(double e0, double e1, double x) {
    double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}
// The size of one output pixel in the units a picture is drawn in. A picture designed at one
// size and drawn at a larger one (a border designed at 640 × 480, shipped at 4000 × 3000) keeps
// its edges one output pixel soft instead of growing blurred. The generator draws one picture at
// a time and sets it for that picture.
inline double PixelSize = 1.0;

// Coverage of a shape at signed distance d (negative inside), soft over `soft` units, or over one
// output pixel.
inline double Fill(double d, double soft) { return std::clamp(0.5 - d / soft, 0.0, 1.0); }
inline double Fill(double d) { return Fill(d, PixelSize); }

// Signed distances (negative inside).
inline double Circle(double x, double y, double cx, double cy, double r) {
    return std::hypot(x - cx, y - cy) - r;
}
inline double Box(double x, double y, double cx, double cy, double hw, double hh, double r = 0) {
    const double qx = std::abs(x - cx) - hw + r, qy = std::abs(y - cy) - hh + r;
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
}
// Whether (x, y) is inside a heart of the given size centred on (cx, cy), point down
// ((u² + v² − 1)³ − u² v³ ≤ 0); callers supersample it.
inline bool InHeart(double x, double y, double cx, double cy, double size) {
    const double u = (x - cx) / size * 1.25, v = (cy - y) / size * 1.25 + 0.15;
    const double a = u * u + v * v - 1;
    return a * a * a - u * u * v * v * v <= 0;
}
// The same heart as a signed distance (negative inside), estimated from its implicit function
// and its gradient, for antialiased edges without supersampling.
inline double HeartDistance(double x, double y, double cx, double cy, double size) {
    const double k = 1.25 / size;
    const double u = (x - cx) * k, v = (cy - y) * k + 0.15;
    const double a = u * u + v * v - 1;
    const double f = a * a * a - u * u * v * v * v;
    const double fu = 6 * a * a * u - 2 * u * v * v * v, fv = 6 * a * a * v - 3 * u * u * v * v;
    const double gradient = std::hypot(fu, fv) * k;  // per design unit
    if (gradient < 1e-9) return f <= 0 ? -1 : 1;
    return f / gradient;
}
// A five-pointed star (outer radius r, inner radius r·k), point up.
inline double Star(double x, double y, double cx, double cy, double r, double k = 0.45) {
    const double pi = 3.14159265358979;
    double a = std::atan2(x - cx, cy - y);
    double d = std::hypot(x - cx, y - cy);
    const double sector = 2 * pi / 5;
    a = std::fmod(std::fabs(a), sector);
    if (a > sector / 2) a = sector - a;
    // Point on the star's edge between the tip (angle 0, r) and the notch (sector/2, r·k).
    const double tx = 0, ty = r, nx = r * k * std::sin(sector / 2), ny = r * k * std::cos(sector / 2);
    const double px = d * std::sin(a), py = d * std::cos(a);
    const double ex = nx - tx, ey = ny - ty;
    const double cross = (px - tx) * ey - (py - ty) * ex;
    const double len = std::hypot(ex, ey);
    return -cross / len;
}

inline uint8_t Byte(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace paint

// The photo frames the program ships. Each frame is painted as a whole small frame around a
// square opening one edge piece long; the corners and one piece of each edge are then cut from
// it by the frame file's header. Tiled frames paint their edges with patterns that repeat with
// the piece's length (measured from the corner, where the composition starts its copies), so the
// copies join without a seam; stretched frames paint their edges as a profile across the edge
// that does not change along it, so stretching keeps it sharp.

#include "Content.h"

#include <cmath>
#include <cstring>
#include <iconv.h>
#include <string>
#include <vector>

#include "FrameWriter.h"

// The frame names are marked for the translations (lupdate); the frame dialog shows them in the
// language installed. The generator has no Qt: the mark is the text itself.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif
#include "Paint.h"

using namespace paint;

namespace {

constexpr double Pi = 3.14159265358979;

// Where a point of the frame lies: the side it belongs to (split at the corners' diagonals),
// its distance d from the outer edge across that side (t the side's thickness, u = d / t), and
// its position s along the side, counted from the end of the first corner.
struct FrameGeo {
    double X = 0, Y = 0;
    int W = 0, H = 0;
    int L = 0, T = 0, R = 0, B = 0, P = 0;
    enum Side { Top, Bottom, Left, Right } Side = Top;
    double D = 0, Thick = 1, U = 0, S = 0;
    bool Corner = false;
    // Lighting of a bevel lit from the top left: +1 top and left, −1 bottom and right.
    double Light() const { return Side == Top || Side == Left ? 1.0 : -1.0; }
    bool Horizontal() const { return Side == Top || Side == Bottom; }
};

FrameGeo Locate(double x, double y, int W, int H, int L, int T, int R, int B, int P) {
    FrameGeo g;
    g.X = x, g.Y = y, g.W = W, g.H = H, g.L = L, g.T = T, g.R = R, g.B = B, g.P = P;
    const double dl = x, dt = y, dr = W - x, db = H - y;
    const double nl = dl / L, nt = dt / T, nr = dr / R, nb = db / B;
    const double m = std::min({nl, nt, nr, nb});
    if (m == nt) g.Side = FrameGeo::Top, g.D = dt, g.Thick = T, g.S = x - L;
    else if (m == nb) g.Side = FrameGeo::Bottom, g.D = db, g.Thick = B, g.S = x - L;
    else if (m == nl) g.Side = FrameGeo::Left, g.D = dl, g.Thick = L, g.S = y - T;
    else g.Side = FrameGeo::Right, g.D = dr, g.Thick = R, g.S = y - T;
    g.U = g.D / g.Thick;
    g.Corner = (x < L || x > W - R) && (y < T || y > H - B);
    return g;
}

// Position within the repeat, 0 .. period.
double Wrap(double s, double period) { return s - period * std::floor(s / period); }
// Distance to the nearest multiple of period.
double ToMultiple(double s, double period) {
    const double w = Wrap(s, period);
    return std::min(w, period - w);
}

const Rgb White{255, 255, 255};

// The outer corners of the centre of a corner block, for corner ornaments.
void CornerCentre(const FrameGeo& g, double* cx, double* cy) {
    *cx = g.X < g.L ? g.L / 2.0 : g.W - g.R / 2.0;
    *cy = g.Y < g.T ? g.T / 2.0 : g.H - g.B / 2.0;
}

// ---- the frames ------------------------------------------------------------------------------

Rgba Wood(const FrameGeo& g) {
    const double u = g.U;
    // Grain: streaks along the edge, varying across it only (stretch-safe).
    const double grain = Fbm(g.D * 0.45, 3.0 + int(g.Side), 71, 5);
    const double ring = 0.5 + 0.5 * std::sin(g.D * 0.9 + grain * 9.0);
    Rgb c = Mix(Rgb{92, 54, 28}, Rgb{156, 101, 56}, 0.35 + 0.45 * grain + 0.2 * ring);
    // Profile: rounded outer lip, flat, a cove, then the inner lip.
    double shade = 0;
    if (u < 0.14) shade = -0.35 + 0.35 * std::sin(u / 0.14 * Pi * 0.5);
    else if (u > 0.62 && u < 0.86) shade = 0.22 * g.Light() * std::sin((u - 0.62) / 0.24 * Pi);
    else if (u >= 0.86) shade = 0.18 * g.Light() - 0.25 * Smooth(0.95, 1.0, u);
    shade += 0.06 * g.Light();
    c = Scale(c, 1.0 + shade);
    // The mitre joint of the corners, a fine dark line.
    if (g.Corner) {
        const double a = g.X < g.L ? g.X : g.W - g.X, b = g.Y < g.T ? g.Y : g.H - g.Y;
        c = Mix(c, Scale(c, 0.55), Fill(std::abs(a - b) - 0.4));
    }
    return {c, 1};
}

Rgba Gold(const FrameGeo& g) {
    const double u = g.U;
    // Three rounded mouldings: brightness follows each one's curvature, lit from the top left.
    const double ridge = std::sin(Wrap(u * 3.2, 1.0) * Pi);
    const double slope = std::cos(Wrap(u * 3.2, 1.0) * Pi) * g.Light();
    Rgb c = Mix(Rgb{128, 92, 28}, Rgb{236, 198, 92}, 0.35 + 0.45 * ridge + 0.25 * slope);
    c = Mix(c, Rgb{255, 240, 190}, std::pow(std::max(0.0, ridge * (0.6 + 0.4 * slope)), 8) * 0.8);
    // Gilding worn through to the red bole here and there.
    const double wear = Fbm(g.D * 0.3, int(g.Side) * 5.0, 13, 4);
    c = Mix(c, Rgb{150, 70, 40}, Smooth(0.72, 0.8, wear) * 0.35);
    // A red velvet slip next to the picture.
    if (u > 0.86) c = Mix(c, Scale(Rgb{120, 20, 30}, 1.0 + 0.15 * g.Light()), Smooth(0.86, 0.88, u));
    if (u < 0.04) c = Scale(c, 0.6 + u / 0.04 * 0.4);
    if (g.Corner) {
        const double a = g.X < g.L ? g.X : g.W - g.X, b = g.Y < g.T ? g.Y : g.H - g.Y;
        c = Mix(c, Scale(c, 0.6), Fill(std::abs(a - b) - 0.4));
    }
    return {c, 1};
}

Rgba Film(const FrameGeo& g) {
    Rgb c = Add(Rgb{22, 20, 18}, 10 * (Fbm(g.X * 0.2, g.Y * 0.2, 5, 3) - 0.5));
    if (!g.Horizontal() || g.Corner) return {c, 1};
    // Sprocket holes: one per piece, centred in the band near the outer edge.
    const double s = Wrap(g.S, g.P) - g.P / 2.0;
    const double hole = Box(s, g.D, 0, g.Thick * 0.42, g.P * 0.22, g.Thick * 0.2, 2.0);
    const double a = Fill(hole);
    // Holes show what lies behind the strip.
    return {Mix(c, White, a), 1 - a};
}

Rgba Instant(const FrameGeo& g) {
    Rgb c = Add(Rgb{247, 245, 239}, 2 * (Fbm(g.D * 0.5, int(g.Side), 17, 3) - 0.5));
    // A hint of shadow where the print sits in its card, and a soft grey outer edge.
    c = Scale(c, 1.0 - 0.10 * Smooth(0.0, 4.0, g.D - (g.Thick - 4)));
    c = Scale(c, 0.85 + 0.15 * Smooth(0.0, 1.5, g.D));
    return {c, 1};
}

Rgba Torn(const FrameGeo& g) {
    // The torn outer edge, repeating with the piece along each side.
    const double period = g.P;
    auto tear = [&](double s, int seed) {
        return 5.0 + 9.0 * Fbm(Wrap(s, period) / period * 6.0, 0.5, uint32_t(seed), 4, 6);
    };
    const double edge = tear(g.S, 91 + (g.Horizontal() ? 0 : 7));
    const double inside = g.D - edge;  // > 0 on the paper
    Rgb paper = Add(Rgb{243, 235, 214}, 10 * (Fbm(g.X * 0.08, g.Y * 0.08, 23, 4) - 0.5));
    // Fibres along the tear, lighter, and a soft shadow beyond it on the page.
    paper = Mix(paper, Rgb{252, 249, 240}, Smooth(4.0, 0.0, inside) * 0.8);
    const double a = Fill(-inside);
    const Rgb page = Scale(White, 1.0 - 0.12 * Smooth(-6.0, 0.0, inside + 2.0));
    Rgb c = Mix(page, paper, a);
    // A faint pencil line round the opening.
    c = Mix(c, Rgb{170, 160, 140}, Fill(std::abs(g.D - (g.Thick - 6)) - 0.5) * 0.5);
    return {c, a};
}

Rgba Rounded(const FrameGeo& g) {
    Rgb c = Mix(Rgb{150, 186, 222}, Rgb{196, 220, 240}, g.U);
    c = Scale(c, 1.0 + 0.05 * g.Light());
    // A white line round the opening.
    c = Mix(c, White, Fill(std::abs(g.D - (g.Thick - 5)) - 1.0));
    double a = 1;
    if (g.Corner) {
        const double radius = 26;
        double cx = g.X < g.L ? radius : g.W - radius, cy = g.Y < g.T ? radius : g.H - radius;
        if ((g.X < cx) == (g.X < g.L) && (g.Y < cy) == (g.Y < g.T))
            a = Fill(Circle(g.X, g.Y, cx, cy, radius));
    }
    return {Mix(White, c, a), a};
}

Rgba Ebony(const FrameGeo& g) {
    const double u = g.U;
    Rgb c = Rgb{24, 21, 20};
    // A glossy highlight along the rounded body.
    const double hl = std::exp(-std::pow((u - 0.35) / 0.1, 2)) * (g.Light() > 0 ? 1.0 : 0.4);
    c = Mix(c, Rgb{120, 115, 112}, hl * 0.6);
    // A gold fillet between the body and the picture.
    c = Mix(c, Mix(Rgb{170, 130, 50}, Rgb{240, 210, 120}, 0.5 + 0.5 * g.Light() * std::cos((u - 0.8) * 60)),
            Fill(std::abs(u - 0.8) * g.Thick - 1.6));
    if (g.Corner) {
        const double a = g.X < g.L ? g.X : g.W - g.X, b = g.Y < g.T ? g.Y : g.H - g.Y;
        c = Mix(c, Rgb{60, 55, 50}, Fill(std::abs(a - b) - 0.3) * 0.6);
    }
    return {c, 1};
}

Rgba Silver(const FrameGeo& g) {
    const double u = g.U;
    const double brushed = Fbm(g.D * 2.0, int(g.Side) * 3.0, 29, 3);
    double level = 175 + 40 * std::sin(u * Pi) * (0.6 + 0.4 * g.Light()) + 24 * (brushed - 0.5);
    if (u > 0.85) level -= 50 * g.Light() * Smooth(0.85, 0.9, u);
    if (u < 0.06) level *= 0.7 + 5 * u;
    Rgb c{level * 0.97, level * 0.99, level * 1.03};
    if (g.Corner) {
        const double a = g.X < g.L ? g.X : g.W - g.X, b = g.Y < g.T ? g.Y : g.H - g.Y;
        c = Mix(c, Scale(c, 0.7), Fill(std::abs(a - b) - 0.4));
    }
    return {c, 1};
}

Rgba Gingham(const FrameGeo& g) {
    // Stripes every 12 pixels across and along the edge; the piece (48) holds four.
    auto band = [](double v) { return Wrap(v, 12.0) < 6.0 ? 1.0 : 0.0; };
    double along = band(g.Horizontal() ? g.X - g.L : g.Y - g.T);
    double across = band(g.Horizontal() ? g.Y : g.X);
    if (g.Side == FrameGeo::Bottom) across = band(g.H - g.Y);
    if (g.Side == FrameGeo::Right) across = band(g.W - g.X);
    const double red = (along + across) / 2;
    Rgb c = Mix(Rgb{252, 250, 246}, Rgb{206, 48, 56}, red * 0.85);
    if (g.Corner) {
        // A red block with white stitches.
        double cx, cy;
        CornerCentre(g, &cx, &cy);
        const double box = Box(g.X, g.Y, cx, cy, g.L / 2.0 - 1, g.T / 2.0 - 1, 4);
        c = Rgb{196, 36, 44};
        const double stitch = std::abs(box + 5) < 1.0 && Wrap(g.X + g.Y, 8) < 4 ? 1 : 0;
        c = Mix(c, White, stitch);
        c = Mix(Rgb{252, 250, 246}, c, Fill(box));
    }
    // A thin red line round the opening.
    c = Mix(c, Rgb{170, 30, 40}, Fill(std::abs(g.D - (g.Thick - 1.5)) - 1.0));
    return {c, 1};
}

// A five-petal flower centred on (cx, cy); rotation a.
Rgba Flower(Rgba under, double x, double y, double cx, double cy, double r, Rgb petal, double a) {
    double cover = 0;
    for (int i = 0; i < 5; ++i) {
        const double ang = a + i * 2 * Pi / 5;
        cover = std::max(cover, Fill(Circle(x, y, cx + r * 0.55 * std::sin(ang), cy - r * 0.55 * std::cos(ang), r * 0.45)));
    }
    const double shade = 1.0 - 0.25 * std::hypot(x - cx, y - cy) / r;
    under = Over(under, Scale(petal, shade), cover);
    return Over(under, Rgb{250, 200, 60}, Fill(Circle(x, y, cx, cy, r * 0.25)));
}

Rgba Flowers(const FrameGeo& g) {
    Rgb c = Mix(Rgb{232, 242, 220}, Rgb{212, 232, 200}, Fbm(g.X * 0.05, g.Y * 0.05, 41, 3));
    Rgba out{c, 1};
    if (g.Corner) {
        double cx, cy;
        CornerCentre(g, &cx, &cy);
        out = Over(out, Rgb{90, 150, 80}, Fill(Circle(g.X, g.Y, cx, cy, g.L * 0.46)) * 0.35);
        out = Flower(out, g.X, g.Y, cx, cy, g.L * 0.4, Rgb{230, 90, 120}, 0.3);
    } else {
        // Two flowers per piece, and a leafy vine between them.
        const double s = Wrap(g.S, g.P);
        const double mid = g.Thick / 2;
        const double vine = std::abs(g.D - mid - 6 * std::sin(s / g.P * 4 * Pi)) - 1.2;
        out = Over(out, Rgb{80, 140, 70}, Fill(vine));
        for (int k = 0; k < 2; ++k) {
            const double fs = g.P * (0.25 + 0.5 * k);
            // Local coordinates: along the side and across it.
            const double lx = s, ly = g.D;
            out = Flower(out, lx, ly, fs, mid, g.Thick * 0.3, k ? Rgb{250, 210, 80} : Rgb{240, 130, 160}, 0.6 * k);
        }
    }
    out.C = Mix(out.C, Rgb{90, 140, 80}, Fill(std::abs(g.D - (g.Thick - 1.5)) - 1.0));
    out.C = Mix(out.C, Rgb{90, 140, 80}, Fill(std::abs(g.D - 1.5) - 1.0));
    return {out.C, 1};
}

Rgba Bamboo(const FrameGeo& g) {
    // A stalk along each side: round shading across it, rings (nodes) every piece.
    auto stalk = [&](double d, double s, double thick) {
        const double u = d / thick;
        Rgb c = Mix(Rgb{90, 130, 40}, Rgb{190, 210, 110}, std::sin(u * Pi) * 0.9 + 0.1 * (1 - u));
        c = Mix(c, Rgb{230, 235, 170}, std::exp(-std::pow((u - 0.35) / 0.08, 2)) * 0.5);
        const double node = ToMultiple(s, g.P);
        c = Mix(c, Rgb{70, 95, 30}, Fill(node - 1.2) * 0.9);
        c = Mix(c, Rgb{210, 220, 140}, Fill(std::abs(node - 3) - 0.8) * 0.6);
        c = Add(c, 10 * (Fbm(s * 0.05, d * 0.5, 61, 3, 0) - 0.5));
        return c;
    };
    if (!g.Corner) return {stalk(g.D, g.S, g.Thick), 1};
    // At the corners the horizontal stalk lies over the vertical one, bound with cord.
    const bool top = g.Y < g.T, left = g.X < g.L;
    const double dy = top ? g.Y : g.H - g.Y, dx = left ? g.X : g.W - g.X;
    Rgb c = stalk(dy, g.X - g.L, top ? g.T : g.B);
    const double cord = std::abs((g.X - (left ? 0 : g.W)) + (g.Y - (top ? 0 : g.H)) * ((left == top) ? -1 : 1)) ;
    c = Mix(c, Rgb{140, 100, 60}, Fill(std::abs(Wrap(cord, 7.0) - 3.5) - 1.2) * Fill(std::abs(dx - dy) - 8));
    return {c, 1};
}

Rgba Stamp(const FrameGeo& g) {
    // Perforations on the outer edge: half holes every piece along each side, in both
    // directions at the corners.
    auto holes = [&](double along, double across) {
        return Circle(Wrap(along, g.P), across, g.P / 2.0, -1.0, g.P * 0.3);
    };
    double hole = holes(g.X - g.L, g.Y);
    hole = std::min(hole, holes(g.X - g.L, g.H - g.Y));
    hole = std::min(hole, holes(g.Y - g.T, g.X));
    hole = std::min(hole, holes(g.Y - g.T, g.W - g.X));
    const double a = 1 - Fill(hole);
    Rgb c = Add(Rgb{250, 248, 242}, 5 * (Fbm(g.X * 0.1, g.Y * 0.1, 3, 3) - 0.5));
    // The stamp's printed border.
    c = Mix(c, Rgb{190, 50, 60}, Fill(std::abs(g.D - g.Thick * 0.62) - 1.6));
    c = Mix(c, Rgb{190, 50, 60}, Fill(std::abs(g.D - g.Thick * 0.9) - 0.6));
    return {Mix(Rgb{210, 214, 220}, c, a), a};
}

Rgba Candy(const FrameGeo& g) {
    // Diagonal red and white stripes, 20 pixels a pair (the piece holds two).
    const double v = g.Horizontal() ? (g.X - g.L) + (g.Side == FrameGeo::Top ? g.Y : g.H - g.Y)
                                    : (g.Y - g.T) + (g.Side == FrameGeo::Left ? g.X : g.W - g.X);
    const double w = Wrap(v, 20.0);
    const double stripe = Fill(std::abs(w - 10.0) - 5.0);
    Rgb c = Mix(Rgb{250, 250, 248}, Rgb{200, 24, 40}, stripe);
    // Rounded like a cane: shading across the band.
    c = Scale(c, 0.75 + 0.3 * std::sin(g.U * Pi));
    Rgba out{c, 1};
    if (g.Corner) {
        // A green bauble with a gold cap and a highlight.
        double cx, cy;
        CornerCentre(g, &cx, &cy);
        const double r = std::min(g.L, g.T) * 0.46;
        const double shade = 1.0 - 0.5 * Smooth(0, r, std::hypot(g.X - cx + r * 0.3, g.Y - cy + r * 0.3));
        out = Over(out, Scale(Rgb{30, 150, 70}, 0.5 + 0.6 * shade), Fill(Circle(g.X, g.Y, cx, cy, r)));
        out = Over(out, White, Fill(Circle(g.X, g.Y, cx - r * 0.35, cy - r * 0.35, r * 0.18), 2.0) * 0.8);
    }
    out.C = Mix(out.C, Rgb{220, 180, 70}, Fill(std::abs(g.D - (g.Thick - 1.5)) - 1.0));
    return {out.C, 1};
}

Rgba Hearts(const FrameGeo& g) {
    Rgb c = Mix(Rgb{248, 200, 214}, Rgb{244, 180, 200}, g.U);
    // Polka dots every 10 pixels, then a heart per piece.
    const double dot = Circle(Wrap(g.Horizontal() ? g.X - g.L : g.Y - g.T, 10.0), Wrap(g.D, 10.0), 5, 5, 1.3);
    c = Mix(c, White, Fill(dot) * 0.6);
    if (!g.Corner) {
        // One upright heart in the middle of each piece.
        const double base = g.S - Wrap(g.S, g.P) + g.P / 2.0;
        double cx = 0, cy = 0;
        switch (g.Side) {
            case FrameGeo::Top: cx = g.L + base, cy = g.T / 2.0; break;
            case FrameGeo::Bottom: cx = g.L + base, cy = g.H - g.B / 2.0; break;
            case FrameGeo::Left: cx = g.L / 2.0, cy = g.T + base; break;
            case FrameGeo::Right: cx = g.W - g.R / 2.0, cy = g.T + base; break;
        }
        if (InHeart(g.X, g.Y, cx, cy, g.Thick * 0.3)) c = Rgb{226, 60, 100};
    } else {
        double cx, cy;
        CornerCentre(g, &cx, &cy);
        if (InHeart(g.X, g.Y, cx, cy, std::min(g.L, g.T) * 0.4)) c = Rgb{200, 30, 70};
    }
    c = Mix(c, White, Fill(std::abs(g.D - (g.Thick - 2)) - 1.0));
    return {c, 1};
}

Rgba Mat(const FrameGeo& g) {
    const double d = g.D;
    Rgb c;
    if (d < 14) {
        // A slim walnut moulding outside.
        const double grain = Fbm(d * 0.6, int(g.Side) * 2.0, 83, 4);
        c = Mix(Rgb{60, 38, 24}, Rgb{110, 72, 44}, grain);
        c = Scale(c, 0.8 + 0.3 * std::sin(d / 14 * Pi) + 0.08 * g.Light());
    } else if (d < g.Thick - 7) {
        c = Add(Rgb{240, 234, 220}, 4 * (Fbm(g.X * 0.3, g.Y * 0.3, 7, 2) - 0.5));
        // The mat's shadow under the moulding.
        c = Scale(c, 1.0 - 0.15 * Smooth(5.0, 0.0, d - 14));
    } else {
        // The mat's bevelled cut: bright core, lit by side.
        c = Scale(Rgb{252, 250, 244}, g.Light() > 0 ? 1.0 : 0.84);
    }
    if (g.Corner && d >= 14) {
        const double a = g.X < g.L ? g.X : g.W - g.X, b = g.Y < g.T ? g.Y : g.H - g.Y;
        if (std::min(a, b) >= g.Thick - 7) c = Mix(c, Scale(c, 0.9), Fill(std::abs(a - b) - 0.4));
    }
    if (g.Corner && d < 14) {
        const double a = g.X < g.L ? g.X : g.W - g.X, b = g.Y < g.T ? g.Y : g.H - g.Y;
        c = Mix(c, Scale(c, 0.6), Fill(std::abs(a - b) - 0.4));
    }
    return {c, 1};
}

struct FrameStyle {
    const char* File;
    const char* Name;  // UTF-8; stored in code page 949
    int L, T, R, B, P;
    bool Stretch, Masked;
    Rgba (*Paint)(const FrameGeo&);
};

const FrameStyle Styles[] = {
    {"wood", QT_TRANSLATE_NOOP("TInputFrameForm", "원목 액자"), 36, 36, 36, 36, 40, true, false, Wood},
    {"gold", QT_TRANSLATE_NOOP("TInputFrameForm", "금박 액자"), 46, 46, 46, 46, 40, true, false, Gold},
    {"film", QT_TRANSLATE_NOOP("TInputFrameForm", "필름 스트립"), 14, 34, 14, 34, 24, false, true, Film},
    {"instant", QT_TRANSLATE_NOOP("TInputFrameForm", "즉석 사진"), 24, 24, 24, 84, 40, true, false, Instant},
    {"torn", QT_TRANSLATE_NOOP("TInputFrameForm", "찢어진 종이"), 40, 40, 40, 40, 96, false, true, Torn},
    {"rounded", QT_TRANSLATE_NOOP("TInputFrameForm", "둥근 모서리"), 30, 30, 30, 30, 40, true, true, Rounded},
    {"ebony", QT_TRANSLATE_NOOP("TInputFrameForm", "흑단 액자"), 32, 32, 32, 32, 40, true, false, Ebony},
    {"silver", QT_TRANSLATE_NOOP("TInputFrameForm", "은빛 액자"), 28, 28, 28, 28, 40, true, false, Silver},
    {"gingham", QT_TRANSLATE_NOOP("TInputFrameForm", "체크무늬"), 36, 36, 36, 36, 48, false, false, Gingham},
    {"flowers", QT_TRANSLATE_NOOP("TInputFrameForm", "꽃무늬"), 44, 44, 44, 44, 88, false, false, Flowers},
    {"bamboo", QT_TRANSLATE_NOOP("TInputFrameForm", "대나무"), 30, 30, 30, 30, 90, false, false, Bamboo},
    {"stamp", QT_TRANSLATE_NOOP("TInputFrameForm", "우표"), 30, 30, 30, 30, 20, false, true, Stamp},
    {"candy", QT_TRANSLATE_NOOP("TInputFrameForm", "크리스마스 캔디"), 28, 28, 28, 28, 40, false, false, Candy},
    {"hearts", QT_TRANSLATE_NOOP("TInputFrameForm", "하트"), 40, 40, 40, 40, 50, false, false, Hearts},
    {"mat", QT_TRANSLATE_NOOP("TInputFrameForm", "매트 액자"), 60, 60, 60, 60, 40, true, false, Mat},
};

std::string ToCp949(const std::string& utf8) {
    iconv_t cd = iconv_open("CP949", "UTF-8");
    if (cd == iconv_t(-1)) return utf8;
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size(), outLeft = out.size();
    char* o = out.data();
    const bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != size_t(-1);
    iconv_close(cd);
    if (!ok) return utf8;
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

int MakeFrames(const std::string& folder) {
    for (const FrameStyle& f : Styles) {
        const int W = f.L + f.P + f.R, H = f.T + f.P + f.B;
        BitmapHandle picture, mask;
        if (int status = L_CreateBitmap(&picture, 1, W, H, 24); status != SUCCESS) return status;
        if (int status = L_CreateBitmap(&mask, 1, W, H, 8); status != SUCCESS) return status;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // 3 × 3 samples a pixel.
                Rgb sum;
                double cover = 0;
                for (int sy = 0; sy < 3; ++sy)
                    for (int sx = 0; sx < 3; ++sx) {
                        const FrameGeo g = Locate(x + (sx + 0.5) / 3, y + (sy + 0.5) / 3, W, H, f.L, f.T, f.R, f.B, f.P);
                        const Rgba p = f.Paint(g);
                        sum = {sum.R + p.C.R, sum.G + p.C.G, sum.B + p.C.B};
                        cover += p.A;
                    }
                uint8_t* px = picture.Row(y) + x * 3;
                px[0] = Byte(sum.B / 9), px[1] = Byte(sum.G / 9), px[2] = Byte(sum.R / 9);
                mask.Row(y)[x] = Byte(cover / 9 * 255);
            }
        TKivoFrameHeader h;
        SetFrameName(h, ToCp949(f.Name));
        h.TopLeftWidth = f.L, h.TopLeftHeight = f.T;
        h.TopWidth = f.P, h.TopHeight = f.T;
        h.TopRightWidth = f.R, h.TopRightHeight = f.T;
        h.LeftWidth = f.L, h.LeftHeight = f.P;
        h.RightWidth = f.R, h.RightHeight = f.P;
        h.BottomLeftWidth = f.L, h.BottomLeftHeight = f.B;
        h.BottomWidth = f.P, h.BottomHeight = f.B;
        h.BottomRightWidth = f.R, h.BottomRightHeight = f.B;
        h.PhotoLeft = f.L, h.PhotoTop = f.T;
        h.ExtraWidth = f.L + f.R, h.ExtraHeight = f.T + f.B;
        h.Stretch = f.Stretch ? 1 : 0;
        const std::string path = folder + "/" + f.File + ".kfrm";
        if (int status = WriteFrameFile(path, h, picture, f.Masked ? &mask : nullptr); status != SUCCESS)
            return status;
    }
    return SUCCESS;
}

// The alpha borders (PNG, 32 bits, transparent where the photo shows through) in the four
// category folders, and the PNG watermarks of the accessories dialog, all with soft alpha.

#include "Content.h"

#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "Paint.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/Parallel.h"

using namespace paint;

namespace {

constexpr double Pi = 3.14159265358979;

using Painter = std::function<Rgba(double x, double y, double w, double h)>;

// Distance to the nearest picture edge, in design units.
double EdgeDistance(double x, double y, double w, double h) {
    return std::min({x, y, w - x, h - y});
}

// Draws a picture designed at designW × designH at w × h pixels (the same proportions). Each
// pixel is the mean of samples × samples points of the design, colours weighed by their
// coverage; a large picture takes one point a pixel, its shapes being antialiased over one
// pixel by Fill. Where the design is known to be clear (further than clearBeyond design units
// from every edge; 0: nowhere) nothing is sampled.
int SavePainted(const std::string& path, int w, int h, double designW, double designH,
                const Painter& paintAt, int samples = 2, double clearBeyond = 0) {
    BitmapHandle b;
    if (int status = L_CreateBitmap(&b, 1, w, h, 32); status != SUCCESS) return status;
    const double k = designW / w;
    PixelSize = k;
    const int n = samples * samples;
    kivo::ParallelRows(h, [&](int first, int end) {
        for (int y = first; y < end; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* px = b.Row(y) + x * 4;
                if (clearBeyond > 0 &&
                    EdgeDistance((x + 0.5) * k, (y + 0.5) * k, designW, designH) > clearBeyond + k) {
                    px[0] = px[1] = px[2] = px[3] = 0;
                    continue;
                }
                Rgb sum;
                double a = 0;
                for (int s = 0; s < n; ++s) {
                    const Rgba p = paintAt((x + (s % samples + 0.5) / samples) * k,
                                           (y + (s / samples + 0.5) / samples) * k, designW, designH);
                    sum = {sum.R + p.C.R * p.A, sum.G + p.C.G * p.A, sum.B + p.C.B * p.A};
                    a += p.A;
                }
                const double norm = a > 0 ? 1.0 / a : 0;
                px[0] = Byte(sum.B * norm), px[1] = Byte(sum.G * norm), px[2] = Byte(sum.R * norm);
                px[3] = Byte(a / n * 255);
            }
    });
    PixelSize = 1.0;
    return L_SaveBitmap(path, &b, FILE_PNG, 32);
}

// Scattered objects, more of them near the edges: position, size and a random value each.
struct Spot {
    double X, Y, Size, Rand;
};
std::vector<Spot> Scatter(int count, double w, double h, double minSize, double maxSize, double band,
                          uint32_t seed) {
    std::vector<Spot> spots;
    for (int i = 0; spots.size() < size_t(count) && i < count * 50; ++i) {
        const double x = Lattice(i, 1, seed) * w, y = Lattice(i, 2, seed) * h;
        const double e = EdgeDistance(x, y, w, h);
        if (e > band * (0.3 + 0.7 * Lattice(i, 3, seed))) continue;
        const double t = Lattice(i, 4, seed);
        spots.push_back({x, y, minSize + (maxSize - minSize) * t * t, Lattice(i, 5, seed)});
    }
    return spots;
}

// The scattered objects of a w × h design, made once per thread and design (the borders are
// drawn on all cores; a portrait design has its own scatter).
const std::vector<Spot>& Spots(int count, double w, double h, double minSize, double maxSize,
                               double band, uint32_t seed) {
    thread_local std::map<std::tuple<uint32_t, double, double>, std::vector<Spot>> made;
    auto [at, added] = made.try_emplace({seed, w, h});
    if (added) at->second = Scatter(count, w, h, minSize, maxSize, band, seed);
    return at->second;
}

// A six-armed snowflake: distance to its arms and their side branches.
double Snowflake(double x, double y, double cx, double cy, double r, double turn) {
    double d = 1e9;
    auto segment = [&](double ax, double ay, double bx, double by) {
        const double px = x - ax, py = y - ay, ex = bx - ax, ey = by - ay;
        const double t = std::clamp((px * ex + py * ey) / (ex * ex + ey * ey), 0.0, 1.0);
        d = std::min(d, std::hypot(px - ex * t, py - ey * t));
    };
    for (int i = 0; i < 6; ++i) {
        const double a = turn + i * Pi / 3, ca = std::cos(a), sa = std::sin(a);
        segment(cx, cy, cx + r * ca, cy + r * sa);
        for (double k : {0.5, 0.75}) {
            const double bx = cx + r * k * ca, by = cy + r * k * sa;
            for (double s : {-1.0, 1.0}) {
                const double b = a + s * Pi / 4;
                segment(bx, by, bx + r * 0.3 * std::cos(b), by + r * 0.3 * std::sin(b));
            }
        }
    }
    return d - std::max(0.8, r * 0.07);
}

// ---- borders ---------------------------------------------------------------------------------

Rgba Canvas(double x, double y, double w, double h) {
    const double e = EdgeDistance(x, y, w, h) / std::min(w, h);
    const double weave = 0.5 + 0.25 * std::sin(x * 1.7) + 0.25 * std::sin(y * 1.7);
    const double n = Fbm(x * 0.02, y * 0.02, 5, 5);
    const double a = Smooth(0.22 + 0.08 * n, 0.0, e) * 0.92;
    return {Mix(Rgb{70, 50, 35}, Rgb{120, 92, 64}, weave * 0.6 + n * 0.4), a};
}

Rgba Burnt(double x, double y, double w, double h) {
    const double n = Fbm(x * 0.015, y * 0.015, 19, 6);
    const double e = EdgeDistance(x, y, w, h) - 60 * n;
    const double a = Smooth(18, -4, e);
    // Charred edge, an orange glow where it is still burning, soot fading inwards.
    Rgb c = Mix(Rgb{25, 15, 10}, Rgb{90, 50, 25}, Smooth(-4, 14, e));
    c = Mix(c, Rgb{255, 150, 40}, std::exp(-std::pow((e - 6) / 4, 2)) * 0.8);
    return {c, std::max(a, Smooth(40, 10, e) * 0.35)};
}

Rgba Watercolour(double x, double y, double w, double h) {
    const double n = Fbm(x * 0.01, y * 0.01, 37, 6);
    const double e = EdgeDistance(x, y, w, h) - 55 * n - 10;
    const double a = Smooth(14, -6, e);
    Rgb paper = Add(Rgb{250, 248, 242}, 8 * (Fbm(x * 0.2, y * 0.2, 9, 3) - 0.5));
    // Pigment gathers at the wash's edge.
    const Rgb pigment = Mix(Rgb{90, 140, 200}, Rgb{160, 110, 180}, Fbm(x * 0.006, y * 0.006, 51, 3));
    const double rim = std::exp(-std::pow((e - 4) / 5, 2));
    Rgb c = Mix(paper, pigment, rim * 0.7);
    return {c, std::max(a, rim * 0.6)};
}

Rgba Lace(double x, double y, double w, double h) {
    // Scallops along every edge, a row of eyelets inside them, white with a soft shadow.
    const double band = 46;
    double along = x, across = y;
    const double e = EdgeDistance(x, y, w, h);
    if (e == x) along = y, across = x;
    else if (e == w - x) along = y, across = w - x;
    else if (e == h - y) across = h - y;
    const double period = 24;
    const double cx = std::round(along / period) * period;
    const double scallop = std::min(across - (band - 12), Circle(along, across, cx, band - 12, 12));
    double lace = scallop;
    const double eyelet = Circle(along, across, cx, band - 24, 4.5);
    const double a = Fill(lace) * (1 - Fill(eyelet)) * (1 - Fill(Circle(along, across, cx + period / 2, band - 34, 3)));
    const double shadow = Fill(std::min(across - (band - 9), Circle(along, across, cx, band - 9, 12)), 6.0) * 0.3;
    Rgb c = Add(Rgb{252, 252, 250}, -8 * Fbm(x * 0.3, y * 0.3, 3, 2));
    Rgba out{{80, 80, 80}, shadow};
    return Over(out, c, a);
}

Rgba GoldLines(double x, double y, double w, double h) {
    const double e = EdgeDistance(x, y, w, h);
    Rgba out{{25, 60, 45}, Smooth(34, 30, e) * 0.92};  // a deep green band outside
    const Rgb gold = Mix(Rgb{180, 140, 50}, Rgb{250, 220, 130}, 0.5 + 0.5 * std::sin((x + y) * 0.05));
    out = Over(out, gold, Fill(std::abs(e - 32) - 1.4));
    out = Over(out, gold, Fill(std::abs(e - 40) - 0.7));
    // Quarter-circle flourishes at the corners.
    const double cx = x < w / 2 ? 40 : w - 40, cy = y < h / 2 ? 40 : h - 40;
    for (double r : {18.0, 26.0}) {
        const double ring = std::abs(Circle(x, y, cx, cy, r)) - 1.0;
        const bool inner = (x < w / 2 ? x > cx : x < cx) && (y < h / 2 ? y > cy : y < cy);
        if (inner) out = Over(out, gold, Fill(ring));
    }
    out = Over(out, gold, Fill(Circle(x, y, cx, cy, 4)));
    return out;
}

Rgba RoundedWhite(double x, double y, double w, double h) {
    const double inner = Box(x, y, w / 2, h / 2, w / 2 - 30, h / 2 - 30, 42);
    const double a = Fill(-inner);
    // An inner shadow falling on the photo below the opening's edge.
    const double shadow = Smooth(12, 0, -inner) * 0.35 * (1 - a);
    Rgba out{{0, 0, 0}, shadow};
    return Over(out, Add(Rgb{250, 250, 250}, -6 * Fbm(x * 0.05, y * 0.05, 2, 3)), a);
}

Rgba ScatteredHearts(double x, double y, double w, double h) {
    const std::vector<Spot>& spots = Spots(70, w, h, 8, 26, 90, 77);
    Rgba out{{255, 255, 255}, Smooth(60, 0, EdgeDistance(x, y, w, h)) * 0.45};
    for (const Spot& s : spots) {
        if (std::abs(x - s.X) > s.Size * 1.4 || std::abs(y - s.Y) > s.Size * 1.4) continue;
        const Rgb c = Mix(Rgb{240, 80, 130}, Rgb{255, 170, 200}, s.Rand);
        out = Over(out, c, Fill(HeartDistance(x, y, s.X, s.Y, s.Size)) * (0.55 + 0.4 * s.Rand));
    }
    return out;
}

Rgba Bokeh(double x, double y, double w, double h) {
    const std::vector<Spot>& spots = Spots(60, w, h, 10, 34, 110, 123);
    Rgba out{{20, 10, 30}, Smooth(70, 0, EdgeDistance(x, y, w, h)) * 0.55};
    for (const Spot& s : spots) {
        const double d = Circle(x, y, s.X, s.Y, s.Size);
        if (d > 3) continue;
        const Rgb c = s.Rand < 0.33 ? Rgb{255, 200, 90} : s.Rand < 0.66 ? Rgb{255, 120, 170} : Rgb{140, 200, 255};
        // A disc brighter at its rim, as out-of-focus lights are.
        const double r = std::hypot(x - s.X, y - s.Y) / s.Size;
        out = Over(out, c, Fill(d, 2.0) * (0.35 + 0.35 * r * r));
    }
    return out;
}

Rgba Oval(double x, double y, double w, double h) {
    const double u = (x - w / 2) / (w * 0.44), v = (y - h / 2) / (h * 0.42);
    const double r = std::hypot(u, v);
    const double a = Smooth(0.92, 1.05, r);
    Rgb c = Add(Rgb{246, 240, 228}, 6 * (Fbm(x * 0.1, y * 0.1, 8, 3) - 0.5));
    c = Mix(c, Rgb{200, 170, 120}, std::exp(-std::pow((r - 1.08) / 0.012, 2)) * 0.8);
    return {c, a};
}

Rgba Stars(double x, double y, double w, double h) {
    const std::vector<Spot>& spots = Spots(60, w, h, 6, 22, 90, 211);
    Rgba out{{10, 20, 60}, Smooth(70, 0, EdgeDistance(x, y, w, h)) * 0.6};
    for (const Spot& s : spots) {
        if (std::abs(x - s.X) > s.Size * 2.5 || std::abs(y - s.Y) > s.Size * 2.5) continue;
        const double d = Star(x, y, s.X, s.Y, s.Size);
        out = Over(out, Rgb{255, 230, 140}, std::exp(-std::max(d, 0.0) / (s.Size * 0.35)) * 0.35);
        const Rgb c = Mix(Rgb{230, 180, 40}, Rgb{255, 245, 180}, Smooth(0, -s.Size * 0.4, d));
        out = Over(out, c, Fill(d));
    }
    return out;
}

Rgba Snow(double x, double y, double w, double h) {
    const std::vector<Spot>& spots = Spots(55, w, h, 5, 18, 100, 307);
    const double e = EdgeDistance(x, y, w, h);
    Rgba out{{235, 245, 255}, Smooth(50, 0, e) * 0.5};  // frost on the edges
    // A drift of snow along the bottom.
    const double drift = h - 38 - 22 * Fbm(x * 0.01, 0.5, 17, 4);
    out = Over(out, Mix(Rgb{210, 225, 245}, Rgb{255, 255, 255}, Smooth(drift, drift + 20, y)), Smooth(drift - 2, drift + 2, y));
    for (const Spot& s : spots) {
        if (std::abs(x - s.X) > s.Size * 1.2 || std::abs(y - s.Y) > s.Size * 1.2) continue;
        out = Over(out, Rgb{255, 255, 255}, Fill(Snowflake(x, y, s.X, s.Y, s.Size, s.Rand)) * 0.95);
    }
    return out;
}

Rgba Holly(double x, double y, double w, double h) {
    const double e = EdgeDistance(x, y, w, h);
    Rgba out{{170, 20, 35}, Fill(std::abs(e - 14) - 4)};  // a red ribbon all round
    out = Over(out, Rgb{230, 190, 80}, Fill(std::abs(e - 14) - 0.6) * 0.9);
    // A sprig in each corner: three leaves and a cluster of berries.
    const double cx = x < w / 2 ? 30 : w - 30, cy = y < h / 2 ? 30 : h - 30;
    const double sx = x < w / 2 ? 1 : -1, sy = y < h / 2 ? 1 : -1;
    const double px = (x - cx) * sx, py = (y - cy) * sy;  // as if in the top-left corner
    for (int i = 0; i < 3; ++i) {
        const double a = 0.1 + i * 0.7;
        const double ca = std::cos(a), sa = std::sin(a);
        const double lx = px * ca + py * sa - 44, ly = -px * sa + py * ca;
        // A leaf: an ellipse with a wavy (spiky) rim and a paler vein.
        const double rim = std::hypot(lx / 44, ly / (16 + 3 * std::sin(lx * 0.45))) - 1;
        const double cover = Fill(rim * 16);
        const Rgb leaf = Mix(Rgb{20, 90, 40}, Rgb{60, 140, 60}, 0.5 + 0.5 * (ly / 16));
        out = Over(out, Mix(leaf, Rgb{150, 200, 120}, Fill(std::abs(ly) - 0.8) * 0.6), cover);
    }
    for (int i = 0; i < 3; ++i) {
        const double bx = 14 + 12 * std::cos(i * 2.1), by = 14 + 12 * std::sin(i * 2.1);
        const double d = Circle(px, py, bx, by, 9);
        out = Over(out, Mix(Rgb{150, 0, 20}, Rgb{240, 50, 60}, Smooth(9, 0, std::hypot(px - bx + 3, py - by + 3))), Fill(d));
        out = Over(out, Rgb{255, 255, 255}, Fill(Circle(px, py, bx - 3, by - 3, 2)) * 0.8);
    }
    return out;
}

// ---- watermarks ------------------------------------------------------------------------------

Rgba MarkHeart(double x, double y, double w, double h) {
    Rgba out{{255, 255, 255}, 0};
    const double cx = w / 2, cy = h / 2 + 6, size = w * 0.36;
    // A soft glow around it, then the heart with a glossy highlight.
    const double glow = Smooth(size * 1.25, size * 0.5, std::hypot(x - cx, y - cy));
    out = Over(out, Rgb{255, 150, 180}, glow * 0.45);
    if (InHeart(x, y, cx, cy, size)) {
        Rgb c = Mix(Rgb{210, 20, 60}, Rgb{250, 90, 120}, Smooth(cy + size, cy - size, y));
        c = Mix(c, Rgb{255, 220, 230}, Smooth(size * 0.35, 0, std::hypot(x - cx + size * 0.4, y - cy + size * 0.45)) * 0.7);
        out = Over(out, c, 0.92);
    }
    return out;
}

Rgba MarkStar(double x, double y, double w, double h) {
    const double cx = w / 2, cy = h / 2 + 6, r = w * 0.4;
    const double d = Star(x, y, cx, cy, r);
    // The glow fades out before the picture's edge, so no square shows round it.
    const double fade = Smooth(w * 0.5, w * 0.38, std::hypot(x - cx, y - cy));
    Rgba out{{255, 240, 170}, std::exp(-std::max(d, 0.0) / (r * 0.18)) * 0.55 * fade};
    Rgb c = Mix(Rgb{220, 150, 20}, Rgb{255, 235, 120}, Smooth(cy + r, cy - r, y));
    // Facets: the half towards the light is brighter.
    if (std::atan2(x - cx, cy - y) > 0) c = Scale(c, 0.86);
    return Over(out, c, Fill(d));
}

Rgba MarkFlower(double x, double y, double w, double h) {
    Rgba out{{0, 0, 0}, 0};
    const double cx = w / 2, cy = h / 2, r = w * 0.42;
    out = Over(out, Rgb{80, 40, 60}, Smooth(r * 1.05, r * 0.6, std::hypot(x - cx - 4, y - cy - 6)) * 0.25);
    for (int i = 0; i < 6; ++i) {
        const double a = i * Pi / 3;
        const double px = cx + r * 0.52 * std::cos(a), py = cy + r * 0.52 * std::sin(a);
        const double d = Circle(x, y, px, py, r * 0.42);
        const Rgb c = Mix(Rgb{250, 150, 190}, Rgb{255, 230, 240}, Smooth(r * 0.42, 0, std::hypot(x - px, y - py)) * 0.7);
        out = Over(out, c, Fill(d) * 0.9);
    }
    out = Over(out, Rgb{250, 200, 50}, Fill(Circle(x, y, cx, cy, r * 0.22)));
    return out;
}

Rgba MarkSun(double x, double y, double w, double h) {
    const double cx = w / 2, cy = h / 2, r = w * 0.2;
    const double dist = std::hypot(x - cx, y - cy);
    const double a = std::atan2(y - cy, x - cx);
    const double rays = Smooth(0.4, 0.95, std::cos(a * 12)) * Smooth(w * 0.48, r, dist);
    Rgba out{{255, 200, 60}, std::max(rays * 0.8, Smooth(w * 0.45, r, dist) * 0.35)};
    const Rgb core = Mix(Rgb{255, 170, 30}, Rgb{255, 240, 150}, Smooth(r, 0, dist));
    return Over(out, core, Fill(dist - r));
}

Rgba MarkSnowflake(double x, double y, double w, double h) {
    const double d = Snowflake(x, y, w / 2, h / 2, w * 0.42, Pi / 6);
    Rgba out{{180, 220, 255}, std::exp(-std::max(d, 0.0) / 6.0) * 0.5};
    return Over(out, Rgb{255, 255, 255}, Fill(d));
}

// A picture of the content, its painter, and how far from the edges its design has anything
// (design units; 0: anywhere).
struct Item {
    const char* Path;
    Rgba (*Paint)(double, double, double, double);
    double ClearBeyond = 0;
};

// Borders are designed at 640 × 480 (480 × 640 for portrait pictures) and drawn at 4000 × 3000
// and 3000 × 4000, so none is stretched more than 1.5 times over a 24-megapixel photo; the
// portrait version of "<name>.png" is "<name>.portrait.png" beside it.
const Item Borders[] = {
    {"KIVO Borders/TEXTURE/canvas", Canvas, 150},
    {"KIVO Borders/TEXTURE/burnt", Burnt, 105},
    {"KIVO Borders/TEXTURE/watercolor", Watercolour, 100},
    {"KIVO Borders/FANCY 1/lace", Lace, 60},
    {"KIVO Borders/FANCY 1/gold-lines", GoldLines, 70},
    {"KIVO Borders/FANCY 1/rounded-white", RoundedWhite, 90},
    {"KIVO Borders/FANCY 2/hearts", ScatteredHearts, 135},
    {"KIVO Borders/FANCY 2/bokeh", Bokeh, 150},
    {"KIVO Borders/FANCY 2/oval", Oval},
    {"KIVO Borders/X-MAS/star", Stars, 150},
    {"KIVO Borders/X-MAS/snow", Snow, 125},
    {"KIVO Borders/X-MAS/holly", Holly, 120},
};
constexpr int BorderLong = 4000, BorderShort = 3000, BorderSamples = 1;

// Watermarks are designed at 200 × 200 and drawn at 1024 × 1024, so they stay sharp at any size
// the watermark dialog gives them on a photo.
const Item Watermarks[] = {
    {"WaterMark Files/heart", MarkHeart},
    {"WaterMark Files/star", MarkStar},
    {"WaterMark Files/flower", MarkFlower},
    {"WaterMark Files/sun", MarkSun},
    {"WaterMark Files/snowflake", MarkSnowflake},
};

}  // namespace

int MakeBordersAndWatermarks(const std::string& contentFolder) {
    const std::string root = contentFolder + "/";
    for (const Item& item : Borders) {
        if (int status = SavePainted(root + item.Path + ".png", BorderLong, BorderShort, 640, 480,
                                     item.Paint, BorderSamples, item.ClearBeyond);
            status != SUCCESS)
            return status;
        if (int status = SavePainted(root + item.Path + ".portrait.png", BorderShort, BorderLong,
                                     480, 640, item.Paint, BorderSamples, item.ClearBeyond);
            status != SUCCESS)
            return status;
    }
    for (const Item& item : Watermarks)
        if (int status = SavePainted(root + item.Path + ".png", 1024, 1024, 200, 200, item.Paint);
            status != SUCCESS)
            return status;
    return SUCCESS;
}

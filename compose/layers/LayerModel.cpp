/*
 * Composites a base picture and a stack of layers into a 32-bit buffer, and converts between
 * TBitmap32 and BitmapHandle images. PaintLayers clips to the buffer and optionally draws the
 * stretched base. It then goes through the layers from first to last, and each visible one is
 * blended with its master alpha, combined per byte, drawn as an alternating pixel pattern, or
 * painted as a magnifier of what is already in the buffer. PatternToggle is kept between calls:
 * each pattern drawing with an odd pixel count flips it, so the next pattern drawing continues the
 * alternation. Flatten and FlattenIntoBase run the same layer loop with a default mapping onto a
 * copy of the base or onto the base itself.
 */
#include "LayerModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/Parallel.h"

namespace {

// x / 255 rounded, exact for 0 .. 255 * 255.
inline uint32_t Div255(uint32_t x) {
    // Example: 255 * 255 = 65025, plus 128 is 65153; (65153 + 254) >> 8 = 255, and 0 gives (128 +
    // 0) >> 8 = 0.
    x += 128;
    return (x + (x >> 8)) >> 8;
}

BitmapRect Intersect(const BitmapRect& a, const BitmapRect& b) {
    BitmapRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                 std::min(a.Bottom, b.Bottom)};
    // A non-overlap returns a default rectangle, which callers detect with IsEmpty.
    if (r.Right <= r.Left || r.Bottom <= r.Top) return {};
    return r;
}

bool IsEmpty(const BitmapRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// Base coordinates to view coordinates, the forward direction of ViewToBase.
TFloatRect Mapped(const TFloatRect& r, const TViewMapping& m) {
    return {r.Left * m.Scale + m.OffsetX, r.Top * m.Scale + m.OffsetY, r.Right * m.Scale + m.OffsetX,
            r.Bottom * m.Scale + m.OffsetY};
}

// Draws src stretched into dst rectangle d, only inside c (already within d and the buffer):
// rows(s, d, count, firstIndex) gets each row's source pixels (nearest neighbour) and its
// destination pixels; firstIndex counts the pixels of c drawn before the row.
template <class RowFn>
void StretchRows(TBitmap32& dst, const TBitmap32& src, const BitmapRect& d, const BitmapRect& c,
                 RowFn rows) {
    const int dw = d.Right - d.Left, dh = d.Bottom - d.Top;
    const int cw = c.Right - c.Left, ch = c.Bottom - c.Top;
    // When the destination has the source's exact size, no column table is built and rows are read
    // straight from the source.
    const bool identity = dw == src.Width && dh == src.Height;
    std::vector<int> columns;
    if (!identity) {
        columns.resize(size_t(cw));
        // Nearest-neighbour column for each clipped column, truncated: with dw 200 and a 100-wide
        // source, offset 3 reads column 1. The 64-bit product avoids overflow on large pictures.
        for (int i = 0; i < cw; ++i)
            columns[size_t(i)] = int(int64_t(c.Left + i - d.Left) * src.Width / dw);
    }
    kivo::ParallelRows(
        ch,
        [&](int first, int end) {
            // Each parallel chunk gets its own line buffer, so threads never share scratch memory.
            std::vector<uint32_t> line(identity ? 0 : size_t(cw));
            for (int r = first; r < end; ++r) {
                const int y = c.Top + r;
                const int sy = identity ? y - d.Top : int(int64_t(y - d.Top) * src.Height / dh);
                const uint32_t* sourceRow = src.Row(sy);
                const uint32_t* s;
                if (identity) {
                    s = sourceRow + (c.Left - d.Left);
                } else {
                    for (int i = 0; i < cw; ++i) line[size_t(i)] = sourceRow[columns[size_t(i)]];
                    s = line.data();
                }
                // r * cw is the number of c's pixels in the rows before this one, which lets the
                // pattern mode keep a running parity across chunks.
                rows(s, dst.Row(y) + c.Left, cw, size_t(r) * size_t(cw));
            }
        },
        32);
}

// The per-channel combine functions on the four bytes of each pixel; written over bytes so
// that GCC vectorises them.
template <class Op>
void CombineBytes(const uint32_t* s, uint32_t* d, int count, Op op) {
    // The op also runs on the alpha byte, so every combine mode changes the destination's alpha as
    // well as its colour.
    auto* sb = reinterpret_cast<const uint8_t*>(s);
    auto* db = reinterpret_cast<uint8_t*>(d);
    const int n = count * 4;
    for (int i = 0; i < n; ++i) db[i] = op(uint32_t(sb[i]), uint32_t(db[i]));
}

void CombineRow(CombineFunction f, const uint32_t* s, uint32_t* d, int count) {
    switch (f) {
    case CombineFunction::Add:
        CombineBytes(s, d, count, [](uint32_t a, uint32_t b) { return uint8_t(std::min(a + b, 255u)); });
        break;
    case CombineFunction::Subtract:
        // Source byte minus destination byte, floored at 0.
        CombineBytes(s, d, count, [](uint32_t a, uint32_t b) { return uint8_t(a > b ? a - b : 0); });
        break;
    case CombineFunction::Multiply:
        // Shifting by 8 instead of dividing by 255 makes 255 * 255 give 254, so Multiply never
        // reaches full white.
        CombineBytes(s, d, count, [](uint32_t a, uint32_t b) { return uint8_t((a * b) >> 8); });
        break;
    case CombineFunction::Minimum:
        CombineBytes(s, d, count, [](uint32_t a, uint32_t b) { return uint8_t(std::min(a, b)); });
        break;
    case CombineFunction::Maximum:
        CombineBytes(s, d, count, [](uint32_t a, uint32_t b) { return uint8_t(std::max(a, b)); });
        break;
    case CombineFunction::None:
        // None overwrites the destination with the source, alpha included.
        std::memcpy(d, s, size_t(count) * 4);
        break;
    case CombineFunction::Pattern:
        // Pattern is drawn by PaintLayers itself; here it leaves the destination as it is.
        break;
    }
}

// Branch-free so that GCC vectorises it: a fully transparent pixel (a = 0) gives B back and an
// opaque one (a = 255) gives F with alpha 255 through the same arithmetic.
void BlendRow(const uint32_t* s, uint32_t* d, int count, uint32_t master) {
    for (int i = 0; i < count; ++i) {
        const uint32_t F = s[i], B = d[i];
        // The effective alpha is the pixel's alpha scaled by master: alpha 255 with master 128
        // gives 128.
        const uint32_t a = Div255((F >> 24) * master), na = 255 - a;
        const uint32_t r = Div255(((F >> 16) & 255) * a + ((B >> 16) & 255) * na);
        const uint32_t g = Div255(((F >> 8) & 255) * a + ((B >> 8) & 255) * na);
        const uint32_t b = Div255((F & 255) * a + (B & 255) * na);
        const uint32_t ba = B >> 24;
        // Alpha is combined as one layer over another: a transparent destination (ba 0) takes a,
        // and an opaque one stays 255.
        const uint32_t alpha = ba + Div255((255 - ba) * a);
        d[i] = (alpha << 24) | (r << 16) | (g << 8) | b;
    }
}

uint32_t Lighten(uint32_t c, int contrast) {
    uint32_t out = c & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t v = (c >> shift) & 255;
        // Each colour channel moves contrast percent of the way toward 255, and alpha is kept: 100
        // at contrast 35 gives 100 + 155 * 35 / 100 = 154.
        v += (255 - v) * uint32_t(contrast) / 100;
        out |= v << shift;
    }
    return out;
}

uint32_t Darken(uint32_t c, int contrast) {
    uint32_t out = c & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t v = (c >> shift) & 255;
        // Each channel is scaled down by contrast percent: 100 at contrast 35 gives 65.
        v = v * uint32_t(100 - contrast) / 100;
        out |= v << shift;
    }
    return out;
}

// A raised 3-D outline on r: top and left edges lightened, bottom and right darkened.
void RaiseRect(TBitmap32& buffer, const BitmapRect& r, int contrast, const BitmapRect& clip) {
    // Rectangles under 2 pixels in either direction get no outline.
    if (r.Right - r.Left < 2 || r.Bottom - r.Top < 2) return;
    auto put = [&](int x, int y, bool light) {
        if (x < clip.Left || x >= clip.Right || y < clip.Top || y >= clip.Bottom) return;
        uint32_t& p = buffer.Row(y)[x];
        p = light ? Lighten(p, contrast) : Darken(p, contrast);
    };
    // The four runs do not overlap, so no pixel is lightened or darkened twice; the top-right
    // corner belongs to the dark right edge.
    for (int x = r.Left; x < r.Right - 1; ++x) put(x, r.Top, true);
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y) put(r.Left, y, true);
    for (int x = r.Left + 1; x < r.Right; ++x) put(x, r.Bottom - 1, false);
    for (int y = r.Top; y < r.Bottom - 1; ++y) put(r.Right - 1, y, false);
}

// The lens: what lies beneath r in the buffer, magnified about r's centre, made opaque, then
// five raised outlines, each one pixel further in and 8 lower in contrast (35, 27, 19, 11, 3).
void PaintMagnifier(TBitmap32& buffer, const BitmapRect& r, const BitmapRect& clip) {
    // v is the lens clipped to the buffer and is the area sampled from; c is the further-clipped
    // area that is written.
    const BitmapRect v = Intersect(r, {0, 0, buffer.Width, buffer.Height});
    const BitmapRect c = Intersect(v, clip);
    if (IsEmpty(c)) return;
    const int vw = v.Right - v.Left, vh = v.Bottom - v.Top;
    // The pixels beneath are copied first because the loop below overwrites the very buffer it
    // samples.
    std::vector<uint32_t> beneath(size_t(vw) * size_t(vh));
    for (int y = 0; y < vh; ++y)
        std::memcpy(&beneath[size_t(y) * size_t(vw)], buffer.Row(v.Top + y) + v.Left, size_t(vw) * 4);
    const double cx = (r.Left + r.Right) / 2.0, cy = (r.Top + r.Bottom) / 2.0;
    for (int y = c.Top; y < c.Bottom; ++y) {
        uint32_t* row = buffer.Row(y);
        // Maps the output pixel's centre back toward the lens centre by MagnifierPower and into
        // the copy's pixel grid, clamped so that edge pixels repeat instead of reading outside the
        // copy.
        const double sy = std::clamp(cy + (y + 0.5 - cy) / MagnifierPower - 0.5 - v.Top, 0.0, vh - 1.0);
        const int y0 = int(sy), y1 = std::min(y0 + 1, vh - 1);
        const double fy = sy - y0;
        for (int x = c.Left; x < c.Right; ++x) {
            const double sx = std::clamp(cx + (x + 0.5 - cx) / MagnifierPower - 0.5 - v.Left, 0.0, vw - 1.0);
            const int x0 = int(sx), x1 = std::min(x0 + 1, vw - 1);
            const double fx = sx - x0;
            // The four neighbours for bilinear interpolation; x1 and y1 are held at the last
            // column and row.
            const uint32_t p00 = beneath[size_t(y0) * vw + x0], p01 = beneath[size_t(y0) * vw + x1];
            const uint32_t p10 = beneath[size_t(y1) * vw + x0], p11 = beneath[size_t(y1) * vw + x1];
            uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const double top = ((p00 >> shift) & 255) * (1 - fx) + ((p01 >> shift) & 255) * fx;
                const double bottom = ((p10 >> shift) & 255) * (1 - fx) + ((p11 >> shift) & 255) * fx;
                // Adding 0.5 before truncating rounds the interpolated channel to the nearest
                // value.
                out |= uint32_t(top * (1 - fy) + bottom * fy + 0.5) << shift;
            }
            row[x] = out;
        }
    }
    // Outline k is inset by k pixels with contrast 35 - 8k, giving 35, 27, 19, 11 and 3.
    for (int k = 0; k < 5; ++k)
        RaiseRect(buffer, {r.Left + k, r.Top + k, r.Right - k, r.Bottom - k}, 35 - 8 * k, clip);
}

}  // namespace

void TBitmap32::SetSize(int width, int height, uint32_t fill) {
    // Negative sizes become 0, and every pixel is reset to fill, whatever the previous contents.
    Width = std::max(0, width);
    Height = std::max(0, height);
    Bits.assign(size_t(Width) * size_t(Height), fill);
}

// Any depth other than 24 or 32 bits is first converted to 24-bit BGR, and any bottom-up picture
// is turned top-left, so the row loop only handles those two layouts. out is replaced only on
// success; an allocation failure returns ERROR_NO_MEMORY.
int Bitmap32FromHandle(const BitmapHandle& h, TBitmap32& out) {
    if (!h.Allocated()) return ERROR_NO_BITMAP;
    try {
        const BitmapHandle* source = &h;
        BitmapHandle converted;
        if (h.BitsPerPixel != 24 && h.BitsPerPixel != 32) {
            int status = L_ColorResBitmap(&h, &converted, 24, CRF_BYTEORDERBGR);
            if (status != SUCCESS) return status;
            source = &converted;
        }
        BitmapHandle upright;
        if (source->ViewPerspective != TOP_LEFT) {
            L_ChangeBitmapViewPerspective(&upright, source, TOP_LEFT);
            source = &upright;
        }
        TBitmap32 picture;
        picture.Width = source->Width;
        picture.Height = source->Height;
        picture.Bits.resize(size_t(picture.Width) * size_t(picture.Height));
        // 32-bit rows are copied as they are, alpha included; 24-bit pixels are made opaque.
        const bool has32 = source->BitsPerPixel == 32;
        kivo::ParallelRows(picture.Height, [&](int first, int end) {
            for (int y = first; y < end; ++y) {
                const uint8_t* s = source->Row(y);
                uint32_t* d = picture.Row(y);
                if (has32) {
                    std::memcpy(d, s, size_t(picture.Width) * 4);
                } else if (picture.Width > 0) {
                    // Four bytes at a time (B, G, R and the next pixel's blue, which the alpha
                    // replaces); the row's last pixel byte by byte, so nothing past it is read.
                    const int last = picture.Width - 1;
                    for (int x = 0; x < last; ++x, s += 3) {
                        uint32_t v;
                        std::memcpy(&v, s, 4);
                        d[x] = v | 0xFF000000u;
                    }
                    d[last] = 0xFF000000u | (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
                }
            }
        });
        // Moving the finished picture keeps out untouched on every earlier return.
        out = std::move(picture);
        return SUCCESS;
    } catch (const std::bad_alloc&) {
        return ERROR_NO_MEMORY;
    }
}

int Bitmap32ToHandle(const TBitmap32& picture, BitmapHandle& out, int bitsPerPixel) {
    // Only 24 and 32 bits are written; an empty picture is refused before anything is allocated.
    if (picture.Empty() || (bitsPerPixel != 24 && bitsPerPixel != 32)) return ERROR_INV_PARAMETER;
    BitmapHandle h;
    int status = L_CreateBitmap(&h, 1, picture.Width, picture.Height, bitsPerPixel);
    if (status != SUCCESS) return status;
    kivo::ParallelRows(picture.Height, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const uint32_t* s = picture.Row(y);
            uint8_t* d = h.Row(y);
            if (bitsPerPixel == 32) {
                std::memcpy(d, s, size_t(picture.Width) * 4);
            } else {
                // Four bytes at a time, each write's fourth byte overwritten by the next pixel;
                // the last pixel byte by byte, so nothing past the row's pixels is written.
                const int last = picture.Width - 1;
                for (int x = 0; x < last; ++x, d += 3) std::memcpy(d, &s[x], 4);
                // Blue, green and red are stored low byte first, matching the BGR order read by
                // Bitmap32FromHandle.
                d[0] = uint8_t(s[last]);
                d[1] = uint8_t(s[last] >> 8);
                d[2] = uint8_t(s[last] >> 16);
            }
        }
    });
    // out is assigned only after every row is filled.
    out = std::move(h);
    return SUCCESS;
}

int LoadBitmap32(const std::string& path, TBitmap32& out) {
    BitmapHandle h;
    int status = L_LoadBitmap(path, &h);
    if (status != SUCCESS) return status;
    // Any load status other than SUCCESS is returned without touching out.
    return Bitmap32FromHandle(h, out);
}

BitmapRect RoundRect(const TFloatRect& r) {
    // lround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
    auto round = [](double v) { return int32_t(std::lround(v)); };
    return {round(r.Left), round(r.Top), round(r.Right), round(r.Bottom)};
}

uint32_t CombinePixel(CombineFunction f, uint32_t F, uint32_t B) {
    uint32_t out = B;
    // For Pattern the background comes back unchanged.
    if (f != CombineFunction::Pattern) CombineRow(f, &F, &out, 1);
    return out;
}

uint32_t BlendPixel(uint32_t F, uint32_t B, int masterAlpha) {
    // masterAlpha is clamped to 0 .. 255 before use, so 300 acts as 255 and -5 as 0.
    BlendRow(&F, &B, 1, uint32_t(std::clamp(masterAlpha, 0, 255)));
    return B;
}

// Appended at the end: painted last, so on top, and found first by HitTest. The returned pointer
// belongs to the collection and stays valid while the layer is in it, because only the unique_ptrs
// move when the vector grows.
TLayer* TLayerCollection::AddPicture(TBitmap32 bitmap, const TFloatRect& location) {
    auto layer = std::make_unique<TLayer>();
    layer->Bitmap = std::move(bitmap);
    layer->Location = location;
    Layers.push_back(std::move(layer));
    return Layers.back().get();
}

TLayer* TLayerCollection::AddMagnifier(const TFloatRect& location) {
    auto layer = std::make_unique<TLayer>();
    layer->Kind = LayerKind::Magnifier;
    layer->Location = location;
    Layers.push_back(std::move(layer));
    return Layers.back().get();
}

// Linear search by address; -1 when the layer is not in the collection.
int TLayerCollection::IndexOf(const TLayer* layer) const {
    for (size_t i = 0; i < Layers.size(); ++i)
        if (Layers[i].get() == layer) return int(i);
    return -1;
}

void TLayerCollection::Remove(const TLayer* layer) {
    int i = IndexOf(layer);
    // An unknown layer is ignored; a removed layer is destroyed, so pointers to it must not be
    // used again.
    if (i >= 0) Layers.erase(Layers.begin() + i);
}

// Down means toward index 0, that is, painted earlier. It returns false for the bottom layer or an
// unknown one.
bool TLayerCollection::MoveDown(const TLayer* layer) {
    int i = IndexOf(layer);
    if (i <= 0) return false;
    std::swap(Layers[size_t(i)], Layers[size_t(i - 1)]);
    return true;
}

bool TLayerCollection::MoveUp(const TLayer* layer) {
    int i = IndexOf(layer);
    // It returns false for the top layer or an unknown one.
    if (i < 0 || i + 1 >= int(Layers.size())) return false;
    std::swap(Layers[size_t(i)], Layers[size_t(i + 1)]);
    return true;
}

TLayer* TLayerCollection::HitTest(double x, double y) const {
    // Searched from the top of the stack down, in base coordinates, so the topmost visible layer
    // under the point wins; magnifier layers can be hit too.
    for (auto it = Layers.rbegin(); it != Layers.rend(); ++it)
        if ((*it)->Visible && (*it)->Location.Contains(x, y)) return it->get();
    return nullptr;
}

void TLayerCollection::Paint(TBitmap32& buffer, const TViewMapping& mapping, BitmapRect clip) {
    PaintLayers(buffer, mapping, clip, true);
}

void TLayerCollection::PaintLayers(TBitmap32& buffer, const TViewMapping& mapping, BitmapRect clip, bool withBase) {
    const BitmapRect bounds{0, 0, buffer.Width, buffer.Height};
    // An empty clip means the whole buffer.
    clip = IsEmpty(clip) ? bounds : Intersect(clip, bounds);
    if (IsEmpty(clip)) return;
    // The base's view rectangle is computed even without the base, because Cropped layers are
    // clipped to it.
    const BitmapRect baseRect =
        RoundRect(Mapped({0, 0, double(Base.Width), double(Base.Height)}, mapping));
    if (withBase && !Base.Empty()) {
        const BitmapRect c = Intersect(baseRect, clip);
        if (!IsEmpty(c))
            StretchRows(buffer, Base, baseRect, c, [](const uint32_t* s, uint32_t* d, int n, size_t) {
                std::memcpy(d, s, size_t(n) * 4);
            });
    }
    for (const auto& layer : Layers) {
        if (!layer->Visible) continue;
        const BitmapRect d = RoundRect(Mapped(layer->Location, mapping));
        if (layer->Kind == LayerKind::Magnifier) {
            // A magnifier paints from whatever has been drawn so far, that is, the base and the
            // layers below it.
            PaintMagnifier(buffer, d, clip);
            continue;
        }
        if (layer->Bitmap.Empty() || IsEmpty(d)) continue;
        BitmapRect c = Intersect(d, clip);
        if (layer->Cropped) c = Intersect(c, baseRect);
        if (IsEmpty(c)) continue;
        if (layer->DrawMode == LayerDrawMode::Blend) {
            const uint32_t master = uint32_t(std::clamp(layer->MasterAlpha, 0, 255));
            // A master alpha of 0 would leave every pixel unchanged, so the layer is skipped.
            if (master == 0) continue;
            StretchRows(buffer, layer->Bitmap, d, c, [master](const uint32_t* s, uint32_t* dp, int n, size_t) {
                BlendRow(s, dp, n, master);
            });
        } else if (layer->Combine == CombineFunction::Pattern) {
            // Pixel k of this drawing takes F when the toggle, flipped k times, says so.
            const size_t start = PatternToggle ? 1 : 0;
            StretchRows(buffer, layer->Bitmap, d, c, [start](const uint32_t* s, uint32_t* dp, int n, size_t k) {
                for (int i = 0; i < n; ++i)
                    if ((start + k + size_t(i)) & 1) dp[i] = s[i];
            });
            // With start 0 and 5 pixels, indices 1 and 3 take the layer. The odd count flips the
            // toggle, so the next pattern drawing takes its pixel 0 and the alternation carries on
            // across layers and calls.
            const uint64_t count = uint64_t(c.Right - c.Left) * uint64_t(c.Bottom - c.Top);
            if (count & 1) PatternToggle = !PatternToggle;
        } else {
            const CombineFunction f = layer->Combine;
            StretchRows(buffer, layer->Bitmap, d, c, [f](const uint32_t* s, uint32_t* dp, int n, size_t) {
                CombineRow(f, s, dp, n);
            });
        }
    }
}

TBitmap32 TLayerCollection::Flatten() {
    // At scale 1 the base covers the whole result: start from a copy of it.
    TBitmap32 result = Base;
    // The base is not painted again, because the copy already holds it.
    if (!result.Empty()) PaintLayers(result, {}, {}, false);
    return result;
}

void TLayerCollection::FlattenIntoBase() {
    // Layers are cleared in either case, so with an empty base they are dropped without being
    // painted.
    if (!Base.Empty()) PaintLayers(Base, {}, {}, false);
    Layers.clear();
}

void PaintCheckerboard(TBitmap32& buffer, BitmapRect clip) {
    const BitmapRect bounds{0, 0, buffer.Width, buffer.Height};
    // Squares are 8 pixels, aligned to the buffer's origin rather than the clip, so repainting any
    // part of the buffer lines up with what is already there.
    clip = IsEmpty(clip) ? bounds : Intersect(clip, bounds);
    if (IsEmpty(clip)) return;
    // The two kinds of row (grey square first or white first), copied into every row.
    const int w = clip.Right - clip.Left;
    std::vector<uint32_t> rows[2];
    for (int kind = 0; kind < 2; ++kind) {
        rows[kind].resize(size_t(w));
        for (int i = 0; i < w; ++i)
            rows[kind][size_t(i)] = (((clip.Left + i) / 8 + kind) % 2 == 0) ? CheckerGrey : CheckerWhite;
    }
    for (int y = clip.Top; y < clip.Bottom; ++y)
        std::memcpy(buffer.Row(y) + clip.Left, rows[(y / 8) % 2].data(), size_t(w) * 4);
}

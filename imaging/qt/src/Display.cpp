/*
 * Connects BitmapHandle to Qt. L_BitmapImage wraps a bitmap's pixels as a QImage, sharing its
 * memory where a Qt format matches and copying otherwise. L_PaintDC draws only the source pixels
 * that reach the screen, routed through PaintInDisplayColours when the picture carries a colour
 * profile. L_ConvertFromDDB turns any QImage back into a bitmap, and both clipboard functions use
 * it or L_BitmapImage. Painters on bitmaps are kept in the LeadDCs registry, keyed by painter
 * address. Each L_CreateLeadDC must be paired with one L_DeleteLeadDC on the same painter, which
 * is when palette bitmaps receive the drawing.
 */
#include "kivo/imaging/qt/Display.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

#include "kivo/imaging/qt/DisplayColour.h"

namespace {

// Returns exactly `entries` colours: palette entries beyond that are dropped, and missing ones are
// black. For example, a 2-entry palette asked for 256 leaves entries 2..255 black.
QList<QRgb> ColourTable(const ColorPalette& pal, int entries) {
    QList<QRgb> table(entries, qRgb(0, 0, 0));
    for (int i = 0; i < entries && i < int(pal.size()); ++i) {
        const RgbQuad& q = pal[size_t(i)];
        table[i] = qRgb(q.Red, q.Green, q.Blue);
    }
    return table;
}

// 4-bit rows hold two indices per byte, high nibble first; Qt has no such format.
QImage ExpandNibbles(const BitmapHandle& h) {
    // The result owns its own pixels, so writes to it never reach the bitmap. For x = 3 the index
    // is the low nibble of in[1].
    QImage image(h.Width, h.Height, QImage::Format_Indexed8);
    // A failed allocation is returned as a null image; every caller checks isNull.
    if (image.isNull()) return image;
    image.setColorTable(ColourTable(h.Palette, 256));
    for (int y = 0; y < h.Height; ++y) {
        const uint8_t* in = h.Row(y);
        uint8_t* out = image.scanLine(y);
        for (int x = 0; x < h.Width; ++x) out[x] = (in[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
    }
    return image;
}

// What a painter on a bitmap needs to finish: the image it paints on and, for palette bitmaps,
// the bitmap to map the result back into.
struct LeadDC {
    // Set for bitmaps of 8 bits or fewer, which are drawn on an RGB32 copy and converted back by
    // L_DeleteLeadDC.
    BitmapHandle* Target = nullptr;
    QImage Image;
    bool MapBack = false;
    std::unique_ptr<QPainter> Painter;
};

// Guards LeadDCs. The registry owns each record until L_DeleteLeadDC takes it out.
std::mutex LeadDCsLock;
std::unordered_map<QPainter*, std::unique_ptr<LeadDC>> LeadDCs;

// Squared RGB distance; the first entry wins a tie, and the search stops at an exact match. An
// empty palette gives 0. Example: with {black, white}, grey 200 gives 3·55² = 9075 against 120000,
// so index 1.
uint8_t NearestIndex(const ColorPalette& pal, QRgb c) {
    int best = 0;
    int bestDist = 1 << 30;
    for (size_t i = 0; i < pal.size(); ++i) {
        int dr = int(pal[i].Red) - qRed(c);
        int dg = int(pal[i].Green) - qGreen(c);
        int db = int(pal[i].Blue) - qBlue(c);
        int d = dr * dr + dg * dg + db * db;
        if (d < bestDist) {
            bestDist = d;
            best = int(i);
            if (d == 0) break;
        }
    }
    return uint8_t(best);
}

// Maps a true-colour drawing back onto a palette bitmap. Pictures drawn on are mostly runs of
// one colour, so the previous pixel's answer, then a cache, keep the palette search rare.
void MapToPalette(const QImage& image, BitmapHandle* h) {
    // The cache lives for one call only, so a changed palette is never answered from stale
    // entries.
    std::unordered_map<QRgb, uint8_t> cache;
    // Starts from opaque black with its index already known, so the first comparison is
    // meaningful.
    QRgb last = 0xFF000000u;
    uint8_t lastIndex = NearestIndex(h->Palette, last);
    for (int y = 0; y < h->Height; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uint8_t* out = h->Row(y);
        // The row is cleared first because 1- and 4-bit indices are ORed in below; this also
        // zeroes the row padding.
        std::memset(out, 0, size_t(h->BytesPerLine));
        for (int x = 0; x < h->Width; ++x) {
            // Alpha is forced opaque, so colours that differ only in alpha share one search.
            QRgb c = in[x] | 0xFF000000u;
            uint8_t index;
            if (c == last) {
                index = lastIndex;
            } else {
                auto it = cache.find(c);
                if (it != cache.end()) {
                    index = it->second;
                } else {
                    index = NearestIndex(h->Palette, c);
                    cache.emplace(c, index);
                }
                last = c;
                lastIndex = index;
            }
            switch (h->BitsPerPixel) {
            // Most significant bit first, as in Format_Mono. For x = 10 the bit goes into byte 1
            // at shift 5.
            case 1: out[x >> 3] |= uint8_t((index & 1) << (7 - (x & 7))); break;
            case 4: out[x >> 1] |= uint8_t((index & 0x0F) << ((x & 1) ? 0 : 4)); break;
            default: out[x] = index; break;
            }
        }
    }
}

// RgbQuad holds blue, green, red, then a zero byte; Qt's alpha is dropped.
ColorPalette PaletteFromTable(const QList<QRgb>& table) {
    ColorPalette pal(size_t(table.size()));
    for (qsizetype i = 0; i < table.size(); ++i)
        pal[size_t(i)] = RgbQuad{uint8_t(qBlue(table[i])), uint8_t(qGreen(table[i])),
                                 uint8_t(qRed(table[i])), 0};
    return pal;
}

// A picture with a colour profile of its own is scaled into an image of the visible part, which
// is converted to the display's colours and then drawn: the transform runs on the pixels that
// are shown, however large the picture. False when the picture needs no conversion.
bool PaintInDisplayColours(QPainter* dc, const BitmapHandle& h, const QImage& image,
                           const QRect& part, const QRectF& target, const QRect& visible) {
    // False sends L_PaintDC down its plain drawing path.
    if (!h.Metadata || h.Metadata->Icc.empty()) return false;
    const std::shared_ptr<const kivo::IccProfile> display = kivo::DisplayProfile();
    if (!kivo::NeedsTransform(&h.Metadata->Icc, display.get())) return false;
    // The intermediate image is sized in device pixels so it stays sharp on high-DPI screens. A
    // 100 × 50 area at ratio 2 gives 200 × 100.
    const qreal ratio = dc->device() ? dc->device()->devicePixelRatioF() : 1.0;
    QImage shown((QSizeF(visible.size()) * ratio).toSize(),
                 image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (shown.isNull()) return false;
    shown.setDevicePixelRatio(ratio);
    // Transparent fill, so any area the picture does not cover leaves the screen unchanged under
    // SourceOver.
    shown.fill(Qt::transparent);
    {
        QPainter p(&shown);
        p.setRenderHints(dc->renderHints());
        // Source mode copies the picture's alpha as it is instead of blending it into the
        // transparent fill.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // The shown image starts at visible's top-left, so the target is shifted into its
        // coordinates.
        p.drawImage(target.translated(-visible.topLeft()), image, QRectF(part));
    }
    kivo::ShowInDisplayColours(shown, h.Metadata.get());
    dc->save();
    dc->setClipRect(visible, Qt::IntersectClip);
    dc->setCompositionMode(QPainter::CompositionMode_SourceOver);
    dc->drawImage(visible.topLeft(), shown);
    dc->restore();
    return true;
}

}  // namespace

// For 1, 8, 16, 24 and 32 bits the image shares the bitmap's memory and is valid only while that
// memory stays. For 4 bits and bottom-up bitmaps it is a copy.
QImage L_BitmapImage(const BitmapHandle* h) {
    if (!h || !h->Allocated() || !h->Data()) return {};
    // The QImage constructors take a non-const buffer; writes through it are meant to reach the
    // bitmap (L_CreateLeadDC), and read-only callers never write.
    uchar* data = const_cast<uchar*>(h->Data());
    if (h->ViewPerspective == BOTTOM_LEFT) {
        // Bottom-up rows cannot be wrapped (QImage has no negative stride): show an upright copy.
        BitmapHandle upright;
        if (L_ChangeBitmapViewPerspective(&upright, h, TOP_LEFT) != SUCCESS) return {};
        // The copy is needed because `upright` is destroyed on return, and the wrapped image would
        // otherwise point at freed pixels.
        return L_BitmapImage(&upright).copy();
    }
    switch (h->BitsPerPixel) {
    case 1: {
        QImage image(data, h->Width, h->Height, h->BytesPerLine, QImage::Format_Mono);
        // A 1-bit bitmap without a palette reads 0 as black and 1 as white.
        image.setColorTable(h->Palette.empty() ? QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}
                                               : ColourTable(h->Palette, 2));
        return image;
    }
    case 4: return ExpandNibbles(*h);
    case 8: {
        QImage image(data, h->Width, h->Height, h->BytesPerLine, QImage::Format_Indexed8);
        // A palette shorter than 256 entries is padded, so that no stored index reads past it.
        image.setColorTable(ColourTable(h->Palette, 256));
        return image;
    }
    case 16: return QImage(data, h->Width, h->Height, h->BytesPerLine, QImage::Format_RGB555);
    case 24: return QImage(data, h->Width, h->Height, h->BytesPerLine, QImage::Format_BGR888);
    // Non-premultiplied ARGB32, whose bytes in memory on little-endian machines are B, G, R, A.
    case 32: return QImage(data, h->Width, h->Height, h->BytesPerLine, QImage::Format_ARGB32);
    default: return {};
    }
}

// Qt needs no palette object for painting, so 0 is returned.
PaintPalette L_CreatePaintPalette(QPainter*, const BitmapHandle*) { return 0; }

// Worked example: w = 3 drawn into a 2-wide dst at 0, with visible x from 1 to 1. Then x0 = 1·3/2
// = 1 and x1 = (2·3 + 1)/2 = 3, so source pixels 1 and 2 are kept. The 64-bit arithmetic keeps
// offset × size from overflowing.
QRect L_VisibleSourceRect(int w, int h, const QRect& dst, const QRect& visible) {
    QRect v = dst.intersected(visible);
    if (v.isEmpty() || w <= 0 || h <= 0 || dst.width() <= 0 || dst.height() <= 0) return {};
    // Destination pixel d covers source [(d − dst.left) × w / dstW, (d + 1 − dst.left) × w / dstW);
    // taking floor of the first and ceiling of the last keeps every pixel that shows, even in part.
    auto lo = [](int64_t offset, int64_t size, int64_t dstSize) {
        return int(std::clamp<int64_t>(offset * size / dstSize, 0, size));
    };
    auto hi = [](int64_t offset, int64_t size, int64_t dstSize) {
        return int(std::clamp<int64_t>((offset * size + dstSize - 1) / dstSize, 0, size));
    };
    int x0 = lo(v.left() - dst.left(), w, dst.width());
    int x1 = hi(v.right() + 1 - dst.left(), w, dst.width());
    int y0 = lo(v.top() - dst.top(), h, dst.height());
    int y1 = hi(v.bottom() + 1 - dst.top(), h, dst.height());
    if (x1 <= x0 || y1 <= y0) return {};
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

// Draws the src part of the bitmap (all of it when src is null or empty) scaled onto dst, limited
// to what can be seen. The fourth rectangle is ignored, and only SRCCOPY is accepted.
int L_PaintDC(QPainter* dc, const BitmapHandle* h, const QRect* src, const QRect*,
              const QRect* dst, const QRect* dstClip, uint32_t rop) {
    if (!dc || !dst) return ERROR_INV_PARAMETER;
    if (!h || !h->Allocated()) return ERROR_NO_BITMAP;
    if (rop != SRCCOPY) return ERROR_FEATURE_NOT_SUPPORTED;
    if (dst->isEmpty()) return SUCCESS;

    QRect whole(0, 0, h->Width, h->Height);
    QRect source = (src && !src->isEmpty()) ? src->intersected(whole) : whole;
    if (source.isEmpty()) return SUCCESS;

    QRect visible = *dst;
    if (dstClip && !dstClip->isEmpty()) visible = visible.intersected(*dstClip);
    // The painter's clip is widened to whole pixels, so no partly clipped pixel is lost.
    if (dc->hasClipping()) visible = visible.intersected(dc->clipBoundingRect().toAlignedRect());
    if (dc->device())
        visible = visible.intersected(QRect(0, 0, dc->device()->width(), dc->device()->height()));
    if (visible.isEmpty()) return SUCCESS;

    QRect part = L_VisibleSourceRect(source.width(), source.height(), *dst, visible);
    if (part.isEmpty()) return SUCCESS;
    // L_VisibleSourceRect works relative to `source`, and this moves the result into bitmap
    // coordinates.
    part.translate(source.topLeft());

    QImage image = L_BitmapImage(h);
    if (image.isNull()) return ERROR_NO_MEMORY;

    // Where the chosen source pixels land, in exact (fractional) destination coordinates, so that
    // painting a part lines up with painting the whole.
    double sx = double(dst->width()) / source.width();
    double sy = double(dst->height()) / source.height();
    QRectF target(dst->left() + (part.left() - source.left()) * sx,
                  dst->top() + (part.top() - source.top()) * sy, part.width() * sx,
                  part.height() * sy);

    if (PaintInDisplayColours(dc, *h, image, part, target, visible)) return SUCCESS;

    dc->save();
    dc->setClipRect(visible, Qt::IntersectClip);
    dc->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // At 1:1 scale and a whole-pixel position, the unscaled overload copies pixels without any
    // resampling.
    if (part.size() == target.size().toSize() && target.topLeft() == target.topLeft().toPoint())
        dc->drawImage(target.topLeft().toPoint(), image, part);
    else
        dc->drawImage(target, image, QRectF(part));
    dc->restore();
    return SUCCESS;
}

QImage L_ConvertToDDB(QPainter*, const BitmapHandle* h) { return L_BitmapImage(h); }

// Chooses a bitmap depth for each Qt format and copies the formats that match as they are. Any
// other format becomes ARGB32 (32 bits) when it has alpha, else BGR888 (24 bits). h is replaced
// only on success.
int L_ConvertFromDDB(QPainter*, BitmapHandle* h, const QImage& image, int) {
    if (!h) return ERROR_INV_PARAMETER;
    if (image.isNull()) return ERROR_INV_PARAMETER;
    try {
        QImage source;
        int bpp = 24;
        switch (image.format()) {
        case QImage::Format_Mono:
            source = image;
            bpp = 1;
            break;
        case QImage::Format_MonoLSB:
            // Bitmaps store 1-bit rows most significant bit first, so LSB-first rows are
            // reordered.
            source = image.convertToFormat(QImage::Format_Mono);
            bpp = 1;
            break;
        case QImage::Format_Indexed8:
            source = image;
            bpp = 8;
            break;
        case QImage::Format_RGB555:
            source = image;
            bpp = 16;
            break;
        case QImage::Format_BGR888:
            source = image;
            break;
        default:
            if (image.hasAlphaChannel()) {
                source = image.convertToFormat(QImage::Format_ARGB32);
                bpp = 32;
            } else {
                source = image.convertToFormat(QImage::Format_BGR888);
            }
            break;
        }
        if (source.isNull()) return ERROR_NO_MEMORY;

        BitmapHandle result;
        int status = result.Allocate(source.width(), source.height(), bpp);
        if (status != SUCCESS) return status;
        if (bpp <= 8) {
            result.Palette = PaletteFromTable(source.colorTable());
            // The palette is padded or cut to 2 or 256 entries, so every stored index has a
            // colour.
            result.Palette.resize(size_t(1) << bpp);
        }
        // Rows copy the shorter of the two strides, and any bytes left in the bitmap's row are
        // zeroed.
        size_t rowBytes = std::min<size_t>(size_t(result.BytesPerLine), size_t(source.bytesPerLine()));
        if (source.bytesPerLine() == result.BytesPerLine) {
            std::memcpy(result.Data(), source.constBits(), result.DataSize());
        } else {
            for (int y = 0; y < result.Height; ++y) {
                std::memcpy(result.Row(y), source.constScanLine(y), rowBytes);
                std::memset(result.Row(y) + rowBytes, 0, size_t(result.BytesPerLine) - rowBytes);
            }
        }
        *h = std::move(result);
        return SUCCESS;
    } catch (const std::bad_alloc&) {
        return ERROR_NO_MEMORY;
    }
}

int L_CopyToClipboardExt(QWidget*, const BitmapHandle* h, uint32_t) {
    if (!h || !h->Allocated()) return ERROR_NO_BITMAP;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return ERROR_INTERNAL;
    QImage image = L_BitmapImage(h);
    if (image.isNull()) return ERROR_NO_MEMORY;
    // The clipboard keeps its image after the bitmap changes, so it gets a deep copy.
    clipboard->setImage(image.copy());
    return SUCCESS;
}

int L_CopyFromClipboard(QWidget*, BitmapHandle* h) {
    if (!h) return ERROR_INV_PARAMETER;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return ERROR_NO_CLIPBOARD_DATA;
    QImage image = clipboard->image();
    if (image.isNull()) return ERROR_NO_CLIPBOARD_DATA;
    // The clipboard image is brought in at the depth its own format maps to.
    return L_ConvertFromDDB(nullptr, h, image, 0);
}

// Above 8 bits the painter draws straight into the bitmap's memory; at 8 bits or fewer it draws on
// a copy. The returned painter must be passed to L_DeleteLeadDC, which finishes the drawing and
// frees the record.
QPainter* L_CreateLeadDC(BitmapHandle* h) {
    if (!h || !h->Allocated()) return nullptr;
    try {
        auto dc = std::make_unique<LeadDC>();
        dc->Target = h;
        if (h->BitsPerPixel <= 8) {
            // QPainter cannot paint on indexed images.
            dc->Image = L_BitmapImage(h).convertToFormat(QImage::Format_RGB32);
            dc->MapBack = true;
        } else {
            dc->Image = L_BitmapImage(h);
        }
        // Returning here frees the partly built record through its unique_ptr.
        if (dc->Image.isNull()) return nullptr;
        dc->Painter = std::make_unique<QPainter>(&dc->Image);
        if (!dc->Painter->isActive()) return nullptr;
        QPainter* painter = dc->Painter.get();
        std::lock_guard lock(LeadDCsLock);
        LeadDCs.emplace(painter, std::move(dc));
        return painter;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The record is taken out under the lock, but the painter is ended and the palette mapping done
// outside it. A painter that is unknown or already deleted gives ERROR_INV_PARAMETER.
int L_DeleteLeadDC(QPainter* painter) {
    std::unique_ptr<LeadDC> dc;
    {
        std::lock_guard lock(LeadDCsLock);
        auto it = LeadDCs.find(painter);
        if (it == LeadDCs.end()) return ERROR_INV_PARAMETER;
        dc = std::move(it->second);
        LeadDCs.erase(it);
    }
    // The painter is ended first so that every drawn pixel is in the image before it is mapped.
    dc->Painter->end();
    // A bitmap freed in the meantime is left alone, and the record is destroyed when dc goes out
    // of scope.
    if (dc->MapBack && dc->Target->Allocated()) MapToPalette(dc->Image, dc->Target);
    return SUCCESS;
}

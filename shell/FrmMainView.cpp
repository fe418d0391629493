/*
 * Shows the working bitmap in the scroll box and runs the crop tool over it. CentringOffset,
 * ImageToScreen and ScreenToImage map between image pixels and screen pixels from ZoomPercent, the
 * scroll position and the centring of a picture smaller than the client area, and painting, hit
 * testing and cropping all use them. PaintPicture keeps a cache of the visible part of the zoomed
 * picture, which RefreshWorkArea invalidates after any change. CropRect holds screen coordinates
 * while CropDragging is true, from mouse down to mouse up, and image coordinates otherwise; mouse
 * up converts it, and a double click inside it crops the bitmap.
 */
#include "FrmMain.h"

// The main window's view of the working image: zoom, scroll range, crop frame, painting.

#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "FrmAbout.h"
#include "Hourglass.h"
#include "GeometryCommands.h"
#include "WorkArea.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/SaveTable.h"
#include "kivo/imaging/qt/Display.h"
#include "kivo/imaging/qt/DisplayColour.h"
#include "kivo/platform/Platform.h"
#include "FrmMainParts.h"

using namespace kivo::platform;
using namespace MainFormParts;

// ---------------------------------------------------------------------------------------------
// View

void TMainForm::ResetZoom() { ZoomPercent = 100; }

// Both offsets stay 0 on an axis where the zoomed picture fills the client area. For example, a
// 400 pixel wide picture at 50 % is 200 wide, so in a 600 pixel client ox = (600 − 200) / 2 = 200.
void TMainForm::CentringOffset(int32_t& ox, int32_t& oy) const {
    ox = oy = 0;
    if (!WorkBitmap.Allocated()) return;
    int32_t zw = MulDiv(WorkBitmap.Width, ZoomPercent, 100);
    int32_t zh = MulDiv(WorkBitmap.Height, ZoomPercent, 100);
    QSize client = ScrollPaintBox->ClientPixels();
    if (zw < client.width()) ox = (client.width() - zw) / 2;
    if (zh < client.height()) oy = (client.height() - zh) / 2;
}

// Scales the corner and the size separately, then removes the scroll position and adds the
// centring offset. For example, Left 10 and Right 30 at 150 % with no scroll or offset give Left
// 15 and width 30, so Right 45.
TRect TMainForm::ImageToScreen(const TRect& r) const {
    int32_t ox, oy;
    CentringOffset(ox, oy);
    const int32_t z = ZoomPercent;
    int32_t w = MulDiv(r.Right - r.Left, z, 100);
    int32_t h = MulDiv(r.Bottom - r.Top, z, 100);
    TRect s;
    s.Left = MulDiv(r.Left, z, 100) - ScrollPaintBox->HorzPosition();
    s.Top = MulDiv(r.Top, z, 100) - ScrollPaintBox->VertPosition();
    s.Right = s.Left + w;
    s.Bottom = s.Top + h;
    s.Left += ox;
    s.Right += ox;
    s.Top += oy;
    s.Bottom += oy;
    return s;
}

// The inverse of ImageToScreen: removes the centring offset, adds the scroll position, then
// divides by the zoom. ZoomPercent must not be 0 here.
TRect TMainForm::ScreenToImage(const TRect& r) const {
    int32_t ox, oy;
    CentringOffset(ox, oy);
    const int32_t z = ZoomPercent;
    TRect s{r.Left - ox, r.Top - oy, r.Right - ox, r.Bottom - oy};
    int32_t w = MulDiv(s.Right - s.Left, 100, z);
    int32_t h = MulDiv(s.Bottom - s.Top, 100, z);
    TRect out;
    out.Left = MulDiv(s.Left + ScrollPaintBox->HorzPosition(), 100, z);
    out.Top = MulDiv(s.Top + ScrollPaintBox->VertPosition(), 100, z);
    out.Right = out.Left + w;
    out.Bottom = out.Top + h;
    return out;
}

// The scroll range is the zoomed picture size, so the scroll bars cover the whole picture at the
// current zoom; with no picture there is nothing to scroll.
void TMainForm::UpdateScrollRange() {
    if (!WorkBitmap.Allocated()) {
        ScrollPaintBox->SetScrollRanges(0, 0);
        return;
    }
    ScrollPaintBox->SetScrollRanges(MulDiv(WorkBitmap.Width, ZoomPercent, 100),
                                    MulDiv(WorkBitmap.Height, ZoomPercent, 100));
}

// Clearing ViewCacheValid forces PaintPicture to rebuild its cache even when the cache key is
// unchanged, for example after the pixels were changed in place.
void TMainForm::RefreshWorkArea() {
    ViewCacheValid = false;
    UpdateScrollRange();
    ScrollPaintBox->viewport()->update();
}

// Clips CropRect, which must hold image coordinates, to the bitmap's bounds. This does not make it
// non-empty: a band wholly outside the picture can end up with Right below Left.
void TMainForm::ClampCropRect() {
    CropRect.Left = std::max(CropRect.Left, 0);
    CropRect.Top = std::max(CropRect.Top, 0);
    CropRect.Right = std::min(CropRect.Right, WorkBitmap.Width);
    CropRect.Bottom = std::min(CropRect.Bottom, WorkBitmap.Height);
}

// The zoom changes only while a picture is loaded, but the status bar and the work area are
// refreshed either way.
void TMainForm::SetZoom(int32_t percent) {
    if (WorkBitmap.Allocated()) ZoomPercent = percent;
    RefreshStatusBar();
    RefreshWorkArea();
}

// Steps of 10 up to 300: at 300 a zoom-in stays at 300.
void TMainForm::actViewZoomInExecute() {
    SetZoom(WorkBitmap.Allocated() ? std::min(ZoomPercent + 10, 300) : ZoomPercent);
}

// Steps of 10 down to 20: at 20 a zoom-out stays at 20.
void TMainForm::actViewZoomOutExecute() {
    SetZoom(WorkBitmap.Allocated() ? std::max(ZoomPercent - 10, 20) : ZoomPercent);
}

void TMainForm::actViewZoomActualExecute() { SetZoom(100); }

// With no picture the crop button cannot stay checked. Switching cropping off drops the band, so
// no frame or handles stay on screen.
void TMainForm::btnCropClick() {
    MousePosPanel->clear();
    if (!WorkBitmap.Allocated()) {
        btnCrop->setChecked(false);
        return;
    }
    if (!btnCrop->isChecked()) CropRect = TRect{};
    RefreshWorkArea();
}

// The menu item toggles the button and then runs the button's handler, so both paths leave the
// same state.
void TMainForm::TBXItemImageCropClick() {
    btnCrop->setChecked(!btnCrop->isChecked());
    btnCropClick();
}

// Paints, in order: the white background, the cached picture, the white frame, then either the
// dotted band being dragged (in screen coordinates) or the finished band with its hint text and
// eight handles (converted from image coordinates).
void TMainForm::ScrollPaintBoxPaint(QPainter& p, const QRect& clip) {
    const QSize client = ScrollPaintBox->ClientPixels();
    if (!WorkBitmap.Allocated()) {
        p.fillRect(clip, Qt::white);
        return;
    }
    int32_t ox, oy;
    CentringOffset(ox, oy);
    int32_t zw = MulDiv(WorkBitmap.Width, ZoomPercent, 100);
    int32_t zh = MulDiv(WorkBitmap.Height, ZoomPercent, 100);
    TRect d = ImageToScreen(TRect{0, 0, WorkBitmap.Width, WorkBitmap.Height});
    QRect dst(d.Left, d.Top, d.Right - d.Left, d.Bottom - d.Top);
    // The area is erased exactly when the zoomed picture is narrower or lower than it; the
    // part the picture covers is left out, since the picture is drawn over it anyway.
    if (zw < client.width() || zh < client.height()) {
        QRegion erase = QRegion(clip).subtracted(QRegion(dst.intersected(clip)));
        for (const QRect& r : erase) p.fillRect(r, Qt::white);
    }
    // The side strips stop one pixel short of the picture, where the frame is filled below.
    if (ox > 0) {
        p.fillRect(QRect(0, 0, ox - 1, client.height()).intersected(clip), Qt::white);
        p.fillRect(QRect(zw + ox + 1, 0, client.width() - (zw + ox + 1), client.height()).intersected(clip),
                   Qt::white);
    }
    if (oy > 0) {
        p.fillRect(QRect(0, 0, client.width(), oy - 1).intersected(clip), Qt::white);
        p.fillRect(QRect(0, zh + oy + 1, client.width(), client.height() - (zh + oy + 1)).intersected(clip),
                   Qt::white);
    }

    PaintPalette palette = L_CreatePaintPalette(&p, &WorkBitmap);
    (void)palette;  // always 0: Qt paints in true colour, so there is nothing to select
    PaintPicture(p, dst, clip, client);

    // The one-pixel frame around the picture, filled as four rows and columns of screen pixels:
    // on a display at 150 % an outline drawn with a pen may land a pixel inside the picture.
    const QRect frame(d.Left - 1, d.Top - 1, dst.width() + 2, dst.height() + 2);
    for (const QRect& edge : {QRect(frame.left(), frame.top(), frame.width(), 1),
                              QRect(frame.left(), frame.bottom(), frame.width(), 1),
                              QRect(frame.left(), frame.top(), 1, frame.height()),
                              QRect(frame.right(), frame.top(), 1, frame.height())})
        p.fillRect(edge.intersected(clip), Qt::white);

    // During a drag CropRect is already in screen coordinates. Inverting the destination keeps the
    // dotted band visible over any colour, and the return leaves out the handles and hint until
    // the button is released.
    if (CropDragging) {
        TRect band = CropRect;
        NormalizeRect(band);
        if (RectWidth(band) > 0 || RectHeight(band) > 0) {
            p.setCompositionMode(QPainter::RasterOp_NotDestination);
            QPen dotted(Qt::black, 1, Qt::DotLine);
            dotted.setCosmetic(true);
            p.setPen(dotted);
            p.drawRect(QRect(band.Left, band.Top, std::max(0, RectWidth(band) - 1),
                             std::max(0, RectHeight(band) - 1)));
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        return;
    }
    // A band 10 screen pixels or less on either side is not shown, so a click without a drag
    // leaves no frame.
    TRect b = ImageToScreen(CropRect);
    NormalizeRect(b);
    if (RectWidth(b) <= 10 || RectHeight(b) <= 10) return;
    // Each inverting step is followed by a return to SourceOver, so the text and later painting
    // draw normally.
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    QPen bandPen(Qt::black, 1);
    bandPen.setCosmetic(true);
    p.setPen(bandPen);
    p.drawRect(QRect(b.Left, b.Top, RectWidth(b) - 1, RectHeight(b) - 1));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QFont f = p.font();
    f.setPointSizeF(10 * ScrollPaintBox->PixelRatio());  // as large as at 100 % scale
    f.setBold(true);
    p.setFont(f);
    // The hint text takes a new colour on every repaint.
    int red = Random(255);
    int green = Random(255);
    int blue = Random(255);
    p.setPen(QColor(red, green, blue));
    // The hint starts at the band's bottom-right corner, with the arrow pointing back at it.
    p.drawText(QRect(b.Right, b.Bottom, 400, 40), Qt::AlignLeft | Qt::AlignTop, " ↖ Double Click");
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Handles are numbered 1 to 8, the same numbers HitTestHandles returns and the mouse handlers
    // test.
    for (int handle = 1; handle <= 8; ++handle) {
        TRect h = HandleRect(b, handle);
        p.drawRect(QRect(h.Left, h.Top, h.Right - h.Left, h.Bottom - h.Top));
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Draws only the part of dst inside the client area, from a cached image of that part. The key
// covers the bitmap's data pointer, size and depth, the zoom, both scroll positions and the client
// size. A change to any of these, a different visible rectangle or a cleared ViewCacheValid
// rebuilds the cache, and every other repaint only copies from it.
void TMainForm::PaintPicture(QPainter& p, const QRect& dst, const QRect& clip, const QSize& client) {
    const QRect visible = dst.intersected(QRect(QPoint(0, 0), client));
    if (visible.isEmpty()) return;
    ViewKey key{WorkBitmap.Data(), WorkBitmap.Width, WorkBitmap.Height, WorkBitmap.BitsPerPixel,
                ZoomPercent, ScrollPaintBox->HorzPosition(), ScrollPaintBox->VertPosition(), client};
    if (!ViewCacheValid || !(key == CachedKey) || ViewCacheRect != visible) {
        // If the cache image cannot be allocated, the bitmap is painted straight onto the screen
        // and the cache stays invalid, so the next paint tries again.
        ViewCache = QImage(visible.size(), QImage::Format_RGB32);
        if (ViewCache.isNull()) {
            ViewCacheValid = false;
            L_PaintDC(&p, &WorkBitmap, nullptr, nullptr, &dst, &clip, SRCCOPY);
            return;
        }
        ViewCache.fill(Qt::white);  // what pictures with transparency are shown over
        QPainter cache(&ViewCache);
        // Reduced views are filtered so that photographs do not break up into jagged edges; at
        // 100 % and above every pixel is shown as it is.
        cache.setRenderHint(QPainter::SmoothPixmapTransform, ZoomPercent < 100);
        // Moves dst so the visible part starts at the cache's origin. For example, dst at (−50,
        // −30) sized 800 × 600 in a 400 × 300 client gives visible (0, 0, 400, 300) and shifted
        // (−50, −30).
        QRect shifted = dst.translated(-visible.topLeft());
        L_PaintDC(&cache, &WorkBitmap, nullptr, nullptr, &shifted, nullptr, SRCCOPY);
        CachedKey = key;
        ViewCacheRect = visible;
        ViewCacheValid = true;
    }
    // Only the part inside the clip is copied, at the same position it has in the cache.
    QRect part = clip.intersected(visible);
    if (!part.isEmpty()) p.drawImage(part.topLeft(), ViewCache, part.translated(-visible.topLeft()));
}

// DragPoint is recorded for every press, which the double click uses to test the band. With
// cropping on, CropHandle becomes a handle number 1 to 8, 0 to move the whole band, or −1 to start
// a new band at the press point. From here CropRect holds screen coordinates.
void TMainForm::ScrollPaintBoxMouseDown(int x, int y) {
    if (!WorkBitmap.Allocated()) return;
    DragPoint = TPoint{x, y};
    if (!btnCrop->isChecked()) return;
    CropDragging = true;
    TRect b = ImageToScreen(CropRect);
    NormalizeRect(b);
    CropHandle = HitTestHandles(b, TPoint{x, y});
    if (CropHandle == 0) {
        if (!PtInRect(b, TPoint{x, y})) {
            CropHandle = -1;
            CropRect = TRect{x, y, x, y};
            ScrollPaintBox->viewport()->update();
            return;
        }
        // HitTestHandles returned 0, meaning no handle, and the press lies inside the band, so 0
        // now means moving the whole band.
        CropHandle = 0;
    }
    CropRect = b;
    ScrollPaintBox->viewport()->update();
}

// Repaints a ring from one pixel outside to two pixels inside each outline, for both the old and
// the new band. The union erases the old inverted outline and draws the new one without repainting
// the picture under the band.
void TMainForm::UpdateCropDrag(const TRect& before) {
    // Only the outlines of the old and the new band need painting again.
    QRegion region;
    for (TRect r : {before, CropRect}) {
        NormalizeRect(r);
        QRect q(r.Left, r.Top, RectWidth(r) + 1, RectHeight(r) + 1);
        region += QRegion(q.adjusted(-1, -1, 1, 1)).subtracted(QRegion(q.adjusted(2, 2, -2, -2)));
    }
    ScrollPaintBox->UpdatePixels(region);
}

// Feeds the pixel magnifier on every move. Without cropping it shows the mouse position; with
// cropping it drags the band or sets the cursor over a handle, then shows the band's size.
void TMainForm::ScrollPaintBoxMouseMove(int x, int y) {
    try {
        PixelInfoPoint = TPoint{x, y};
        pbxPixelInfo->update();
        if (!btnCrop->isChecked()) {
            MousePosPanel->setText("       X : " + QString::number(x) + ", " + "Y : " +
                                   QString::number(y));
            return;
        }
    } catch (...) {
        return;
    }
    if (CropDragging) {
        TRect before = CropRect;
        // The delta is taken from the last move. Moving and resizing then reset DragPoint, so
        // steps do not add up, while a new band (−1) just follows the mouse from its fixed start
        // corner.
        TPoint delta{x - DragPoint.X, y - DragPoint.Y};
        if (CropHandle == -1) {
            CropRect.Right = x;
            CropRect.Bottom = y;
        } else if (CropHandle == 0) {
            CropRect.Left += delta.X;
            CropRect.Right += delta.X;
            CropRect.Top += delta.Y;
            CropRect.Bottom += delta.Y;
            DragPoint = TPoint{x, y};
        } else {
            MoveRectEdges(CropRect, delta, CropHandle);
            DragPoint = TPoint{x, y};
        }
        UpdateCropDrag(before);
    } else {
        // Not dragging, CropRect is in image coordinates and is converted first. Handles n and n +
        // 4 share a cursor shape.
        CropHandle = HitTestHandles(ImageToScreen(CropRect), TPoint{x, y});
        Qt::CursorShape shape = Qt::ArrowCursor;
        switch (CropHandle) {
        case 1: case 5: shape = Qt::SizeFDiagCursor; break;
        case 2: case 6: shape = Qt::SizeVerCursor; break;
        case 3: case 7: shape = Qt::SizeBDiagCursor; break;
        case 4: case 8: shape = Qt::SizeHorCursor; break;
        default: break;
        }
        ScrollPaintBox->viewport()->setCursor(shape);
    }
    MousePosPanel->setText("       W : " + QString::number(RectWidth(CropRect)) + ", " + "H : " +
                           QString::number(RectHeight(CropRect)));
}

// Converts the screen band back to image coordinates and normalizes it, so a band dragged up or
// left still has Left ≤ Right and Top ≤ Bottom.
void TMainForm::ScrollPaintBoxMouseUp(int, int) {
    if (!CropDragging) return;
    TRect r = ScreenToImage(CropRect);
    NormalizeRect(r);
    CropRect = r;
    ScrollPaintBox->viewport()->update();
    CropDragging = false;
}

// Crops only when the press that started the double click lay inside the band. The band is tested
// against bitmap bounds before the undo step is pushed, so a band that would crop nothing leaves
// no undo entry.
void TMainForm::ScrollPaintBoxDblClick() {
    if (!WorkBitmap.Allocated()) return;
    try {
        if (!PtInRect(ImageToScreen(CropRect), DragPoint)) return;
        THourglass wait;
        // A band left over from a larger picture may lie wholly outside this one; cropping to
        // nothing would throw the picture away, so such a band crops nothing.
        TRect clamped = CropRect;
        clamped.Left = std::max(clamped.Left, 0);
        clamped.Top = std::max(clamped.Top, 0);
        clamped.Right = std::min(clamped.Right, WorkBitmap.Width);
        clamped.Bottom = std::min(clamped.Bottom, WorkBitmap.Height);
        if (clamped.Right <= clamped.Left || clamped.Bottom <= clamped.Top) return;
        PushUndo(StepCaption("TBXItemImageCrop", 0));
        ClampCropRect();
        History.HintCrop(CropRect.Left, CropRect.Top);  // the step keeps only the bands cut away
        // Copies the band into a temporary bitmap, then replaces the work bitmap with that copy.
        BitmapHandle temp;
        L_CopyBitmapRect(&temp, &WorkBitmap, CropRect.Left, CropRect.Top,
                         CropRect.Right - CropRect.Left, CropRect.Bottom - CropRect.Top);
        L_FreeBitmap(&WorkBitmap);
        L_CopyBitmap(&WorkBitmap, &temp);
        L_FreeBitmap(&temp);
        RefreshStatusBar();
        CropRect = TRect{};
        RefreshWorkArea();
    } catch (...) {
    }
}

// Draws a 3 × 3 grid of the colours around the mouse, with the centre cell outlined in black.
// Cells outside the client area use the button face colour, and cells on the picture use the image
// pixel under them.
void TMainForm::pbxPixelInfoPaint(QPainter& p) {
    try {
        const QColor face = palette().color(QPalette::Button);
        TRect d{};
        if (WorkBitmap.Allocated()) d = ImageToScreen(TRect{0, 0, WorkBitmap.Width, WorkBitmap.Height});
        const QSize client = ScrollPaintBox->ClientPixels();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                int x = PixelInfoPoint.X + c - 1;
                int y = PixelInfoPoint.Y + r - 1;
                // The colour the work area shows there: the picture inside its rectangle, the
                // white background (and frame) around it.
                QColor colour = Qt::white;
                if (x < 0 || y < 0 || x >= client.width() || y >= client.height()) colour = face;
                else if (WorkBitmap.Allocated() && x >= d.Left && x < d.Right && y >= d.Top &&
                         y < d.Bottom) {
                    // Maps a screen pixel back to an image pixel by proportion. For example, a 400
                    // pixel wide picture shown 200 wide, 10 pixels from d.Left, gives ix = 10 ×
                    // 400 / 200 = 20. The divisor is not 0, since x lies in [d.Left, d.Right).
                    int ix = int((int64_t(x - d.Left) * WorkBitmap.Width) / (d.Right - d.Left));
                    int iy = int((int64_t(y - d.Top) * WorkBitmap.Height) / (d.Bottom - d.Top));
                    ColorRef cr = L_GetPixelColor(&WorkBitmap, ix, iy);
                    colour = kivo::DisplayColour(QColor(GetRValue(cr), GetGValue(cr), GetBValue(cr)),
                                                 WorkBitmap.Metadata.get());
                }
                p.setBrush(colour);
                p.setPen(r == 1 && c == 1 ? QColor(Qt::black) : face);
                p.drawRect(QRect(10 * c + 2, 6 * r, 7, 5));
            }
    } catch (...) {
    }
}

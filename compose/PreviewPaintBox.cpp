/*
 * Paints a white box with the bitmap shrunk to fit and centred, reading the bitmap through its
 * pointer at every paint, so a repaint shows its current contents.
 */
#include "PreviewPaintBox.h"

#include <QPaintEvent>
#include <QPainter>

#include "kivo/imaging/qt/Display.h"
#include "uFunctions.h"

TPreviewPaintBox::TPreviewPaintBox(QWidget* parent, const BitmapHandle* bitmap)
    : QWidget(parent), Bitmap(bitmap) {
    // Each paint fills the whole dirty rectangle, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect TPreviewPaintBox::PreviewRect() const {
    TRect r{0, 0, Bitmap->Width, Bitmap->Height};
    FitRect(r, width(), height());
    CenterRect(r, TRect{0, 0, width(), height()});
    return QRect(r.Left, r.Top, RectWidth(r), RectHeight(r));
}

void TPreviewPaintBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    if (!Bitmap || !Bitmap->Allocated()) return;
    const QRect dst = PreviewRect();
    L_PaintDC(&painter, Bitmap, nullptr, nullptr, &dst, nullptr, SRCCOPY);
}

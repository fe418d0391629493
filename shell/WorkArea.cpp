#include "WorkArea.h"

#include <cmath>

#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QUrl>
#include <QWheelEvent>

#include "FrmMain.h"

TScrollPaintBox::TScrollPaintBox(TMainForm* form, QWidget* parent)
    : QAbstractScrollArea(parent), Form(form) {
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // Every pixel is painted by the view itself (picture, white margins, frame), so Qt need not
    // clear the viewport first.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Drag events go to the first widget under the pointer that accepts drops: the viewport.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
}

qreal TScrollPaintBox::PixelRatio() const { return viewport()->devicePixelRatioF(); }

QSize TScrollPaintBox::ClientPixels() const {
    const qreal ratio = PixelRatio();
    return QSize(int(std::lround(viewport()->width() * ratio)),
                 int(std::lround(viewport()->height() * ratio)));
}

QPoint TScrollPaintBox::ToPixels(const QPointF& point) const {
    const qreal ratio = PixelRatio();
    return QPoint(int(std::lround(point.x() * ratio)), int(std::lround(point.y() * ratio)));
}

void TScrollPaintBox::UpdatePixels(const QRegion& region) {
    const qreal ratio = PixelRatio();
    if (ratio == 1.0) {
        viewport()->update(region);
        return;
    }
    QRegion units;
    for (const QRect& r : region)
        units += QRectF(r.x() / ratio, r.y() / ratio, r.width() / ratio, r.height() / ratio)
                     .toAlignedRect()
                     .adjusted(-1, -1, 1, 1);
    viewport()->update(units);
}

int TScrollPaintBox::HorzPosition() const { return horizontalScrollBar()->value(); }
int TScrollPaintBox::VertPosition() const { return verticalScrollBar()->value(); }

void TScrollPaintBox::SetScrollRanges(int horizontal, int vertical) {
    RangeH = horizontal;
    RangeV = vertical;
    ApplyRanges();
}

void TScrollPaintBox::ApplyRanges() {
    const QSize client = ClientPixels();
    horizontalScrollBar()->setPageStep(client.width());
    verticalScrollBar()->setPageStep(client.height());
    const int step = int(std::lround(20 * PixelRatio()));
    horizontalScrollBar()->setSingleStep(step);
    verticalScrollBar()->setSingleStep(step);
    horizontalScrollBar()->setRange(0, std::max(0, RangeH - client.width()));
    verticalScrollBar()->setRange(0, std::max(0, RangeV - client.height()));
}

void TScrollPaintBox::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const qreal ratio = PixelRatio();
    if (ratio == 1.0) {
        Form->ScrollPaintBoxPaint(painter, event->rect());
        return;
    }
    // Painted in screen pixels: the painter's scale undoes the display's.
    painter.scale(1 / ratio, 1 / ratio);
    // A viewport at a fractional screen pixel (a whole number of units times 1.5) would have
    // fills and the picture rounded to different pixels; the view is held on whole ones.
    const QTransform at = painter.combinedTransform();
    painter.translate(std::round(at.dx()) - at.dx(), std::round(at.dy()) - at.dy());
    const QRect r = event->rect();
    const QRect clip = QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio)
                           .toAlignedRect()
                           .intersected(QRect(QPoint(0, 0), ClientPixels()));
    Form->ScrollPaintBoxPaint(painter, clip);
}

void TScrollPaintBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) return;  // the popup menu takes it
    Form->ScrollPaintBoxMouseDown(ToPixels(event->position()).x(), ToPixels(event->position()).y());
}

void TScrollPaintBox::mouseMoveEvent(QMouseEvent* event) {
    Form->ScrollPaintBoxMouseMove(ToPixels(event->position()).x(), ToPixels(event->position()).y());
}

void TScrollPaintBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) return;
    Form->ScrollPaintBoxMouseUp(ToPixels(event->position()).x(), ToPixels(event->position()).y());
}

void TScrollPaintBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) return;
    // Qt delivers the second press of a double-click as this event: the double-click runs
    // first, then the press it replaces.
    Form->ScrollPaintBoxDblClick();
    Form->ScrollPaintBoxMouseDown(ToPixels(event->position()).x(), ToPixels(event->position()).y());
}

void TScrollPaintBox::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & Qt::ControlModifier) {
        int steps = event->angleDelta().y() / 120;
        for (; steps > 0; --steps) Form->actViewZoomInExecute();
        for (; steps < 0; ++steps) Form->actViewZoomOutExecute();
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void TScrollPaintBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    ApplyRanges();
    Form->CenterNoticePanel();
}

bool TScrollPaintBox::viewportEvent(QEvent* event) {
    bool handled = QAbstractScrollArea::viewportEvent(event);
    // The viewport may take its final size after the area's own resize (scroll bars appearing).
    if (event->type() == QEvent::Resize) {
        ApplyRanges();
        Form->CenterNoticePanel();
    }
    return handled;
}

void TScrollPaintBox::scrollContentsBy(int, int) { viewport()->update(); }

void TScrollPaintBox::contextMenuEvent(QContextMenuEvent* event) {
    if (Form->MainPopupMenu) Form->MainPopupMenu->popup(event->globalPos());
}

namespace {
QStringList LocalFiles(const QMimeData* mime) {
    QStringList files;
    if (!mime || !mime->hasUrls()) return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}
}  // namespace

// A drop is always taken as a copy: a file manager deletes the source of an accepted move.
void TScrollPaintBox::dragEnterEvent(QDragEnterEvent* event) {
    if (LocalFiles(event->mimeData()).isEmpty()) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TScrollPaintBox::dragMoveEvent(QDragMoveEvent* event) {
    if (LocalFiles(event->mimeData()).isEmpty()) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TScrollPaintBox::dropEvent(QDropEvent* event) {
    QStringList files = LocalFiles(event->mimeData());
    if (files.isEmpty()) return;
    if (Form->Busy()) {
        event->ignore();  // the picture is in use by a running command
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // One picture at a time: the first file dropped is opened.
    Form->OpenChosenFile(files.first());
}

TPixelInfoBox::TPixelInfoBox(TMainForm* form, QWidget* parent) : QWidget(parent), Form(form) {
    setFixedSize(30, 18);
}

void TPixelInfoBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Form->pbxPixelInfoPaint(painter);
}

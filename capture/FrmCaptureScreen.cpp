/*
 * The rectangle capture's overlay. Mouse events are turned into picture pixels by PicturePixelAt,
 * then FormMouseDown, FormMouseMove and FormMouseUp keep Selection and repaint. A release after a
 * drag in both directions pops up popCapture, whose capture entry crops inside the outline and
 * hands the part to Owner.AcceptPicture. Every way out goes through close, and closeEvent shows
 * the main window once. The widget deletes itself on close, which clears SCaptureForm.
 */
#include "FrmCaptureScreen.h"

#include <algorithm>
#include <cmath>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "CaptureRules.h"
#include "CaptureScreen.h"
#include "FrmMain.h"
#include "kivo/imaging/qt/Display.h"

// A QPointer, so it becomes null once the overlay is deleted after closing.
QPointer<TSCaptureForm> SCaptureForm;

TSCaptureForm::TSCaptureForm(TMainForm& owner, const ScreenShot& screen)
    : QWidget(&owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      Owner(owner), Shot(screen) {
    setWindowTitle(tr("☆ 클릭하세요 ☆"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    // Without tracking, move events come only while a button is held.
    setMouseTracking(false);
    // Covers the screen in scaled units, as the object overlay does.
    setGeometry(QRect(screen.Origin, (QSizeF(Screen.size()) / PictureRatio(Screen)).toSize()));

    popCapture = new QMenu(this);
    popMenuCapture = popCapture->addAction(tr("캡쳐 하기"));
    popMenuExit = popCapture->addAction(tr("캡쳐 종료"));
    connect(popMenuCapture, &QAction::triggered, this, &TSCaptureForm::popMenuCaptureClick);
    connect(popMenuExit, &QAction::triggered, this, &TSCaptureForm::popMenuExitClick);
    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(tr("캡처 종료"));
    connect(N1, &QAction::triggered, this, &TSCaptureForm::N1Click);
}

TSCaptureForm::~TSCaptureForm() = default;

void TSCaptureForm::FormMouseDown(Qt::MouseButton button, const TPoint& point) {
    // Only the left button starts a selection; a right click goes to contextMenuEvent.
    if (button != Qt::LeftButton) return;
    StartPoint = point;
    Dragging = true;
    // A zero-size selection, which paintEvent skips until the pointer moves.
    Selection = TRect{point.X, point.Y, point.X, point.Y};
    update();
}

void TSCaptureForm::FormMouseMove(const TPoint& point) {
    if (!Dragging) return;
    Selection = SelectionBetween(StartPoint, point);
    update();
}

void TSCaptureForm::FormMouseUp(const TPoint& point, const QPoint& globalPoint) {
    if (!Dragging) return;
    Selection = SelectionBetween(StartPoint, point);
    Dragging = false;
    update();
    // Without a diagonal drag the selection stays drawn, and the next press starts over.
    if (ShowsCaptureMenu(StartPoint, point)) popCapture->popup(globalPoint);
}

void TSCaptureForm::popMenuCaptureClick() {
    Dragging = false;
    // A selection that leaves nothing inside its outline captures nothing: the working picture
    // stays as it was rather than becoming an empty one.
    if (const std::optional<TRect> area = CaptureArea(Selection, OutlineWidth(PictureRatio(Screen)))) {
        const QImage part = CropScreenPicture(Screen, ToQRect(*area));
        BitmapHandle picture;
        // A null part or a failed conversion accepts nothing, and the overlay still closes.
        if (!part.isNull() && L_ConvertFromDDB(nullptr, &picture, part) == SUCCESS)
            Owner.AcceptPicture(std::move(picture), QCoreApplication::translate(
                "ScreenGrabber", CapturedPictureName.toUtf8().constData()));
    }
    close();
}

void TSCaptureForm::popMenuExitClick() { close(); }

void TSCaptureForm::N1Click() { close(); }

void TSCaptureForm::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setClipRect(event->rect());
    p.drawImage(QPoint(0, 0), Screen);
    const QRect r = ToQRect(Selection);
    // A zero-size selection becomes an empty QRect, so only the picture is drawn.
    if (r.isEmpty()) return;
    // The selection counts the picture's pixels, which are the screen's.
    const qreal ratio = PictureRatio(Screen);
    // After this, coordinates are picture pixels, the units Selection counts in.
    p.scale(1 / ratio, 1 / ratio);
    // The outline is an exclusive-or of the picture beneath, so it shows on any colour.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setBrush(Qt::NoBrush);
    if (Dragging) {
        const int width = OutlineWidth(ratio);
        const qreal half = width / 2.0;
        p.setPen(QPen(QColor(0, 255, 0), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        // A pen is centred on its path, so insetting by half its width keeps the outline inside r,
        // on the strip that CaptureArea leaves out.
        p.drawRect(QRectF(r).adjusted(half, half, -half, -half));
    } else {
        // The resting outline is about one scaled unit wide and never below 1 pixel.
        const int width = std::max(1, int(std::lround(ratio)));
        p.setPen(QPen(Qt::white, width, Qt::DotLine));
        p.drawRect(QRectF(r).adjusted(width / 2.0, width / 2.0, -width / 2.0, -width / 2.0));
    }
}

void TSCaptureForm::mousePressEvent(QMouseEvent* event) {
    const QPoint at = PicturePixelAt(Shot, event->position());
    FormMouseDown(event->button(), TPoint{at.x(), at.y()});
}

void TSCaptureForm::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = PicturePixelAt(Shot, event->position());
    FormMouseMove(TPoint{at.x(), at.y()});
}

void TSCaptureForm::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = PicturePixelAt(Shot, event->position());
    FormMouseUp(TPoint{at.x(), at.y()}, event->globalPosition().toPoint());
}

void TSCaptureForm::contextMenuEvent(QContextMenuEvent* event) {
    // No menu while a drag is under way.
    if (!Dragging) PopupMenu1->popup(event->globalPos());
}

void TSCaptureForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape closes without a capture, which also restores the main window.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TSCaptureForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    raise();
    activateWindow();
}

// Closing, by a capture or an exit entry, shows the main window again: it was hidden, not
// minimised, and a hidden window has no entry in a task bar from which the user could bring it
// back.
void TSCaptureForm::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    unsetCursor();
    // Restored keeps a second close from restoring the main window twice.
    if (!Restored) {
        Restored = true;
        hide();
        RestoreAfterCapture(Owner);
    }
}

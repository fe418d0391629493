/*
 * Overlay dialog for the object capture. It paints the screen picture at its own pixels over the
 * screen. A button release records the picture pixel and the grabber's frame of this window, then
 * accepts, which ends the exec in CaptureWindowUnderCursor.
 */
#include "CaptureTheObject.h"

#include <QMouseEvent>
#include <QPainter>

#include "CaptureRules.h"

TCaptureObjectForm::TCaptureObjectForm(const ScreenShot& screen, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      Shot(screen) {
    setWindowTitle(tr("마우스로 클릭..."));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
    // The window spans the picture in scaled units: a 3840x2160 picture at ratio 2 gives 1920x1080
    // at the screen's origin.
    setGeometry(QRect(screen.Origin, (QSizeF(Screen.size()) / PictureRatio(Screen)).toSize()));
}

void TCaptureObjectForm::FormMouseUp(const QPoint& picturePixel) {
    ClickPoint = picturePixel;
    accept();
}

void TCaptureObjectForm::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setClipRect(event->rect());
    p.drawImage(QPoint(0, 0), Screen);
}

void TCaptureObjectForm::mouseReleaseEvent(QMouseEvent* event) {
    // Taken while the overlay is still shown, before accept closes it.
    ShownAs = CurrentScreenGrabber().FrameOf(winId());
    FormMouseUp(PicturePixelAt(Shot, event->position()));
}

void TCaptureObjectForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    raise();
    activateWindow();
}

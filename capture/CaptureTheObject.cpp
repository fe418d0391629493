#include "CaptureTheObject.h"

#include <QMouseEvent>
#include <QPainter>

TCaptureObjectForm::TCaptureObjectForm(const ScreenShot& screen, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      Screen(screen.Image) {
    setWindowTitle(QStringLiteral("마우스로 클릭..."));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
    const qreal ratio = Screen.devicePixelRatio() > 0 ? Screen.devicePixelRatio() : 1.0;
    setGeometry(QRect(screen.Origin, (QSizeF(Screen.size()) / ratio).toSize()));
}

void TCaptureObjectForm::FormMouseUp(const QPoint& globalPoint) {
    ClickPoint = globalPoint;
    accept();
}

void TCaptureObjectForm::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setClipRect(event->rect());
    p.drawImage(QPoint(0, 0), Screen);
}

void TCaptureObjectForm::mouseReleaseEvent(QMouseEvent* event) {
    FormMouseUp(event->globalPosition().toPoint());
}

void TCaptureObjectForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    raise();
    activateWindow();
}

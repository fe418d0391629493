#pragma once

// TCaptureObjectForm: the object capture's overlay. It covers the screen with the picture of it
// taken when the capture began (an X server without a compositor cannot show the screen through a
// window that paints nothing), shows a pointing hand and ends with OK at the release of any mouse
// button, remembering where.

#include <QDialog>
#include <QImage>

#include "ScreenGrabber.h"

class TCaptureObjectForm : public QDialog {
    Q_OBJECT

public:
    explicit TCaptureObjectForm(const ScreenShot& screen, QWidget* parent = nullptr);

    // Where the button was released: the screen picture's pixel there.
    QPoint ClickPoint;
    // How the windowing system showed the overlay at the click (ScreenGrabber::FrameOf).
    quint64 ShownAs = 0;

    void FormMouseUp(const QPoint& picturePixel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    ScreenShot Shot;
    const QImage& Screen = Shot.Image;
};

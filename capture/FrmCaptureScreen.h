#pragma once

// TSCaptureForm: the rectangle capture's overlay. It covers the screen with the picture of it
// taken when the capture began, lets the user drag a selection (a 2-pixel green outline while
// dragging, a dotted one at rest) any number of times, and offers "캡쳐 하기" after a drag that
// moved in both directions. The capture takes the selection within its outline and becomes the
// working picture; either way the overlay closes and the main window shows again.

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "ScreenGrabber.h"
#include "uFunctions.h"

class QMenu;
class TMainForm;

class TSCaptureForm : public QWidget {
    Q_OBJECT

public:
    TSCaptureForm(TMainForm& owner, const ScreenShot& screen);
    ~TSCaptureForm() override;

    TPoint StartPoint;
    bool Dragging = false;
    TRect Selection{};

    QMenu* popCapture = nullptr;
    QAction* popMenuCapture = nullptr;  // "캡쳐 하기"
    QAction* popMenuExit = nullptr;     // "캡쳐 종료"
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr;              // "캡처 종료"

    // The screen picture's pixels (the screen's own, also where the display is scaled).
    void FormMouseDown(Qt::MouseButton button, const TPoint& point);
    void FormMouseMove(const TPoint& point);
    void FormMouseUp(const TPoint& point, const QPoint& globalPoint);
    void popMenuCaptureClick();
    void popMenuExitClick();
    void N1Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TMainForm& Owner;
    ScreenShot Shot;
    const QImage& Screen = Shot.Image;
    bool Restored = false;
};

// The rectangle overlay while it is open.
extern QPointer<TSCaptureForm> SCaptureForm;

/*
 * Runs the three screen captures chosen by tag. Each one hides the main window with HideForCapture
 * and reads the screen through CurrentScreenGrabber. It then shows the window again with
 * RestoreAfterCapture and reports any grabber error. The rectangle capture instead hands its
 * screenshot to the TSCaptureForm overlay, which restores the window itself when it closes. For an
 * object, a grabber that cannot find windows picks one itself. Otherwise the screen is shown in
 * TCaptureObjectForm and the window found under the click is cropped out. Undo is pushed before
 * any capture starts.
 */
#include "CaptureScreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include "CaptureRules.h"
#include "CaptureTheObject.h"
#include "FrmCaptureScreen.h"
#include "FrmMain.h"
#include "ScreenGrabber.h"
#include "kivo/imaging/qt/Display.h"
#include "kivo/platform/Platform.h"

using namespace kivo::platform;

// Read by HideForCapture on each capture; a plain variable, so it can be set from outside this
// file.
int CaptureSettleMs = 150;

namespace {

void TellFailure(TMainForm& form, const QString& error) {
    // An empty error means no message; the text is looked up as a translation in the ScreenGrabber
    // context.
    if (!error.isEmpty())
        Current().Messages->Show(&form,
                                 QCoreApplication::translate("ScreenGrabber", error.toUtf8().constData()),
                                 MessageCaption, Icon::Warning, Buttons::Ok);
}

// Events are processed meanwhile, so the windows uncovered repaint before the screen is read.
void LetScreenSettle(int ms) {
    QElapsedTimer timer;
    timer.start();
    // A do-loop, so events are processed at least once even at 0 ms; the 2 ms sleeps keep it from
    // spinning.
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    } while (timer.elapsed() < ms);
}

void CaptureObject(TMainForm& form) {
    HideForCapture(form);
    QString error;
    try {
        if (std::optional<QImage> picture = CaptureWindowUnderCursor(&error)) {
            BitmapHandle captured;
            // On a failed conversion nothing changes, and the views are still refreshed below.
            if (L_ConvertFromDDB(nullptr, &captured, *picture) == SUCCESS) {
                // Only the working picture changes: the original stays, and so does the depth.
                if (form.WorkBitmap.Allocated()) L_FreeBitmap(&form.WorkBitmap);
                form.WorkBitmap = std::move(captured);
                form.NoticePanel->hide();
            }
        }
    } catch (...) {
    }
    // Also reached after an exception inside the try, so the main window comes back.
    form.RefreshWorkArea();
    form.RefreshStatusBar();
    RestoreAfterCapture(form);
    TellFailure(form, error);
}

void CaptureRectangle(TMainForm& form) {
    HideForCapture(form);
    ScreenShot screen;
    try {
        screen = CurrentScreenGrabber().GrabScreen();
        if (screen.Ok()) {
            // The overlay deletes itself on close, and SCaptureForm then reads null.
            SCaptureForm = new TSCaptureForm(form, screen);
            SCaptureForm->show();
            return;  // the overlay finishes the work
        }
    } catch (...) {
    }
    // Reached when the screen could not be read or the overlay could not be made.
    RestoreAfterCapture(form);
    TellFailure(form, screen.Error);
}

void CaptureDesktop(TMainForm& form) {
    HideForCapture(form);
    ScreenShot screen;
    try {
        screen = CurrentScreenGrabber().GrabScreen();
        BitmapHandle picture;
        // Unlike the object capture, AcceptPicture receives the picture together with its
        // status-bar name.
        if (screen.Ok() && L_ConvertFromDDB(nullptr, &picture, screen.Image) == SUCCESS)
            form.AcceptPicture(std::move(picture),
                               QCoreApplication::translate("ScreenGrabber", CapturedPictureName.toUtf8().constData()));
    } catch (...) {
    }
    form.RefreshWorkArea();
    form.RefreshStatusBar();
    RestoreAfterCapture(form);
    TellFailure(form, screen.Error);
}

}  // namespace

void HideForCapture(TMainForm& form) {
    form.hide();
    // Events are processed so the hide takes effect before the display is synced and the screen
    // settles.
    QApplication::processEvents();
    SyncWithDisplay();
    LetScreenSettle(CaptureSettleMs);
}

void RestoreAfterCapture(TMainForm& form) {
    form.show();
    form.raise();
    form.activateWindow();
}

std::optional<QImage> CaptureWindowUnderCursor(QString* error) {
    ScreenGrabber& grabber = CurrentScreenGrabber();
    ScreenShot screen;
    if (!grabber.FindsWindows()) {
        screen = grabber.PickWindow();
        // The error is copied even on success, where the grabber may leave it empty.
        if (error) *error = screen.Error;
        if (!screen.Ok()) return std::nullopt;
        return screen.Image;
    }
    screen = grabber.GrabScreen();
    if (!screen.Ok()) {
        if (error) *error = screen.Error;
        return std::nullopt;
    }
    QPoint click;
    quint64 overlayFrame = 0;
    {
        // The overlay lives in this block, so its window is gone before WindowRectAt looks under
        // the click.
        TCaptureObjectForm overlay(screen);
        if (overlay.exec() != QDialog::Accepted) return std::nullopt;
        click = overlay.ClickPoint;
        overlayFrame = overlay.ShownAs;
    }  // the overlay is gone before the window under the point is looked for
    // The windowing system finds windows at its own pixels, which are the picture's.
    const std::optional<QRect> window =
        grabber.WindowRectAt(screen.ScreenPixel(click), overlayFrame);
    if (!window) return std::nullopt;
    // The window rectangle is in windowing-system pixels; shifting by -Origin makes it picture
    // pixels. With Origin (1920,0), a window at (2000,100) starts at (80,100) in the picture.
    QImage part = CropScreenPicture(screen.Image, window->translated(-screen.Origin));
    if (part.isNull()) return std::nullopt;
    return part;
}

void TBXItemImgCapturesClick(TMainForm& form, int tag) {
    // A busy form or an unknown tag returns before undo is pushed, so no undo step is left behind.
    if (form.Busy()) return;
    if (tag != CaptureObjectTag && tag != CaptureRectangleTag && tag != CaptureDesktopTag) return;
    // The picture before the capture stays reachable by undo, also when the capture is given up.
    form.PushUndo();
    if (tag == CaptureObjectTag)
        CaptureObject(form);
    else if (tag == CaptureRectangleTag)
        CaptureRectangle(form);
    else
        CaptureDesktop(form);
}

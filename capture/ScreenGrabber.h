#pragma once

// Reading the screen, behind one small interface so tests can fake it. On an X11 desktop the
// screen is read through Qt (QScreen::grabWindow) and the window under a point is found through
// xcb; on a Wayland desktop, where a program may not read the screen, through the desktop's
// screenshot portal (org.freedesktop.portal.Screenshot over D-Bus). A picture that cannot be
// taken is reported as such with the reason, never as a black picture.

#include <memory>
#include <optional>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

struct ScreenShot {
    QImage Image;        // the screen, its top-left pixel at Origin; null on failure
    QPoint Origin;       // screen coordinates of the picture's top-left pixel
    QString Error;       // why there is no picture; empty when the user cancelled
    bool Ok() const { return !Image.isNull(); }
};

class ScreenGrabber {
public:
    virtual ~ScreenGrabber() = default;
    // The whole screen as it shows now.
    virtual ScreenShot GrabScreen() = 0;
    // Whether WindowRectAt can find windows; where it cannot (Wayland), PickWindow lets the
    // desktop's own picker choose one.
    virtual bool FindsWindows() const = 0;
    // The screen rectangle of the innermost window or control at a screen point, or nothing
    // when no window can be found there.
    virtual std::optional<QRect> WindowRectAt(const QPoint& point) = 0;
    // A picture of a window the user picks with the desktop's own picker.
    virtual ScreenShot PickWindow() = 0;
};

// The grabber in force: the one installed by a test, else the one for this desktop.
ScreenGrabber& CurrentScreenGrabber();

// Installs a grabber for its lifetime (tests).
class ScopedScreenGrabber {
public:
    explicit ScopedScreenGrabber(ScreenGrabber& grabber);
    ~ScopedScreenGrabber();
    ScopedScreenGrabber(const ScopedScreenGrabber&) = delete;
    ScopedScreenGrabber& operator=(const ScopedScreenGrabber&) = delete;

private:
    ScreenGrabber* Previous;
};

// Waits until the X server has carried out every request sent so far (a window hidden is
// unmapped, the windows it uncovered have their expose events queued); nothing elsewhere.
void SyncWithDisplay();

// The desktop's session: Wayland when $XDG_SESSION_TYPE says so or $WAYLAND_DISPLAY is set (an X
// program running there through XWayland only sees black where native windows are).
bool WaylandSession();

// The grabbers of the two kinds of desktop.
std::unique_ptr<ScreenGrabber> MakeX11ScreenGrabber();
// timeoutMs bounds the wait for the portal's answer to a non-interactive request; busAddress
// names a bus other than the session's (tests).
std::unique_ptr<ScreenGrabber> MakePortalScreenGrabber(int timeoutMs = 10000,
                                                       const QString& busAddress = {});

// The messages of a failed capture.
extern const QString ScreenCaptureFailedMessage;
extern const QString NoScreenshotPortalMessage;

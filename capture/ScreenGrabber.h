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
#include <QtGui/qwindowdefs.h>

// A picture of the screen at the screen's own pixels: on a scaled display its device pixel ratio
// is the scale, so a window drawing it at its logical size shows it one picture pixel per screen
// pixel. Origin is the screen's top-left corner, the same point in the windowing system's pixels
// and in Qt's scaled coordinates (Qt scales each screen about its own top-left corner).
struct ScreenShot {
    QImage Image;        // the screen; null on failure
    QPoint Origin;       // where the picture's top-left pixel is on the screen
    QString Error;       // why there is no picture; empty when the user cancelled
    bool Ok() const { return !Image.isNull(); }
    // Where a pixel of the picture is in the windowing system's own pixels.
    QPoint ScreenPixel(const QPoint& picturePixel) const { return Origin + picturePixel; }
};

class ScreenGrabber {
public:
    virtual ~ScreenGrabber() = default;
    // The whole screen as it shows now.
    virtual ScreenShot GrabScreen() = 0;
    // Whether WindowRectAt can find windows; where it cannot (Wayland), PickWindow lets the
    // desktop's own picker choose one.
    virtual bool FindsWindows() const = 0;
    // The rectangle of the innermost window or control at a point, or nothing when no window
    // can be found there; both in the windowing system's own pixels (never Qt's scaled ones).
    // closedFrame, when not 0, is what FrameOf gave for a window of ours closed just before:
    // the search first waits (a second at most) until it is off the screen, as a window manager
    // takes its frame down only after our window is gone.
    virtual std::optional<QRect> WindowRectAt(const QPoint& point, quint64 closedFrame = 0) = 0;
    // The window the windowing system shows for a shown window of ours: the window manager's
    // frame around it, or the window itself; 0 where there is no such thing.
    virtual quint64 FrameOf(WId) { return 0; }
    // A picture of a window the user picks with the desktop's own picker.
    virtual ScreenShot PickWindow() = 0;
    // Where the pointer is now in the windowing system's own pixels, or nothing where that
    // cannot be asked. Qt gives pointer positions in its scaled units, rounded to whole ones,
    // which on a scaled display misses the screen pixel the user pointed at.
    virtual std::optional<QPoint> PointerPixel() { return std::nullopt; }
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

// The pixel of screen's picture under a pointer event's point (Qt's units) in a window that
// shows the picture at its own pixels from the window's (0, 0), the pointer asked of the
// windowing system where it can be.
QPoint PicturePixelAt(const ScreenShot& screen, const QPointF& windowPoint);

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

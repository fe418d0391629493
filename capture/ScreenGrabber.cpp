/*
 * Chooses and runs the screen grabber for the desktop in use. A Wayland session goes to the portal
 * grabber, the xcb platform to the X11 grabber, and any other platform to a grabber that only
 * reads the screen through Qt. CurrentScreenGrabber builds that desktop grabber once, on its first
 * call, unless a ScopedScreenGrabber has installed another; that one stays in force until it is
 * destroyed, which puts back the one before it. The X11 grabber reads pixels through QScreen and
 * asks the X server directly, over Qt's own xcb connection, for the window under a point, a
 * window's frame and the pointer. SyncWithDisplay round-trips on that same connection.
 */
#include "ScreenGrabber.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include "CaptureRules.h"


const QString ScreenCaptureFailedMessage =
    QString::fromUtf8(QT_TRANSLATE_NOOP("ScreenGrabber", "화면을 캡처할 수 없습니다."));
const QString NoScreenshotPortalMessage = QString::fromUtf8(QT_TRANSLATE_NOOP("ScreenGrabber",
    "화면을 캡처할 수 없습니다.\n"
    "Wayland 데스크톱에서는 데스크톱의 화면 캡처 포털(org.freedesktop.portal.Screenshot)을 통해서만 "
    "화면을 읽을 수 있는데, 포털이 응답하지 않습니다."));

namespace {

// The grabber set by the innermost live ScopedScreenGrabber. It is null when there is none, so
// CurrentScreenGrabber falls back to the desktop one.
ScreenGrabber* Installed = nullptr;

// Qt's own xcb connection. It is null without an application object or off the xcb platform, and
// every xcb use in this file checks for that first.
xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The primary screen as Qt reads it; on X11 that is the root window's pixels.
class X11ScreenGrabber final : public ScreenGrabber {
public:
    ScreenShot GrabScreen() override {
        ScreenShot shot;
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) {
            shot.Error = ScreenCaptureFailedMessage;
            return shot;
        }
        const QRect area = screen->geometry();
        // Window id 0 asks Qt for the whole screen rather than one window.
        QPixmap pixels = screen->grabWindow(0);
        if (pixels.isNull()) {
            shot.Error = ScreenCaptureFailedMessage;
            return shot;
        }
        // Converted to RGB32, the same format the portal grabber hands out.
        shot.Image = pixels.toImage().convertToFormat(QImage::Format_RGB32);
        shot.Origin = area.topLeft();
        return shot;
    }

    bool FindsWindows() const override { return Connection() != nullptr; }

    // Descends from the root through the mapped child holding the point, as far as it goes.
    std::optional<QRect> WindowRectAt(const QPoint& point, quint64 closedFrame) override {
        xcb_connection_t* c = Connection();
        if (!c) return std::nullopt;
        const xcb_setup_t* setup = xcb_get_setup(c);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
        if (!it.rem) return std::nullopt;
        const xcb_window_t root = it.data->root;
        // Windows closed just before (the object overlay) must be gone at the server first.
        SyncWithDisplay();
        if (closedFrame) AwaitOffScreen(c, xcb_window_t(closedFrame));

        xcb_window_t window = root;
        // The walk goes at most 64 levels down. It stops at the first level with no child at the
        // point, or whose child is input-only or not viewable, and keeps the window above it.
        for (int depth = 0; depth < 64; ++depth) {
            // Translating the point from the root into window gives the child of window that
            // contains it, or XCB_NONE. The coordinates are cut to the protocol's 16 bits.
            auto* reply = xcb_translate_coordinates_reply(
                c, xcb_translate_coordinates(c, root, window, int16_t(point.x()), int16_t(point.y())),
                nullptr);
            if (!reply) break;
            const xcb_window_t child = reply->child;
            free(reply);
            if (child == XCB_NONE) break;
            auto* attributes =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, child), nullptr);
            const bool visible = attributes && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT &&
                                 attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attributes);
            if (!visible) break;
            window = child;
        }
        // If the loop stopped at once, window is still the root and the whole screen's rectangle
        // comes back.
        auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        if (!geometry) return std::nullopt;
        const QSize size(geometry->width, geometry->height);
        free(geometry);
        // The geometry's x and y are relative to the parent, so the window's own (0, 0) is
        // translated into root coordinates instead.
        auto* origin = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
        if (!origin) return std::nullopt;
        const QPoint topLeft(origin->dst_x, origin->dst_y);
        free(origin);
        return QRect(topLeft, size);
    }

    ScreenShot PickWindow() override { return {{}, {}, ScreenCaptureFailedMessage}; }

    // Climbs parents from our window to the one whose parent is the root: with a window manager
    // that is its frame, without one the window itself. It gives 0 for a failed query or after 64
    // levels.
    quint64 FrameOf(WId window) override {
        xcb_connection_t* c = Connection();
        if (!c || !window) return 0;
        xcb_window_t w = xcb_window_t(window);
        for (int depth = 0; depth < 64; ++depth) {
            auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
            if (!tree) return 0;
            const xcb_window_t parent = tree->parent, root = tree->root;
            free(tree);
            if (parent == root || parent == XCB_NONE) return w;
            w = parent;
        }
        return 0;
    }

    std::optional<QPoint> PointerPixel() override {
        xcb_connection_t* c = Connection();
        if (!c) return std::nullopt;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        if (!it.rem) return std::nullopt;
        auto* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, it.data->root), nullptr);
        if (!reply) return std::nullopt;
        const QPoint at(reply->root_x, reply->root_y);
        // A pointer on another X screen has coordinates that do not belong to this root, so it is
        // reported as unknown.
        const bool onThisScreen = reply->same_screen;
        free(reply);
        if (!onThisScreen) return std::nullopt;
        return at;
    }

private:
    static xcb_connection_t* Connection() { return X11Connection(); }

    static bool Viewable(xcb_connection_t* c, xcb_window_t window) {
        auto* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        return viewable;
    }

    // Polls every 5 ms for a second at most; if the frame is still viewable then, the search goes
    // on anyway. A frame already destroyed gives no attributes, so it counts as gone at once.
    static void AwaitOffScreen(xcb_connection_t* c, xcb_window_t frame) {
        QElapsedTimer waited;
        waited.start();
        while (Viewable(c, frame) && waited.elapsed() < 1000) QThread::msleep(5);
    }
};

// Platforms other than X11 and Wayland (offscreen, say): what Qt can read of the screen.
class QtScreenGrabber final : public ScreenGrabber {
public:
    // Reuses only the X11 grabber's screen read, which goes through QScreen alone; its xcb-based
    // members are not called from here.
    ScreenShot GrabScreen() override { return X11.GrabScreen(); }
    bool FindsWindows() const override { return false; }
    std::optional<QRect> WindowRectAt(const QPoint&, quint64) override { return std::nullopt; }
    ScreenShot PickWindow() override { return {{}, {}, ScreenCaptureFailedMessage}; }

private:
    X11ScreenGrabber X11;
};

// Wayland is checked before the platform name, since a program under XWayland also runs on xcb but
// would see black where native windows are.
std::unique_ptr<ScreenGrabber> MakeDesktopGrabber() {
    if (WaylandSession()) return MakePortalScreenGrabber();
    if (QGuiApplication::platformName() == "xcb") return MakeX11ScreenGrabber();
    return std::make_unique<QtScreenGrabber>();
}

}  // namespace

// The windowing system's pointer is in screen pixels; subtracting the picture's origin makes it a
// picture pixel. For example, pointer (1930, 40) on a screen at (1920, 0) gives (10, 40).
// PicturePixel then weighs it against the scaled event point.
QPoint PicturePixelAt(const ScreenShot& screen, const QPointF& windowPoint) {
    std::optional<QPoint> pointer = CurrentScreenGrabber().PointerPixel();
    if (pointer) *pointer -= screen.Origin;
    return PicturePixel(windowPoint, PictureRatio(screen.Image), pointer);
}

// Flushes, then waits for the reply to a GetInputFocus request. The server answers in order, so
// once that reply arrives every earlier request has been carried out. Without an X11 connection it
// does nothing.
void SyncWithDisplay() {
    if (xcb_connection_t* c = X11Connection()) {
        xcb_flush(c);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
}

// Either sign is enough; the session type is compared without regard to case.
bool WaylandSession() {
    return qEnvironmentVariable("XDG_SESSION_TYPE").compare("wayland", Qt::CaseInsensitive) == 0 ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

std::unique_ptr<ScreenGrabber> MakeX11ScreenGrabber() { return std::make_unique<X11ScreenGrabber>(); }

ScreenGrabber& CurrentScreenGrabber() {
    if (Installed) return *Installed;
    // Built on the first call that finds no installed grabber, and kept until the program ends.
    static std::unique_ptr<ScreenGrabber> desktop = MakeDesktopGrabber();
    return *desktop;
}

// Keeps the grabber it replaces, so nested scopes restore in reverse order of creation.
ScopedScreenGrabber::ScopedScreenGrabber(ScreenGrabber& grabber) : Previous(Installed) {
    Installed = &grabber;
}

ScopedScreenGrabber::~ScopedScreenGrabber() { Installed = Previous; }

// Screen pictures on a Wayland desktop, through the desktop's screenshot portal: a Screenshot
// request over the session bus, then the Response signal of its request object with the URI of
// the picture the desktop wrote.

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include "ScreenGrabber.h"

#ifdef KIVO_HAVE_QTDBUS

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ScreenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Receives the Response signal of one request.
class PortalResponse : public QObject {
    Q_OBJECT
public:
    bool Arrived = false;
    uint Code = 2;
    QVariantMap Results;

signals:
    void Done();

public slots:
    void Response(uint code, const QVariantMap& results) {
        Arrived = true;
        Code = code;
        Results = results;
        emit Done();
    }
};

class PortalScreenGrabber final : public ScreenGrabber {
public:
    PortalScreenGrabber(int timeoutMs, const QString& busAddress)
        : TimeoutMs(timeoutMs), BusAddress(busAddress) {}

    ScreenShot GrabScreen() override { return Request(false, TimeoutMs); }
    bool FindsWindows() const override { return false; }
    std::optional<QRect> WindowRectAt(const QPoint&, quint64) override { return std::nullopt; }
    // The user picks in the desktop's own dialog, for as long as it takes.
    ScreenShot PickWindow() override { return Request(true, 10 * 60 * 1000); }

private:
    int TimeoutMs;
    QString BusAddress;
    int Serial = 0;

    QDBusConnection Bus() const {
        if (BusAddress.isEmpty()) return QDBusConnection::sessionBus();
        return QDBusConnection::connectToBus(BusAddress, "kivo-portal-" + BusAddress);
    }

    ScreenShot Request(bool interactive, int timeoutMs) {
        ScreenShot shot;
        shot.Error = NoScreenshotPortalMessage;
        QDBusConnection bus = Bus();
        if (!bus.isConnected()) return shot;

        // The request object's path is known before the call, so its answer cannot be missed.
        const QString token = QStringLiteral("kivo%1").arg(++Serial);
        const QString sender = bus.baseService().mid(1).replace('.', '_');
        QString requestPath = PortalPath + "/request/" + sender + "/" + token;
        PortalResponse response;
        bus.connect(QString(), requestPath, RequestInterface, "Response", &response,
                    SLOT(Response(uint, QVariantMap)));

        QDBusMessage call =
            QDBusMessage::createMethodCall(PortalService, PortalPath, ScreenshotInterface, "Screenshot");
        call << QString() << QVariantMap{{"handle_token", token},
                                         {"interactive", interactive},
                                         {"modal", true}};
        QEventLoop loop;
        QObject::connect(&response, &PortalResponse::Done, &loop, &QEventLoop::quit);
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        bool callFailed = false;
        QDBusPendingCallWatcher watcher(bus.asyncCall(call, timeoutMs));
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, [&] {
            QDBusPendingReply<QDBusObjectPath> reply = watcher;
            if (reply.isError()) {
                callFailed = true;
                loop.quit();
                return;
            }
            // Older portals answer on a path of their own making.
            const QString handle = reply.value().path();
            if (handle != requestPath) {
                bus.connect(QString(), handle, RequestInterface, "Response", &response,
                            SLOT(Response(uint, QVariantMap)));
                requestPath = handle;
            }
        });
        timeout.start(timeoutMs);
        if (!response.Arrived) loop.exec();
        bus.disconnect(QString(), requestPath, RequestInterface, "Response", &response,
                       SLOT(Response(uint, QVariantMap)));
        if (callFailed || !response.Arrived) return shot;
        if (response.Code == 1) {  // cancelled by the user: no picture, nothing to tell
            shot.Error.clear();
            return shot;
        }
        if (response.Code != 0) return shot;
        const QUrl uri(response.Results.value("uri").toString());
        QImage picture(uri.isLocalFile() ? uri.toLocalFile() : uri.toString());
        if (picture.isNull()) {
            shot.Error = ScreenCaptureFailedMessage;
            return shot;
        }
        shot.Image = picture.convertToFormat(QImage::Format_RGB32);
        // The whole screen comes at its own pixels; on a scaled display it is shown, and cut,
        // at them, as the X11 grabber's picture is.
        if (!interactive) {
            QScreen* screen = QGuiApplication::primaryScreen();
            if (screen && picture.size() == screen->size() * screen->devicePixelRatio()) {
                shot.Image.setDevicePixelRatio(screen->devicePixelRatio());
                shot.Origin = screen->geometry().topLeft();
            }
        }
        shot.Error.clear();
        return shot;
    }
};

}  // namespace

std::unique_ptr<ScreenGrabber> MakePortalScreenGrabber(int timeoutMs, const QString& busAddress) {
    return std::make_unique<PortalScreenGrabber>(timeoutMs, busAddress);
}

#include "PortalScreenGrabber.moc"

#else

namespace {

// Built without Qt's D-Bus module: say so instead of a picture.
class NoPortalGrabber final : public ScreenGrabber {
public:
    ScreenShot GrabScreen() override { return {{}, {}, NoScreenshotPortalMessage}; }
    bool FindsWindows() const override { return false; }
    std::optional<QRect> WindowRectAt(const QPoint&, quint64) override { return std::nullopt; }
    ScreenShot PickWindow() override { return GrabScreen(); }
};

}  // namespace

std::unique_ptr<ScreenGrabber> MakePortalScreenGrabber(int, const QString&) {
    return std::make_unique<NoPortalGrabber>();
}

#endif

// The Wayland screen grabber against a real D-Bus daemon of the test's own: with no portal on the
// bus it says so instead of giving a picture; with a portal that answers as the desktop's does
// (the Screenshot call, then the Response signal of the request object with the picture's URI)
// it gives that picture, and a request the user cancelled gives neither picture nor message.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "ScreenGrabber.h"

#ifdef KIVO_HAVE_QTDBUS

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace {

// org.freedesktop.portal.Screenshot as the desktop serves it.
class FakeScreenshotPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")

public:
    explicit FakeScreenshotPortal(const QDBusConnection& bus) : Bus(bus) {}
    QDBusConnection Bus;
    QString File;
    uint Code = 0;
    QVariantMap Options;

public slots:
    QDBusObjectPath Screenshot(const QString&, const QVariantMap& options, const QDBusMessage& call) {
        Options = options;
        const QString sender = call.service().mid(1).replace('.', '_');
        const QString path = "/org/freedesktop/portal/desktop/request/" + sender + "/" +
                             options.value("handle_token").toString();
        // The answer comes later, as a signal, after the user or the desktop is done.
        QTimer::singleShot(20, this, [this, path] {
            QDBusMessage response =
                QDBusMessage::createSignal(path, "org.freedesktop.portal.Request", "Response");
            response << Code << QVariantMap{{"uri", QUrl::fromLocalFile(File).toString()}};
            Bus.send(response);
        });
        return QDBusObjectPath(path);
    }
};

}  // namespace

class PortalScreenGrabberTest : public QObject {
    Q_OBJECT

    QTemporaryDir Dir;
    QProcess Daemon;
    QString Address;

private slots:
    void initTestCase() {
        Address = "unix:path=" + Dir.filePath("bus");
        Daemon.start("dbus-daemon", {"--session", "--nofork", "--address=" + Address});
        if (!Daemon.waitForStarted()) QSKIP("dbus-daemon is not installed");
        QTRY_VERIFY(QFile::exists(Dir.filePath("bus")));
    }
    void cleanupTestCase() {
        Daemon.terminate();
        Daemon.waitForFinished();
    }

    void NoPortalIsToldNotShownBlack() {
        std::unique_ptr<ScreenGrabber> grabber = MakePortalScreenGrabber(3000, Address);
        QVERIFY(!grabber->FindsWindows());
        const ScreenShot shot = grabber->GrabScreen();
        QVERIFY(!shot.Ok());
        QCOMPARE(shot.Error, NoScreenshotPortalMessage);
    }

    void PortalAnswerGivesItsPicture() {
        QDBusConnection bus = QDBusConnection::connectToBus(Address, "fake-portal");
        QVERIFY(bus.isConnected());
        FakeScreenshotPortal portal(bus);
        QVERIFY(bus.registerObject("/org/freedesktop/portal/desktop", &portal,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService("org.freedesktop.portal.Desktop"));
        QImage written(40, 30, QImage::Format_RGB32);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) written.setPixel(x, y, qRgb(x * 6, y * 8, 99));
        portal.File = Dir.filePath("Screenshot.png");
        QVERIFY(written.save(portal.File));

        std::unique_ptr<ScreenGrabber> grabber = MakePortalScreenGrabber(5000, Address);
        ScreenShot shot = grabber->GrabScreen();
        QVERIFY2(shot.Ok(), qPrintable(shot.Error));
        QCOMPARE(shot.Image, written);
        QCOMPARE(portal.Options.value("interactive").toBool(), false);

        // The user picking a window in the desktop's own dialog.
        shot = grabber->PickWindow();
        QVERIFY(shot.Ok());
        QCOMPARE(portal.Options.value("interactive").toBool(), true);

        portal.Code = 1;  // cancelled
        shot = grabber->GrabScreen();
        QVERIFY(!shot.Ok());
        QVERIFY(shot.Error.isEmpty());

        portal.Code = 2;  // the desktop refused
        shot = grabber->GrabScreen();
        QVERIFY(!shot.Ok());
        QCOMPARE(shot.Error, NoScreenshotPortalMessage);
        bus.unregisterService("org.freedesktop.portal.Desktop");
    }
};

#else

class PortalScreenGrabberTest : public QObject {
    Q_OBJECT
private slots:
    void NoPortalWithoutDBus() {
        const ScreenShot shot = MakePortalScreenGrabber(1000)->GrabScreen();
        QVERIFY(!shot.Ok());
        QCOMPARE(shot.Error, NoScreenshotPortalMessage);
    }
};

#endif

QTEST_MAIN(PortalScreenGrabberTest)
#include "PortalScreenGrabberTest.moc"

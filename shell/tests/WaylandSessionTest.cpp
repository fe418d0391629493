// The editor as a native Wayland client, run by scripts/with-weston: a headless weston of the
// test's own (its own socket and runtime folder) is the compositor, Qt's wayland platform the
// client side, with no X server to fall back on. The editor starts, opens a photo from a file,
// runs the colour command of Ctrl+1 through a key event (QTest's key events go through Qt's
// shortcut dispatch as the compositor's would; a headless weston has no seat, so the test makes
// the editor's window Qt's active one) and saves the result to a file. The wallpaper goes to the
// desktop's wallpaper portal, served here on a D-Bus daemon of the test's own.

#include <thread>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "kivo/platform/Platform.h"
#include "support/EditorFixture.h"

using kivo::test::EditorFixture;

namespace {

// org.freedesktop.portal.Wallpaper as the desktop serves it: the call is answered with the
// request object at once.
class FakeWallpaperPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Wallpaper")

public:
    QString Uri;
    QVariantMap Options;
    int Calls = 0;

public slots:
    QDBusObjectPath SetWallpaperURI(const QString&, const QString& uri, const QVariantMap& options) {
        ++Calls;
        Uri = uri;
        Options = options;
        return QDBusObjectPath("/org/freedesktop/portal/desktop/request/kivo/wallpaper");
    }
};

}  // namespace

class WaylandSessionTest : public QObject {
    Q_OBJECT

private slots:
    void RunsAsANativeWaylandClient() {
        QCOMPARE(QGuiApplication::platformName(), QString("wayland"));
        EditorFixture f;
        QVERIFY(f.Form->isVisible());
        QVERIFY(f.Form->windowHandle()->isExposed());
    }

    void OpensRunsAKeyCommandAndSaves() {
        QTemporaryDir dir;
        QImage photo(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) photo.setPixel(x, y, qRgb(x * 4, y * 5, (x < 32) ? 230 : 20));
        const QString opened = dir.filePath("사진.png");
        QVERIFY(photo.save(opened));

        EditorFixture f;
        f.Form->OpenChosenFile(opened);
        QCOMPARE(f.Form->WorkBitmap.Width, 64);
        QCOMPARE(f.Form->WorkBitmap.BitsPerPixel, 24);

        // Ctrl+1: black and white at one bit per pixel. A headless weston has no seat, so no
        // window gets the keyboard from it: the window is made Qt's active one, whose shortcuts
        // the key event then reaches through Qt's own dispatch.
        QApplication::setActiveWindow(f.Form.get());
        QTest::keyClick(f.Form.get(), Qt::Key_1, Qt::ControlModifier);
        QTRY_COMPARE(f.Form->WorkBitmap.BitsPerPixel, 1);

        const QString saved = dir.filePath("흑백.bmp");
        f.Fakes.Pickers.SaveAnswers.push_back({true, saved, 2});
        f.Form->actFileSaveExecute();
        QVERIFY(QFileInfo::exists(saved));
        const QImage back(saved);
        QCOMPARE(back.size(), QSize(64, 48));
        // Only black and white are left.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const QRgb c = back.pixel(x, y);
                QVERIFY(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255));
            }
    }

    // A Wayland desktop other than GNOME, MATE, Cinnamon or Xfce takes the wallpaper through the
    // portal, also when nothing set $XDG_SESSION_TYPE (a compositor started by hand, as here).
    void WallpaperGoesThroughThePortal() {
        QTemporaryDir dir;
        QProcess daemon;
        const QString address = "unix:path=" + dir.filePath("bus");
        daemon.start("dbus-daemon", {"--session", "--nofork", "--address=" + address});
        if (!daemon.waitForStarted()) QSKIP("dbus-daemon is not installed");
        QTRY_VERIFY(QFile::exists(dir.filePath("bus")));
        {
            QDBusConnection bus = QDBusConnection::connectToBus(address, "fake-wallpaper-portal");
            QVERIFY(bus.isConnected());
            FakeWallpaperPortal portal;
            QVERIFY(bus.registerObject("/org/freedesktop/portal/desktop", &portal,
                                       QDBusConnection::ExportAllSlots));
            QVERIFY(bus.registerService("org.freedesktop.portal.Desktop"));
            const QString file = dir.filePath("KivoImageEditor Wallpaper.BMP");
            QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(file, "BMP"));

            qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
            qputenv("XDG_CURRENT_DESKTOP", "weston");
            qunsetenv("XDG_SESSION_TYPE");
            // The setter waits for the portal, which answers from this thread's event loop.
            bool applied = false, done = false;
            std::thread setter([&] {
                applied = kivo::platform::RealWallpaper().Apply(file, 2);
                done = true;
            });
            QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
            setter.join();
            QVERIFY(applied);
            QCOMPARE(portal.Calls, 1);
            QCOMPARE(portal.Uri, QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded));
            QCOMPARE(portal.Options.value("set-on").toString(), QString("background"));
            bus.unregisterService("org.freedesktop.portal.Desktop");
        }
        QDBusConnection::disconnectFromBus("fake-wallpaper-portal");
        daemon.terminate();
        daemon.waitForFinished();
    }
};

QTEST_MAIN(WaylandSessionTest)
#include "WaylandSessionTest.moc"

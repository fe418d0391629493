// The editor as a native Wayland client driven by real keys: scripts/with-weston --x11 runs a
// weston of the test's own in a window of the X server, whose keyboard is weston's seat. Keys
// typed into that window (xdotool, on the X side) reach the editor as the compositor's own
// wl_keyboard events, through Qt's wayland platform; nothing is sent inside the process. The
// editor opens a photo, Ctrl+1 makes it black and white, Ctrl+S saves it, Ctrl+C puts it on the
// Wayland clipboard, where another client (wl-paste) takes it as a PNG, and Ctrl+V takes a PNG
// another client (wl-copy) put there.

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "support/EditorFixture.h"

using kivo::test::EditorFixture;

namespace {

// Runs a program to its end without blocking the editor's event loop (which serves the
// compositor and the clipboard meanwhile). True when it ran and exited with 0.
bool RunToEnd(QProcess& process, const QString& program, const QStringList& arguments) {
    process.start(program, arguments);
    if (!process.waitForStarted()) return false;
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Runs xdotool on weston's X server.
bool XdoTool(const QStringList& arguments) {
    QProcess xdotool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", qEnvironmentVariable("KIVO_WESTON_X_DISPLAY"));
    xdotool.setProcessEnvironment(env);
    return RunToEnd(xdotool, "xdotool", arguments);
}

// The clipboard's PNG as another Wayland client reads it; empty when there is none.
QByteArray PastedPng() {
    QProcess paste;
    if (!RunToEnd(paste, "wl-paste", {"--no-newline", "--type", "image/png"})) return {};
    return paste.readAllStandardOutput();
}

// Types keys (xdotool's names, "ctrl+1") into weston's window.
bool Type(const QString& keys) {
    return XdoTool({"key", "--clearmodifiers", keys});
}

}  // namespace

class WaylandKeyboardXvfbTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QString("wayland"));
        QVERIFY2(qEnvironmentVariableIsSet("KIVO_WESTON_X_WINDOW"),
                 "run by scripts/with-weston --x11");
        if (QStandardPaths::findExecutable("xdotool").isEmpty()) QSKIP("xdotool is not installed");
    }

    void KeysFromTheCompositorEditSaveAndCopy() {
        QTemporaryDir dir;
        QImage photo(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) photo.setPixel(x, y, qRgb(x * 4, y * 5, (x < 32) ? 230 : 20));
        const QString opened = dir.filePath("사진.png");
        QVERIFY(photo.save(opened));

        EditorFixture f;
        f.Form->OpenChosenFile(opened);
        QCOMPARE(f.Form->WorkBitmap.BitsPerPixel, 24);

        // A click into weston's window gives it the X focus; the editor, full-screen there, has
        // the compositor's keyboard focus once Qt sees its window activated.
        const QString window = qEnvironmentVariable("KIVO_WESTON_X_WINDOW");
        QVERIFY(XdoTool({"mousemove", "--window", window, "640", "790", "click", "1"}));
        QTRY_VERIFY_WITH_TIMEOUT(f.Form->isActiveWindow(), 10000);

        // Ctrl+1: black and white at one bit per pixel.
        QVERIFY(Type("ctrl+1"));
        QTRY_COMPARE_WITH_TIMEOUT(f.Form->WorkBitmap.BitsPerPixel, 1, 10000);

        // Ctrl+S: saved where the file dialog answers.
        const QString saved = dir.filePath("흑백.bmp");
        f.Fakes.Pickers.SaveAnswers.push_back({true, saved, 2});
        QVERIFY(Type("ctrl+s"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(saved) && QFileInfo(saved).size() > 0, 10000);
        const QImage back(saved);
        QCOMPARE(back.size(), QSize(64, 48));
        int black = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                const QRgb c = back.pixel(x, y);
                QVERIFY(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255));
                black += c == qRgb(0, 0, 0);
            }
        QVERIFY(black > 0 && black < 64 * 48);

        // Ctrl+C: the picture on the Wayland clipboard, as another client reads it. The editor
        // serves the data from its event loop while wl-paste runs.
        if (QStandardPaths::findExecutable("wl-paste").isEmpty()) QSKIP("wl-clipboard is not installed");
        QVERIFY(Type("ctrl+c"));
        QByteArray png;
        QTRY_VERIFY_WITH_TIMEOUT(!(png = PastedPng()).isEmpty(), 10000);
        const QImage pasted = QImage::fromData(png, "PNG");
        QCOMPARE(pasted.size(), QSize(64, 48));
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                QVERIFY2(qRgb(qRed(pasted.pixel(x, y)), qGreen(pasted.pixel(x, y)),
                              qBlue(pasted.pixel(x, y))) == back.pixel(x, y),
                         qPrintable(QString("pixel %1,%2").arg(x).arg(y)));

        // Ctrl+V: a picture another client (wl-copy) put on the clipboard replaces the editor's.
        QImage other(40, 30, QImage::Format_RGB32);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) other.setPixel(x, y, qRgb(x * 6, 200 - y * 5, 90));
        const QString copied = dir.filePath("다른.png");
        QVERIFY(other.save(copied));
        QProcess copy;
        copy.setStandardInputFile(copied);
        copy.start("wl-copy", {"--foreground", "--type", "image/png"});
        QVERIFY(copy.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QImage::fromData(PastedPng(), "PNG").size() == other.size(), 10000);
        // wl-copy takes the keyboard for a moment to be allowed to set the clipboard.
        QVERIFY(XdoTool({"mousemove", "--window", window, "640", "790", "click", "1"}));
        QTRY_VERIFY_WITH_TIMEOUT(f.Form->isActiveWindow(), 10000);
        QVERIFY(Type("ctrl+v"));
        QTRY_COMPARE_WITH_TIMEOUT(f.Form->WorkBitmap.Width, 40, 10000);
        QCOMPARE(f.Form->WorkBitmap.Height, 30);
        QCOMPARE(f.Form->WorkBitmap.BitsPerPixel, 24);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                QVERIFY2(L_GetPixelColor(&f.Form->WorkBitmap, x, y) ==
                             RGBColor(uint8_t(qRed(other.pixel(x, y))), uint8_t(qGreen(other.pixel(x, y))),
                                      uint8_t(qBlue(other.pixel(x, y)))),
                         qPrintable(QString("pasted pixel %1,%2").arg(x).arg(y)));
        copy.kill();
        copy.waitForFinished();
    }
};

QTEST_MAIN(WaylandKeyboardXvfbTest)
#include "WaylandKeyboardXvfbTest.moc"

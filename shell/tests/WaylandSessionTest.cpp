// The editor as a native Wayland client, run by scripts/with-weston: a headless weston of the
// test's own (its own socket and runtime folder) is the compositor, Qt's wayland platform the
// client side, with no X server to fall back on. The editor starts, opens a photo from a file,
// runs the colour command of Ctrl+1 through a key event (QTest's key events go through Qt's
// shortcut dispatch as the compositor's would; a headless weston has no seat, so the test makes
// the editor's window Qt's active one) and saves the result to a file.

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "support/EditorFixture.h"

using kivo::test::EditorFixture;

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
};

QTEST_MAIN(WaylandSessionTest)
#include "WaylandSessionTest.moc"

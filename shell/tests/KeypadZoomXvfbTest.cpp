// The keypad's + and - zoom the picture when the keys come from a real X server (xdotool sends
// them through the XTEST extension to the focused window), not only as synthesised Qt events.

#include <QProcess>
#include <QtTest>

#include "support/EditorFixture.h"

namespace {

// Presses and releases one key by its X key name.
bool PressKey(const QString& name) { return QProcess::execute("xdotool", {"key", name}) == 0; }

// The X server's focus window, as xdotool reports it.
QString FocusedWindow() {
    QProcess p;
    p.start("xdotool", {"getwindowfocus"});
    p.waitForFinished();
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

}  // namespace

class KeypadZoomXvfbTest : public QObject {
    Q_OBJECT

private slots:
    void KeypadKeysZoom() {
        kivo::test::EditorFixture f;
        f.Load(kivo::test::TestPhoto(300, 200));
        // Without a window manager the X server may send keys to the window under the pointer:
        // put the pointer on the main window as well as giving it the focus.
        const QPoint centre = f.Form->mapToGlobal(f.Form->rect().center());
        QProcess::execute("xdotool", {"mousemove", QString::number(centre.x()),
                                      QString::number(centre.y())});
        f.Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.Form.get()));
        // Qt may call the window active before the X server has moved its input focus there:
        // set the focus at the server and wait until it reports it, or the first key is lost.
        const QString window = QString::number(f.Form->winId());
        QVERIFY(QProcess::execute("xdotool", {"windowfocus", "--sync", window}) == 0);
        QTRY_COMPARE(FocusedWindow(), window);
        QCOMPARE(f.Form->ZoomPercent, 100);
        QVERIFY(PressKey("KP_Add"));
        QTRY_COMPARE(f.Form->ZoomPercent, 110);
        QCOMPARE(f.Form->StatusPanelText(4), QString("110 %"));
        QVERIFY(PressKey("KP_Subtract"));
        QVERIFY(PressKey("KP_Subtract"));
        QTRY_COMPARE(f.Form->ZoomPercent, 90);
        QCOMPARE(f.Form->StatusPanelText(4), QString("90 %"));
    }
};

QTEST_MAIN(KeypadZoomXvfbTest)
#include "KeypadZoomXvfbTest.moc"

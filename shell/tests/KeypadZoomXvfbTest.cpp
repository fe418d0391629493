// The keypad's + and - zoom the picture when the keys come from a real X server (xdotool sends
// them through the XTEST extension to the focused window), not only as synthesised Qt events.

#include <QProcess>
#include <QtTest>

#include "support/EditorFixture.h"

namespace {

// Presses and releases one key by its X key name.
bool PressKey(const QString& name) { return QProcess::execute("xdotool", {"key", name}) == 0; }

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

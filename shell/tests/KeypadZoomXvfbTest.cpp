// The keypad's + and - zoom the picture when the keys come from a real X server (xdotool sends
// them through the XTEST extension to the focused window), not only as synthesised Qt events.

#include <QtTest>

#include "support/EditorFixture.h"
#include "support/XServerKeys.h"

class KeypadZoomXvfbTest : public QObject {
    Q_OBJECT

private slots:
    void KeypadKeysZoom() {
        kivo::test::EditorFixture f;
        f.Load(kivo::test::TestPhoto(300, 200));
        kivo::test::FocusAtServer(f.Form.get());
        QCOMPARE(f.Form->ZoomPercent, 100);
        QVERIFY(kivo::test::PressKey("KP_Add"));
        QTRY_COMPARE(f.Form->ZoomPercent, 110);
        QCOMPARE(f.Form->StatusPanelText(4), QString("110 %"));
        QVERIFY(kivo::test::PressKey("KP_Subtract"));
        QVERIFY(kivo::test::PressKey("KP_Subtract"));
        QTRY_COMPARE(f.Form->ZoomPercent, 90);
        QCOMPARE(f.Form->StatusPanelText(4), QString("90 %"));
    }
};

QTEST_MAIN(KeypadZoomXvfbTest)
#include "KeypadZoomXvfbTest.moc"

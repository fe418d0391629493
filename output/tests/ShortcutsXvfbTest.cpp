// The result menu's Ctrl+A and the about menu's Alt+A pressed on a real X server (xdotool sends
// them through the XTEST extension to the focused window): Ctrl+A opens the zip dialog and only
// that, Alt+A opens the "대하여(A)" menu.

#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include "FrmAddToZip.h"
#include "support/EditorFixture.h"
#include "support/XServerKeys.h"

using kivo::test::FocusAtServer;
using kivo::test::PressKey;

class ShortcutsXvfbTest : public QObject {
    Q_OBJECT

private slots:
    void CtrlAZipsAndAltAOpensTheAboutMenu() {
        kivo::test::EditorFixture f;
        FocusAtServer(f.Form.get());
        auto ran =
            kivo::test::WhenModal<TAddToZipForm>([](TAddToZipForm* d) { d->btnCANCELClick(); });
        QVERIFY(PressKey("ctrl+a"));
        QTRY_VERIFY(*ran);
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);

        QMenu* about = nullptr;
        for (QAction* a : f.Form->menuBar()->actions())
            if (a->text().remove('&') == "대하여(A)") about = a->menu();
        QVERIFY(about != nullptr);
        FocusAtServer(f.Form.get());
        QVERIFY(PressKey("alt+a"));
        QTRY_VERIFY(about->isVisible());
        QVERIFY(PressKey("Escape"));
        QTRY_VERIFY(!about->isVisible());
    }
};

QTEST_MAIN(ShortcutsXvfbTest)
#include "ShortcutsXvfbTest.moc"

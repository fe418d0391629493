// The result menu's Ctrl+A and the about menu's Alt+A pressed on a real X server (xdotool sends
// them through the XTEST extension to the focused window): Ctrl+A opens the zip dialog and only
// that, Alt+A opens the "대하여(A)" menu.

#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QtTest>

#include "FrmAddToZip.h"
#include "support/EditorFixture.h"

namespace {

bool PressKey(const QString& name) { return QProcess::execute("xdotool", {"key", name}) == 0; }

QString FocusedWindow() {
    QProcess p;
    p.start("xdotool", {"getwindowfocus"});
    p.waitForFinished();
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// Pointer on the window and the X server's input focus in it (without a window manager keys
// may follow the pointer, and Qt may call the window active before the server moved its focus).
void FocusAtServer(QWidget* window) {
    const QPoint centre = window->mapToGlobal(window->rect().center());
    QProcess::execute("xdotool", {"mousemove", QString::number(centre.x()), QString::number(centre.y())});
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    const QString id = QString::number(window->winId());
    QVERIFY(QProcess::execute("xdotool", {"windowfocus", "--sync", id}) == 0);
    QTRY_COMPARE(FocusedWindow(), id);
}

}  // namespace

class ShortcutsXvfbTest : public QObject {
    Q_OBJECT

private slots:
    void CtrlAZipsAndAltAOpensTheAboutMenu() {
        kivo::test::EditorFixture f;
        FocusAtServer(f.Form.get());
        auto ran = kivo::test::WhenModal<TAddToZipForm>([](TAddToZipForm* d) { d->btnCANCELClick(); });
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

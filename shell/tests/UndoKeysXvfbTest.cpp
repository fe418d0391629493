// Undo and redo from the keys of a real X server (Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z, sent by
// xdotool to the focused window), and the history list opened and clicked with the real pointer.
// With $KIVO_HISTORY_SHOT set, the screen with the list open after ten steps is written there.

#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "support/EditorFixture.h"
#include "support/XServerKeys.h"

using namespace kivo::test;

class UndoKeysXvfbTest : public QObject {
    Q_OBJECT

private slots:
    void KeysWalkTheHistory() {
        EditorFixture f;
        f.Load(TestPhoto(300, 200));
        const BitmapHandle start = f.Form->WorkBitmap;
        f.Form->RunCommand("actImageFlipH");
        const BitmapHandle flipped = f.Form->WorkBitmap;
        f.Form->RunCommand("actImageRotateR90");
        const BitmapHandle turned = f.Form->WorkBitmap;
        FocusAtServer(f.Form.get());

        QVERIFY(PressKey("ctrl+z"));
        QTRY_COMPARE(f.Form->History.Current(), 1);
        QVERIFY(SamePixels(f.Form->WorkBitmap, flipped));
        QVERIFY(PressKey("ctrl+z"));
        QTRY_COMPARE(f.Form->History.Current(), 0);
        QVERIFY(SamePixels(f.Form->WorkBitmap, start));
        QVERIFY(PressKey("ctrl+y"));
        QTRY_COMPARE(f.Form->History.Current(), 1);
        QVERIFY(SamePixels(f.Form->WorkBitmap, flipped));
        QVERIFY(PressKey("ctrl+shift+z"));
        QTRY_COMPARE(f.Form->History.Current(), 2);
        QVERIFY(SamePixels(f.Form->WorkBitmap, turned));
        QCOMPARE(f.Form->StatusPanelText(5), QString("200×300×24b"));
    }

    void HistoryListClickedWithThePointer() {
        // The program's own font, as its start-up sets it: the list is seen as users see it.
        const QFont before = QApplication::font();
        QFont korean("NanumGothic");
        korean.setPixelSize(12);
        QApplication::setFont(korean);
        struct Restore {
            QFont Font;
            ~Restore() { QApplication::setFont(Font); }
        } restore{before};
        EditorFixture f;
        f.Form->showMaximized();
        f.Load(TestPhoto(640, 420));
        const char* steps[][2] = {
            {"TBXItemApplyFilter", "8"}, {"actImageFlipH", "0"},      {"TBXItemFilterSepia", "0"},
            {"actImageRotate180", "0"},  {"TBXItemApplyFilter", "5"}, {"actColorC256", "0"},
            {"actColorCT", "0"},         {"TBXItemApplyFilter", "1"}, {"actImageFlipV", "0"},
            {"TBXItemFilterBlueTone", "0"},
        };
        for (const auto& step : steps) f.Form->RunCommand(step[0], QString(step[1]).toInt());
        QCOMPARE(f.Form->History.StateCount(), 11);
        f.Form->RunCommand("actEditUndo");
        f.Form->RunCommand("actEditUndo");
        FocusAtServer(f.Form.get());

        // The arrow beside the undo button opens the list (its own event loop runs while it
        // shows: the list is looked at and clicked from a timer meanwhile).
        auto* button = qobject_cast<QToolButton*>(f.Form->SubTBXToolbar->widgetForAction(
            f.Form->CommandActionsAt("actEditUndo", "toolbar").front()));
        QVERIFY(button);
        QMenu* menu = f.Form->HistoryMenu;
        bool looked = false;
        int entries = 0, checked = -1;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (looked || !menu->isVisible()) return;
            looked = true;
            poll.stop();
            entries = int(menu->actions().size());
            for (int i = 0; i < entries; ++i)
                if (menu->actions()[i]->isChecked()) checked = i;
            QTest::qWait(300);
            if (const QString shot = qEnvironmentVariable("KIVO_HISTORY_SHOT"); !shot.isEmpty())
                QProcess::execute("import", {"-window", "root", shot});
            // A click on the fourth state walks there.
            const QPoint target = menu->mapToGlobal(menu->actionGeometry(menu->actions()[3]).center());
            QProcess::execute("xdotool", {"mousemove", QString::number(target.x()),
                                          QString::number(target.y()), "click", "1"});
        });
        poll.start();
        const QPoint arrow = button->mapToGlobal(QPoint(button->width() - 4, button->height() / 2));
        QProcess::execute("xdotool", {"mousemove", QString::number(arrow.x()),
                                      QString::number(arrow.y()), "click", "1"});
        QTRY_COMPARE_WITH_TIMEOUT(f.Form->History.Current(), 3, 20000);
        QVERIFY(looked);
        QCOMPARE(entries, 11);
        QCOMPARE(checked, 8);
        QVERIFY(!menu->isVisible());
        QVERIFY(f.Form->History.CanRedo());
    }
};

QTEST_MAIN(UndoKeysXvfbTest)
#include "UndoKeysXvfbTest.moc"

// The save question on a real X server with a window manager, as a user meets it: a photo with
// sepia on it, the window closed with Alt+F4, and the question put away with Esc or with its own
// title bar's close. Either way the editor stays, with the edited picture and its undo copy.

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "kivo/platform/Platform.h"
#include "support/EditorFixture.h"
#include "support/XServerKeys.h"

using namespace kivo::platform;

class SaveQuestionXvfbTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void CancelReturnsToThePicture_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("Esc") << "Escape";
        QTest::newRow("the question's title-bar close") << "alt+F4";
    }
    void CancelReturnsToThePicture() {
        QFETCH(QString, key);
        kivo::test::EditorFixture f;
        ScopedServices realBoxes(Services{&RealMessageBoxes()});
        f.Load(kivo::test::TestPhoto(320, 240));
        QVERIFY(f.Form->RunCommand("TBXItemFilterSepia"));
        QVERIFY(f.Form->Modified);
        const BitmapHandle sepia = f.Form->WorkBitmap;
        const BitmapHandle undo = f.Form->UndoBitmap;
        QVERIFY(!kivo::test::SamePixels(sepia, undo));

        // The question comes up inside the close; it is answered from a timer meanwhile.
        QStringList buttons;
        bool answered = false;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || answered) return;
            answered = true;
            poll.stop();
            for (QAbstractButton* b : box->buttons()) buttons << b->text();
            kivo::test::FocusAtServer(box);
            const QByteArray shots = qgetenv("KIVO_SHOT_DIR");
            if (!shots.isEmpty())
                QProcess::execute("import", {"-window", "root",
                                             QString::fromLocal8Bit(shots) + "/save-question.png"});
            QVERIFY(kivo::test::PressKey(key));
        });
        poll.start();
        kivo::test::FocusAtServer(f.Form.get());
        QVERIFY(kivo::test::PressKey("alt+F4"));
        QTRY_VERIFY(answered);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTest::qWait(200);  // a close that went on would hide the window by now

        QVERIFY(f.Form->isVisible());
        QVERIFY(f.Form->Modified);
        QVERIFY(kivo::test::SamePixels(f.Form->WorkBitmap, sepia));
        QVERIFY(kivo::test::SamePixels(f.Form->UndoBitmap, undo));
        buttons.sort();
        QStringList expected{"예(&Y)", "아니요(&N)", "취소"};
        expected.sort();
        QCOMPARE(buttons, expected);
    }

};

QTEST_MAIN(SaveQuestionXvfbTest)
#include "SaveQuestionXvfbTest.moc"

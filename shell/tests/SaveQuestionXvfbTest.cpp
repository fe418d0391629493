// The save question on a real X server with a window manager, as a user meets it: a photo with
// sepia on it, the window closed with Alt+F4, and the question put away with Esc or with its own
// title bar's close. Either way the editor stays, with the edited picture and its history, also
// after steps were undone (their redo kept).

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "kivo/platform/Platform.h"
#include "support/EditorFixture.h"
#include "support/XServerKeys.h"

using namespace kivo::platform;

class SaveQuestionXvfbTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY2(kivo::test::WindowManagerRunning(),
                 "Alt+F4 needs a window manager: run under scripts/with-window-manager");
    }

    void CancelReturnsToThePicture_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("undone");
        QTest::newRow("Esc") << "Escape" << false;
        QTest::newRow("the question's title-bar close") << "alt+F4" << false;
        QTest::newRow("Esc after an undo") << "Escape" << true;
    }
    void CancelReturnsToThePicture() {
        QFETCH(QString, key);
        QFETCH(bool, undone);
        kivo::test::EditorFixture f;
        ScopedServices realBoxes(Services{&RealMessageBoxes()});
        f.Load(kivo::test::TestPhoto(320, 240));
        QVERIFY(f.Form->RunCommand("TBXItemFilterSepia"));
        QVERIFY(f.Form->Modified);
        const BitmapHandle sepia = f.Form->WorkBitmap;
        const BitmapHandle undo = f.Form->UndoBitmap();
        QVERIFY(!kivo::test::SamePixels(sepia, undo));
        BitmapHandle inverted;
        if (undone) {
            // A step taken and undone: the question comes on the state before it.
            QVERIFY(f.Form->RunCommand("TBXItemApplyFilter", 8));
            inverted = f.Form->WorkBitmap;
            QVERIFY(f.Form->RunCommand("actEditUndo"));
            QVERIFY(f.Form->Modified);
        }
        const int states = f.Form->History.StateCount(), current = f.Form->History.Current();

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
        QTRY_VERIFY_WITH_TIMEOUT(answered, 20000);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTest::qWait(200);  // a close that went on would hide the window by now

        QVERIFY(f.Form->isVisible());
        QVERIFY(f.Form->Modified);
        QVERIFY(kivo::test::SamePixels(f.Form->WorkBitmap, sepia));
        QVERIFY(kivo::test::SamePixels(f.Form->UndoBitmap(), undo));
        QCOMPARE(f.Form->History.StateCount(), states);
        QCOMPARE(f.Form->History.Current(), current);
        if (undone) {
            // The undone step is still there to redo.
            QVERIFY(f.Form->RunCommand("actEditRedo"));
            QVERIFY(kivo::test::SamePixels(f.Form->WorkBitmap, inverted));
        }
        buttons.sort();
        QStringList expected{"예(&Y)", "아니요(&N)", "취소"};
        expected.sort();
        QCOMPARE(buttons, expected);
    }

    // The question before a file is replaced: 아니요 is the default, so Enter keeps the file as
    // Esc does, and the save dialog comes again (here cancelled).
    void ReplaceQuestionKeepsTheFile_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("Esc") << "Escape";
        QTest::newRow("Enter") << "Return";
    }
    void ReplaceQuestionKeepsTheFile() {
        QFETCH(QString, key);
        kivo::test::EditorFixture f;
        ScopedServices realBoxes(Services{&RealMessageBoxes()});
        QTemporaryDir dir;
        const QByteArray original(294 * 1024, 'x');
        QFile existing(dir.filePath("trip.jpg"));
        QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write(original) == original.size());
        existing.close();
        f.Load(kivo::test::TestPhoto(64, 48));
        f.Form->PushUndo();
        f.Fakes.Pickers.SaveAnswers.push_back({true, dir.filePath("trip.jpg"), 1});
        QString defaultButton, text;
        const bool driven = kivo::test::Drive([&] { f.Form->actFileSaveExecute(); }, [&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            text = box->text();
            if (box->defaultButton()) defaultButton = box->defaultButton()->text();
            kivo::test::FocusAtServer(box);
            QVERIFY(kivo::test::PressKey(key));
        });
        QVERIFY(driven);
        QCOMPARE(text, QString("\"trip.jpg\" 파일이 이미 있습니다.\n\n바꾸시겠습니까?"));
        QCOMPARE(defaultButton, QString("아니요(&N)"));
        QCOMPARE(f.Fakes.Pickers.SaveRequests.size(), size_t(2));
        QFile kept(dir.filePath("trip.jpg"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), original);
        QVERIFY(f.Form->Modified);
    }
};

QTEST_MAIN(SaveQuestionXvfbTest)
#include "SaveQuestionXvfbTest.moc"

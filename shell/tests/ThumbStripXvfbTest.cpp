// A double-click on a thumbnail, made by the X server (xdotool through XTEST), opens its picture
// as a drop on the work area does; the press that starts the drag does not get in its way.

#include <QListView>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "ThumbStrip.h"
#include "kivo/imaging/File.h"
#include "support/EditorFixture.h"
#include "support/XServerKeys.h"

class ThumbStripXvfbTest : public QObject {
    Q_OBJECT

private slots:
    void doubleClickOpensTheThumbnail() {
        kivo::test::EditorFixture f;
        TThumbStrip* strip = f.Form->ThumbStrip;
        strip->ToggleThumbnailPanel();  // the strip open, as a user has it
        QTemporaryDir dir;
        for (const char* name : {"/a.jpg", "/b.png", "/c.bmp"}) {
            BitmapHandle b;
            L_CreateBitmap(&b, 1, 40 + 10 * (name[1] - 'a'), 30, 24);
            L_FillBitmap(&b, RGBColor(200, 100, 0));
            QCOMPARE(L_SaveBitmap(dir.path().toStdString() + name, &b,
                                  name[3] == 'j'   ? FILE_JPEG
                                  : name[3] == 'p' ? FILE_PNG
                                                   : FILE_BMP,
                                  24),
                     SUCCESS);
        }
        QSignalSpy done(strip, &TThumbStrip::AllThumbnailsShown);
        strip->PTShellTreeChange(dir.path());
        QVERIFY(done.wait(20000));
        QCOMPARE(strip->CellCount(), 3);
        kivo::test::FocusAtServer(f.Form.get());

        QListView* view = f.Form->ThumbView;
        const QModelIndex cell = view->model()->index(2, 0);
        const QPoint centre = view->viewport()->mapToGlobal(view->visualRect(cell).center());
        QVERIFY(view->viewport()->rect().contains(view->visualRect(cell).center()));
        QCOMPARE(QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(centre.x()),
                                               QString::number(centre.y())}),
                 0);
        QCOMPARE(QProcess::execute("xdotool", {"click", "--repeat", "2", "--delay", "60", "1"}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(f.Form->CurrentFilePath, dir.path() + "/c.bmp", 5000);
        QVERIFY(f.Form->WorkBitmap.Allocated());
        QCOMPARE(f.Form->WorkBitmap.Width, 60);
        QCOMPARE(view->currentIndex().row(), 2);
    }
};

QTEST_MAIN(ThumbStripXvfbTest)
#include "ThumbStripXvfbTest.moc"

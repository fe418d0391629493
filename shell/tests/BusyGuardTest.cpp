// While a command's library call works on WorkBitmap, the progress callback processes window
// events. A drop, a New, an Undo, a second filter and a close that arrive then must not free or
// replace the picture under the running call: they are refused, and the close happens after.
// Built and run under AddressSanitizer too, where a freed picture would be a reported error.

#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "WorkArea.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/FilterRecipes.h"
#include "support/EditorFixture.h"

using kivo::test::EditorFixture;

namespace {

BitmapHandle Gradient(int width, int height) {
    BitmapHandle b;
    L_CreateBitmap(&b, 1, width, height, 24);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = b.Row(y);
        for (int x = 0; x < width * 3; ++x) row[x] = uint8_t((x * 7 + y * 3) & 0xFF);
    }
    return b;
}

void Drop(TMainForm& form, const QString& file) {
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(file)});
    QWidget* viewport = form.ScrollPaintBox->viewport();
    QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    delete mime;
}

}  // namespace

class BusyGuardTest : public QObject {
    Q_OBJECT
private slots:
    void eventsDuringAFilterWaitForIt() {
        QTemporaryDir dir;
        const QString dropped = dir.filePath("dropped.bmp");
        BitmapHandle small = Gradient(40, 30);
        QCOMPARE(L_SaveBitmap(dropped.toStdString(), &small, FILE_BMP, 24), SUCCESS);

        EditorFixture editor;
        TMainForm& form = *editor.Form;
        editor.Load(Gradient(1200, 800));
        BitmapHandle expected;
        L_CopyBitmap(&expected, &form.WorkBitmap);
        QCOMPARE(ApplyFilterRecipe(&expected, 3), SUCCESS);  // oil paint: a long, reporting call

        // Everything below is delivered by the first event processing inside the filter.
        bool delivered = false, busyThen = false;
        QTimer::singleShot(0, &form, [&] {
            delivered = true;
            busyThen = form.Busy();
            Drop(form, dropped);
            form.RunCommand("actFileNew");
            form.RunCommand("actEditUndo");
            form.RunCommand("TBXItemApplyFilter", 8);
            form.close();
        });
        form.RunCommand("TBXItemApplyFilter", 3);

        QVERIFY(delivered);
        QVERIFY(busyThen);
        QVERIFY(!form.Busy());
        QVERIFY(form.WorkBitmap.Allocated());
        QVERIFY(kivo::test::SamePixels(form.WorkBitmap, expected));  // the filter alone
        QCOMPARE(form.StatusFileName, QString());                    // the drop was not opened
        QVERIFY(form.UndoBitmap().Allocated());
        // The close was put off, not dropped: it happens once the call is over.
        QVERIFY(form.isVisible());
        QTRY_VERIFY(!form.isVisible());
    }

    void commandsRunAgainAfterwards() {
        EditorFixture editor;
        TMainForm& form = *editor.Form;
        editor.Load(Gradient(64, 48));
        QVERIFY(form.RunCommand("TBXItemApplyFilter", 8));
        QVERIFY(form.RunCommand("actEditUndo"));
        BitmapHandle original = Gradient(64, 48);
        QVERIFY(kivo::test::SamePixels(form.WorkBitmap, original));
    }
};

QTEST_MAIN(BusyGuardTest)
#include "BusyGuardTest.moc"

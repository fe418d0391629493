// The folder tree and thumbnail strip on the real main window: which files a folder lists and in
// what order, the cells and the header caption, thumbnails arriving from the background (names
// that are not UTF-8 included), the work of a folder left behind dropped, opening by the button
// and by a drop on the work area, the opened picture staying the chosen cell, the header toggle,
// the tree's input rules and the tree following the open dialog. The double-click's own test,
// with real events on an X server, is in ThumbStripXvfbTest.

#include <QDropEvent>
#include <QFileSystemModel>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>
#include <filesystem>

#include "ThumbStrip.h"
#include "WorkArea.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/FileNames.h"
#include "support/DngWrite.h"
#include "support/EditorFixture.h"
#include "support/RawNamesDir.h"

using namespace kivo::test;
namespace fs = std::filesystem;

namespace {

void SavePicture(const QString& path, int w, int h, ColorRef colour, int format) {
    BitmapHandle b;
    L_CreateBitmap(&b, 1, w, h, 24);
    L_FillBitmap(&b, colour);
    QCOMPARE(L_SaveBitmap(path.toStdString(), &b, format, format == FILE_GIF ? 8 : 24), SUCCESS);
}

QLabel* Label(EditorFixture& f, const char* name) { return f.Form->findChild<QLabel*>(name); }

}  // namespace

class ThumbStripTest : public QObject {
    Q_OBJECT

private slots:
    // Every format the editor opens, in any case, in file-manager order (case ignored, numbers
    // by value), made in an order that is neither that one nor its reverse.
    void listedFilesInNameOrder() {
        QTemporaryDir dir;
        for (const char* name :
             {"IMG_10.jpg", "b.jpg", "k", "a.JPG", "i.tiff", "IMG_9.PNG", "m.HEIC", "e.GIF",
              "notes.txt", "h.png", "IMG_0001.jpeg", ".j.jpg", "l.webp", "c.Jpg", "n.avif", "d.bmp",
              "f.tif", "g.jpeg", "IMG_2.Webp"})
            QFile(dir.path() + "/" + name).open(QIODevice::WriteOnly);
        QDir().mkpath(dir.path() + "/folder.jpg");
        QDir().mkpath(dir.path() + "/plain");
        QStringList expected;
        for (const char* name :
             {".j.jpg", "a.JPG", "b.jpg", "c.Jpg", "d.bmp", "e.GIF", "f.tif", "folder.jpg",
              "g.jpeg", "h.png", "i.tiff", "IMG_0001.jpeg", "IMG_2.Webp", "IMG_9.PNG", "IMG_10.jpg",
              "l.webp", "m.HEIC", "n.avif"})
            expected << dir.path() + "/" + name;
        QCOMPARE(ListFolderImages(dir.path()), expected);
        QCOMPARE(ListFolderImages(dir.path() + "/"), expected);
        QVERIFY(ListFolderImages("").isEmpty());
    }

    // The header names the formats before a folder is chosen; its tip lists every one.
    void headerNamesTheFormats() {
        EditorFixture f;
        QLabel* header = Label(f, "lblThumbFolder");
        for (const char* ext : {"*.jpg", "*.jpeg", "*.png", "*.tif", "*.tiff", "*.webp", "*.heic"})
            QVERIFY2(header->text().contains(ext), ext);
        QVERIFY(header->text().contains("대소문자 구분 없이"));
        for (const std::string& ext : kivo::ReadableExtensions())
            QVERIFY2(header->toolTip().contains("*" + QString::fromStdString(ext)), ext.c_str());
    }

    // Pictures whose names are not valid UTF-8 get their thumbnails and open from the strip.
    void namesThatAreNotUtf8() {
        EditorFixture f;
        TThumbStrip* strip = f.Form->ThumbStrip;
        RawNamesDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        for (const char* name : {"/a\xff.jpg", "/b\xfe.png"}) {
            BitmapHandle b;
            L_CreateBitmap(&b, 1, name[1] == 'a' ? 64 : 32, 16, 24);
            L_FillBitmap(&b, RGBColor(0, 200, 0));
            QCOMPARE(L_SaveBitmap((folder + name).toStdString(), &b,
                                  name[1] == 'a' ? FILE_JPEG : FILE_PNG, 24),
                     SUCCESS);
        }
        QSignalSpy done(strip, &TThumbStrip::AllThumbnailsShown);
        strip->PTShellTreeChange(dir.path());
        QCOMPARE(strip->CellCount(), 2);
        QVERIFY(done.wait(20000));
        QCOMPARE(strip->CellThumbnail(0).size(), QSize(64, 16));
        QCOMPARE(strip->CellThumbnail(1).size(), QSize(32, 16));
        for (int row : {1, 0}) {
            f.Form->ThumbView->setCurrentIndex(f.Form->ThumbView->model()->index(row, 0));
            f.Form->findChild<QToolButton*>("ImgUpToScrollPaintBox")->click();
            QVERIFY(f.Form->WorkBitmap.Allocated());
            QCOMPARE(f.Form->WorkBitmap.Width, row == 0 ? 64 : 32);
            QVERIFY(strip->DragData());
        }
    }

    void fillShowsCellsAndThumbnails() {
        EditorFixture f;
        TThumbStrip* strip = f.Form->ThumbStrip;
        QVERIFY(strip);
        QCOMPARE(f.Form->BottomThumbPanel->height(), 22);
        QTemporaryDir dir;
        SavePicture(dir.path() + "/wide.jpg", 1600, 1200, RGBColor(20, 200, 20), FILE_JPEG);
        SavePicture(dir.path() + "/small.bmp", 40, 20, RGBColor(200, 20, 20), FILE_BMP);
        SavePicture(dir.path() + "/anim.gif", 300, 100, RGBColor(20, 20, 200), FILE_GIF);
        QDir().mkpath(dir.path() + "/x.jpg");  // listed, but has no picture
        QSignalSpy done(strip, &TThumbStrip::AllThumbnailsShown);
        strip->PTShellTreeChange(dir.path());
        const QStringList listed = ListFolderImages(dir.path());
        QCOMPARE(f.Form->FolderFileList, listed);
        QCOMPARE(strip->CellCount(), 4);
        QCOMPARE(strip->CellTopText(0), QString("0"));
        QCOMPARE(strip->CellTopText(3), QString("3"));
        QCOMPARE(strip->CellBottomText(0), QFileInfo(listed[0]).fileName());
        QCOMPARE(Label(f, "lblThumbFolder")->text(),
                 "   선택한 사진(Image List) : " + dir.path() + "/");
        QCOMPARE(f.Form->ThumbView->currentIndex().row(), 0);
        QVERIFY(done.wait(20000));
        QCOMPARE(strip->ThumbnailsShown(), 4);
        for (int i = 0; i < 4; ++i) {
            const QString name = QFileInfo(listed[i]).fileName();
            const QImage thumb = strip->CellThumbnail(i);
            QSize expected = name == "wide.jpg"    ? QSize(108, 81)
                             : name == "small.bmp" ? QSize(40, 20)
                             : name == "anim.gif"  ? QSize(124, 41)
                                                   : QSize(0, 0);
            QCOMPARE(thumb.size(), expected);
            if (name == "wide.jpg") QVERIFY(qGreen(thumb.pixel(50, 40)) > 180);
        }

        // A folder without pictures leaves the grid and its caption as they were.
        QTemporaryDir png;
        QFile(png.path() + "/only.txt").open(QIODevice::WriteOnly);
        strip->PTShellTreeChange(png.path());
        QCOMPARE(strip->CellCount(), 4);
        QVERIFY(Label(f, "lblThumbFolder")->text().endsWith(dir.path() + "/"));
        QVERIFY(f.Form->FolderFileList.isEmpty());
    }

    // A camera's RAW file shows its embedded preview (fast, and the camera's own rendering);
    // one without a preview shows its half-size decode.
    void cameraRawShowsItsPreview() {
        EditorFixture f;
        TThumbStrip* strip = f.Form->ThumbStrip;
        QTemporaryDir dir;
        BitmapHandle scene, preview;
        L_CreateBitmap(&scene, 1, 1200, 800, 24);
        L_FillBitmap(&scene, RGBColor(20, 200, 20));
        L_CreateBitmap(&preview, 1, 300, 200, 24);
        L_FillBitmap(&preview, RGBColor(200, 20, 20));
        DngOptions withPreview;
        withPreview.Preview = &preview;
        QVERIFY(WriteDng(scene, (dir.path() + "/a.DNG").toStdString(), withPreview));
        QVERIFY(WriteDng(scene, (dir.path() + "/b.dng").toStdString(), DngOptions{}));
        QSignalSpy done(strip, &TThumbStrip::AllThumbnailsShown);
        strip->PTShellTreeChange(dir.path());
        QCOMPARE(strip->CellCount(), 2);
        QVERIFY(done.wait(20000));
        const QImage previewed = strip->CellThumbnail(0);
        const QImage decoded = strip->CellThumbnail(1);
        QCOMPARE(previewed.size(), QSize(122, 81));
        QCOMPARE(decoded.size(), QSize(122, 81));
        QCOMPARE(QColor(previewed.pixel(60, 40)), QColor(200, 20, 20));
        const QColor green(decoded.pixel(60, 40));
        QVERIFY2(green.green() > 180 && green.red() < 60, qPrintable(green.name()));
    }

    // Leaving a folder drops its work: only the new folder's thumbnails arrive.
    void leavingAFolderDropsItsWork() {
        EditorFixture f;
        TThumbStrip* strip = f.Form->ThumbStrip;
        QTemporaryDir first, second;
        for (int i = 0; i < 60; ++i)
            SavePicture(first.path() + QString("/p%1.jpg").arg(i), 1600, 1200, RGBColor(200, 0, 0),
                        FILE_JPEG);
        for (int i = 0; i < 3; ++i)
            SavePicture(second.path() + QString("/q%1.jpg").arg(i), 80, 60, RGBColor(0, 0, 200),
                        FILE_JPEG);
        QSignalSpy done(strip, &TThumbStrip::AllThumbnailsShown);
        strip->PTShellTreeChange(first.path());
        QTest::qWait(30);
        // On a quick machine the first folder may be complete already; it counts once then.
        const int before = done.count();
        strip->PTShellTreeChange(second.path());
        QVERIFY(done.wait(20000));
        QCOMPARE(done.count(), before + 1);
        QCOMPARE(strip->CellCount(), 3);
        QCOMPARE(strip->ThumbnailsShown(), 3);
        QTest::qWait(200);  // late results of the first folder, if any, must not land
        for (int i = 0; i < 3; ++i) QVERIFY(qBlue(strip->CellThumbnail(i).pixel(10, 10)) > 180);
        QCOMPARE(done.count(), before + 1);
    }

    void openByButtonAndByDrop() {
        EditorFixture f;
        TThumbStrip* strip = f.Form->ThumbStrip;
        QTemporaryDir dir;
        SavePicture(dir.path() + "/one.jpg", 64, 48, RGBColor(250, 250, 0), FILE_JPEG);
        SavePicture(dir.path() + "/two.bmp", 32, 16, RGBColor(0, 250, 250), FILE_BMP);
        strip->PTShellTreeChange(dir.path());
        const QStringList listed = f.Form->FolderFileList;
        f.Form->ThumbView->setCurrentIndex(f.Form->ThumbView->model()->index(1, 0));
        f.Form->findChild<QToolButton*>("ImgUpToScrollPaintBox")->click();
        QVERIFY(f.Form->WorkBitmap.Allocated());
        QCOMPARE(f.Form->CurrentFilePath, listed[1]);
        QCOMPARE(f.Form->StatusFileName, listed[1]);
        QVERIFY(!f.Form->NoticePanel->isVisible());

        // A drop while the picture is modified asks first; the new picture opens either way.
        f.Form->PushUndo();
        f.Form->Modified = true;
        f.Form->ThumbView->setCurrentIndex(f.Form->ThumbView->model()->index(0, 0));
        std::unique_ptr<QMimeData> mime = strip->DragData();
        QVERIFY(mime);
        QWidget* target = f.Form->ScrollPaintBox->viewport();
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        QCOMPARE(int(f.Fakes.Messages.Asked.size()), 1);
        QVERIFY(f.Fakes.Messages.Asked[0].Text.startsWith("이미지가 변경 되었습니다."));
        QCOMPARE(f.Form->CurrentFilePath, listed[0]);
        QCOMPARE(f.Form->WorkBitmap.Width, listed[0].endsWith("one.jpg") ? 64 : 32);

        // A cell whose file is gone starts no drag.
        QFile::remove(listed[0]);
        QVERIFY(!strip->DragData());
    }

    // The picture opened from the strip (button, double-click, drop) or by the open dialog
    // stays the strip's chosen cell, scrolled into view; never the folder's first cell.
    void theOpenedPictureStaysChosen() {
        EditorFixture f;
        TThumbStrip* strip = f.Form->ThumbStrip;
        QListView* view = f.Form->ThumbView;
        QTest::mouseClick(Label(f, "lblThumbFolder"), Qt::LeftButton);  // the strip opened
        QTemporaryDir dir;
        for (int i = 0; i < 40; ++i)
            SavePicture(dir.path() + QString("/p%1.bmp").arg(i), 8 + i, 8, RGBColor(9, 9, 9),
                        FILE_BMP);
        QSignalSpy done(strip, &TThumbStrip::AllThumbnailsShown);
        f.Form->PTShellTree->setCurrentIndex(strip->FolderModel()->index(dir.path()));
        QCOMPARE(strip->CellCount(), 40);
        QVERIFY(done.wait(20000));
        const QStringList listed = f.Form->FolderFileList;
        const auto chosenAndShown = [&](int row) {
            QCOMPARE(f.Form->CurrentFilePath, listed[row]);
            QCOMPARE(view->currentIndex().row(), row);
            QVERIFY(view->selectionModel()->isSelected(view->model()->index(row, 0)));
            QApplication::processEvents();
            QVERIFY(view->viewport()->rect().intersects(view->visualRect(view->currentIndex())));
        };

        view->setCurrentIndex(view->model()->index(37, 0));
        f.Form->findChild<QToolButton*>("ImgUpToScrollPaintBox")->click();
        chosenAndShown(37);
        if (QTest::currentTestFailed()) return;

        view->scrollTo(view->model()->index(20, 0));
        QApplication::processEvents();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                           view->visualRect(view->model()->index(20, 0)).center());
        chosenAndShown(20);
        if (QTest::currentTestFailed()) return;

        view->setCurrentIndex(view->model()->index(30, 0));
        std::unique_ptr<QMimeData> mime = strip->DragData();
        QVERIFY(mime);
        QWidget* target = f.Form->ScrollPaintBox->viewport();
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        chosenAndShown(30);
        if (QTest::currentTestFailed()) return;

        // The open dialog, on a picture of the folder the strip shows and of another folder.
        f.Fakes.Pickers.OpenAnswers.push_back({true, listed[33], 1});
        f.Form->actFileOpenExecute();
        chosenAndShown(33);
        if (QTest::currentTestFailed()) return;
        QTemporaryDir other;
        for (const char* name : {"/a.bmp", "/b.bmp", "/c.bmp"})
            SavePicture(other.path() + name, 8, 8, RGBColor(9, 9, 9), FILE_BMP);
        f.Fakes.Pickers.OpenAnswers.push_back({true, other.path() + "/c.bmp", 1});
        f.Form->actFileOpenExecute();
        QCOMPARE(strip->CellCount(), 3);
        QCOMPARE(view->currentIndex().row(), 2);
    }

    // The button's open after Yes to the save question: a cancelled save cancels the open, and
    // a file that cannot be read leaves the picture, its name and its edits.
    void openByButtonKeepsThePictureWhenItMust() {
        EditorFixture f;
        TThumbStrip* strip = f.Form->ThumbStrip;
        QTemporaryDir dir;
        SavePicture(dir.path() + "/one.jpg", 64, 48, RGBColor(250, 250, 0), FILE_JPEG);
        QFile damaged(dir.path() + "/two.bmp");
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("BM but nothing more");
        damaged.close();
        strip->PTShellTreeChange(dir.path());
        f.Load(TestPhoto(30, 20));
        f.Form->CurrentFilePath = dir.path() + "/edited.bmp";
        f.Form->PushUndo();
        BitmapHandle edited = f.Form->WorkBitmap;
        auto* open = f.Form->findChild<QToolButton*>("ImgUpToScrollPaintBox");
        for (int row = 0; row < 2; ++row) {
            const QString path = f.Form->FolderFileList[row];
            f.Form->ThumbView->setCurrentIndex(f.Form->ThumbView->model()->index(row, 0));
            const bool readable = path.endsWith("one.jpg");
            f.Fakes.Messages.Answers.push_back(readable ? kivo::platform::Answer::Yes
                                                        : kivo::platform::Answer::No);
            open->click();  // the save dialog, if asked for, is cancelled
            QVERIFY2(SamePixels(edited, f.Form->WorkBitmap), qPrintable(path));
            QCOMPARE(f.Form->CurrentFilePath, dir.path() + "/edited.bmp");
            QVERIFY(f.Form->Modified);
        }
        QCOMPARE(f.Fakes.Pickers.SaveRequests.size(), size_t(1));
    }

    void headerToggleAndTreeInput() {
        EditorFixture f;
        QWidget* panel = f.Form->BottomThumbPanel;
        QCOMPARE(panel->height(), 22);
        QTest::mouseClick(Label(f, "lblThumbFolder"), Qt::LeftButton);
        QCOMPARE(panel->maximumHeight(), 225);
        QCOMPARE(Label(f, "ImgUpDown")->text(), QString("▼"));
        QTest::mouseClick(Label(f, "lblThumbView"), Qt::LeftButton);
        QCOMPARE(panel->maximumHeight(), 22);
        QCOMPARE(Label(f, "ImgUpDown")->text(), QString("▲"));
        QTest::mouseClick(Label(f, "ImgUpDown"), Qt::LeftButton);
        QCOMPARE(panel->maximumHeight(), 225);

        // Keys never move the tree; the wheel never scrolls it.
        QTreeView* tree = f.Form->PTShellTree;
        QApplication::processEvents();
        const QModelIndex before = tree->currentIndex();
        QTest::keyClick(tree, Qt::Key_Down);
        QTest::keyClick(tree, Qt::Key_End);
        QCOMPARE(tree->currentIndex(), before);
        const int scroll = tree->verticalScrollBar()->value();
        QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), {}, QPoint(0, -240), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(tree->viewport(), &wheel);
        QCOMPARE(tree->verticalScrollBar()->value(), scroll);
    }

    void treeFollowsTheOpenDialog() {
        EditorFixture f;
        QTemporaryDir dir;
        SavePicture(dir.path() + "/opened.jpg", 50, 40, RGBColor(9, 9, 9), FILE_JPEG);
        SavePicture(dir.path() + "/other.tif", 50, 40, RGBColor(9, 9, 9), FILE_TIF);
        f.Fakes.Pickers.OpenAnswers.push_back({true, dir.path() + "/opened.jpg", 1});
        f.Form->actFileOpenExecute();
        QVERIFY(f.Form->WorkBitmap.Allocated());
        QCOMPARE(f.Form->ThumbStrip->CellCount(), 2);
        QCOMPARE(f.Form->PTShellTree->currentIndex(),
                 f.Form->ThumbStrip->FolderModel()->index(dir.path()));
    }
};

QTEST_MAIN(ThumbStripTest)
#include "ThumbStripTest.moc"

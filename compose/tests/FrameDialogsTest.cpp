// The photo frame and alpha border dialogs: their listing and thumbnail rules, their previews,
// and their commands on the real main window.

#include <QAbstractButton>
#include <QCheckBox>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "AlphaBorder.h"
#include "FrameWriter.h"
#include "FrmAlphaBorder.h"
#include "FrmInputFrame.h"
#include "KivoFrame.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/Geometry.h"
#include "support/EditorFixture.h"

using kivo::test::Drive;
using kivo::test::EditorFixture;
using kivo::test::SamePixels;

namespace {

std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

BitmapHandle Solid(int w, int h, int bpp, ColorRef colour) {
    BitmapHandle b;
    L_CreateBitmap(&b, 1, w, h, bpp);
    L_FillBitmap(&b, colour);
    return b;
}

// A frame of 20-pixel corners and pieces in one colour, with the given extra size and photo
// position.
void WriteFrame(const QString& path, const std::string& name, ColorRef colour, int extraW = 40,
                int extraH = 40, int photoLeft = 20, int photoTop = 20) {
    TKivoFrameHeader h;
    SetFrameName(h, name);
    for (int32_t* f : {&h.TopLeftWidth, &h.TopLeftHeight, &h.TopWidth, &h.TopHeight,
                       &h.TopRightWidth, &h.TopRightHeight, &h.LeftWidth, &h.LeftHeight,
                       &h.RightWidth, &h.RightHeight, &h.BottomLeftWidth, &h.BottomLeftHeight,
                       &h.BottomWidth, &h.BottomHeight, &h.BottomRightWidth, &h.BottomRightHeight})
        *f = 20;
    h.ExtraWidth = extraW, h.ExtraHeight = extraH, h.PhotoLeft = photoLeft, h.PhotoTop = photoTop;
    QVERIFY(WriteFrameFile(Local(path), h, Solid(60, 60, 24, colour), nullptr) == SUCCESS);
}

// A 32-bit border: opaque red (or the colour given) on the left half, clear on the right.
void WriteBorder(const QString& path, int w = 300, int h = 50, ColorRef colour = RGBColor(255, 0, 0)) {
    QDir().mkpath(QFileInfo(path).path());
    BitmapHandle b;
    L_CreateBitmap(&b, 1, w, h, 32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b.Row(y) + x * 4;
            p[0] = GetBValue(colour), p[1] = GetGValue(colour), p[2] = GetRValue(colour);
            p[3] = x < w / 2 ? 255 : 0;
        }
    QVERIFY(L_SaveBitmap(Local(path), &b, FILE_PNG, 32) == SUCCESS);
}


// Cuts a file short, as a copy broken off or a disk that failed would leave it.
void Damage(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("broken");
}

}  // namespace

class FrameDialogsTest : public QObject {
    Q_OBJECT

    QTemporaryDir Root;
    QString Frames, Borders;

private slots:
    void init() {
        QVERIFY(Root.isValid());
        qputenv("KIVO_PROGRAM_FILES", Root.path().toUtf8());
        QDir(ContentFolderPath()).removeRecursively();
        Frames = FramesFolderPath();
        Borders = BordersFolderPath();
        QVERIFY(QDir().mkpath(Frames));
    }

    // ---- frames ----

    void ThumbnailsAreCachedBesideTheFramesInTwoColumns() {
        WriteFrame(Frames + "a.kfrm", "a", RGBColor(200, 0, 0));
        WriteFrame(Frames + "b.kfrm", "b", RGBColor(0, 200, 0));
        WriteFrame(Frames + "c.kfrm", "c", RGBColor(0, 0, 200));
        const BitmapHandle work = Solid(64, 48, 24, RGBColor(9, 9, 9));
        {
            TInputFrameForm form(nullptr, work);
            QCOMPARE(form.FrameList.size(), 3);
            form.FormActivate();
            QCOMPARE(int(form.Thumbnails.size()), 3);
            QCOMPARE(form.Thumbnails[0]->pos(), QPoint(10, 10));
            QCOMPARE(form.Thumbnails[1]->pos(), QPoint(120, 10));
            QCOMPARE(form.Thumbnails[2]->pos(), QPoint(10, 120));
            QCOMPARE(form.Thumbnails[1]->toolTip(), QString("b"));
            for (const char* name : {"a.BMP", "b.BMP", "c.BMP"}) {
                BitmapHandle thumb;
                QCOMPARE(L_LoadBitmap(Local(Frames + name), &thumb), int(SUCCESS));
                QCOMPARE(thumb.Width, 100);
                QCOMPARE(thumb.BitsPerPixel, 8);
            }
        }
        // A second opening takes the cached files as they are: a changed cache file shows.
        QVERIFY(L_SaveBitmap(Local(Frames + "a.BMP"), &work, FILE_BMP, 8) == SUCCESS);
        const QDateTime before = QFileInfo(Frames + "b.BMP").lastModified();
        TInputFrameForm again(nullptr, work);
        again.FormActivate();
        QCOMPARE(int(again.Thumbnails.size()), 3);
        QCOMPARE(again.Thumbnails[0]->pixmap().toImage().pixelColor(5, 5), QColor(9, 9, 9));
        QCOMPARE(QFileInfo(Frames + "b.BMP").lastModified(), before);
    }

    void DamagedFramesAreLeftOutAndTheRestListed() {
        WriteFrame(Frames + "a.kfrm", "\xbe\xd7\xc0\xda", RGBColor(200, 0, 0));  // "액자" in CP949
        QFile shortFile(Frames + "b.kfrm");
        QVERIFY(shortFile.open(QIODevice::WriteOnly));
        shortFile.write(QByteArray(100, 'x'));
        shortFile.close();
        QFile::copy(Frames + "a.kfrm", Frames + "c.KFRM");
        QFile huge(Frames + "d.kfrm");  // a header, then a 2 GB colour length
        QVERIFY(huge.open(QIODevice::WriteOnly));
        huge.write(QByteArray(156, '\0'));
        huge.write(QByteArray("\xF0\xFF\xFF\x7F", 4));
        huge.close();
        QFile(Frames + "notes.txt").open(QIODevice::WriteOnly);
        const QList<TListedFile> list = ListFrames(Frames);
        QVERIFY(list == QList<TListedFile>({{Frames + "a.kfrm", "액자"}, {Frames + "c.KFRM", "액자"}}));
    }

    void PreviewShowsOnlyTheLastChosenFrame() {
        WriteFrame(Frames + "a.kfrm", "a", RGBColor(200, 0, 0));
        WriteFrame(Frames + "b.kfrm", "b", RGBColor(0, 200, 0), 10, 10, 5, 5);
        TInputFrameForm form(nullptr, Solid(640, 480, 24, RGBColor(1, 2, 3)));
        QCOMPARE(form.PreviewSource.Width, 261);  // fitted into the 261 × 225 paint box
        QCOMPARE(form.PreviewSource.Height, 196);
        // The preview's pieces are scaled as OK's are to the picture (fit: 480 / 1024), then as
        // the picture is to the preview (261 / 640): 20 pixels become 4.
        const double scale = 480.0 / 1024 * 261 / 640;
        form.SelectFrame(0);
        QCOMPARE(form.PreviewBitmap.Width, 261 + 8);
        form.SelectFrame(1);
        BitmapHandle expected;
        TKivoFrame b;
        QCOMPARE(b.LoadFromFile(Local(Frames + "b.kfrm")), int(SUCCESS));
        QCOMPARE(ComposeFramedPhoto(b, form.PreviewSource, &expected, scale), int(SUCCESS));
        QVERIFY(SamePixels(form.PreviewBitmap, expected));
        QCOMPARE(form.SelectedFramePath, Frames + "b.kfrm");
    }

    void OkFramesThePictureWithUndo_data() {
        QTest::addColumn<int>("photoLeft");
        QTest::addColumn<int>("photoTop");
        QTest::newRow("photo inside the frame") << 20 << 30;
        QTest::newRow("photo at 0, 0 over the top-left corner") << 0 << 0;
    }
    void OkFramesThePictureWithUndo() {
        QFETCH(int, photoLeft);
        QFETCH(int, photoTop);
        WriteFrame(Frames + "a.kfrm", "a", RGBColor(200, 0, 0), 40, 60, photoLeft, photoTop);
        EditorFixture editor;
        editor.Load(Solid(640, 480, 24, RGBColor(10, 200, 30)));
        QVERIFY(Drive([&] { editor.Click("menu", "사진 액자 삽입"); }, [](QWidget* d) {
            auto* form = qobject_cast<TInputFrameForm*>(d);
            QVERIFY(form);
            QCOMPARE(form->windowTitle(), QString("사진 액자 넣기"));
            form->chkFitToPhoto->setChecked(false);  // the frame file's own sizes
            form->SelectFrame(0);
            form->btnOK->click();
        }));
        const BitmapHandle& work = editor.Form->WorkBitmap;
        QCOMPARE(work.Width, 680);
        QCOMPARE(work.Height, 540);
        QCOMPARE(work.BitsPerPixel, 24);
        QCOMPARE(L_GetPixelColor(&work, photoLeft, photoTop), RGBColor(10, 200, 30));
        QCOMPARE(L_GetPixelColor(&work, 679, 539), RGBColor(200, 0, 0));
        QCOMPARE(editor.Form->UndoBitmap().Width, 640);
        QVERIFY(editor.Form->Modified);
    }

    // "사진 크기에 맞추기" is checked when the dialog opens: OK scales the frame to the picture
    // (a 1536-pixel shorter side: 20-pixel pieces become 30), and the preview shows the frame at
    // the share of the picture OK gives it. Unchecked with a click, the preview follows and OK
    // gives the frame file's own sizes.
    void FitToPhotoIsCheckedAndThePreviewShowsWhatOkMakes_data() {
        QTest::addColumn<bool>("uncheck");
        QTest::addColumn<int>("thickness");
        QTest::newRow("checked as it opens") << false << 30;
        QTest::newRow("unchecked by a click") << true << 20;
    }
    void FitToPhotoIsCheckedAndThePreviewShowsWhatOkMakes() {
        QFETCH(bool, uncheck);
        QFETCH(int, thickness);
        WriteFrame(Frames + "a.kfrm", "a", RGBColor(200, 0, 0));
        const ColorRef photoColour = RGBColor(10, 200, 30);
        const BitmapHandle picture = Solid(2048, 1536, 24, photoColour);
        EditorFixture editor;
        editor.Load(picture);
        // From the left edge to the photo, along the middle row.
        const auto leftThickness = [&](const BitmapHandle& b) {
            int x = 0;
            while (x < b.Width && L_GetPixelColor(&b, x, b.Height / 2) != photoColour) ++x;
            return x;
        };
        QVERIFY(Drive([&] { editor.Click("menu", "사진 액자 삽입"); }, [&](QWidget* d) {
            auto* form = qobject_cast<TInputFrameForm*>(d);
            QVERIFY(form);
            QCOMPARE(form->chkFitToPhoto->text(), QString("사진 크기에 맞추기"));
            QVERIFY(form->chkFitToPhoto->isChecked());
            QVERIFY(form->chkFitToPhoto->isVisible());
            form->SelectFrame(0);
            if (uncheck) {
                // On its box, at the left of the caption.
                QTest::mouseClick(form->chkFitToPhoto, Qt::LeftButton, {},
                                  QPoint(8, form->chkFitToPhoto->height() / 2));
                QVERIFY(!form->chkFitToPhoto->isChecked());
            }
            // What OK gives the picture, at the preview's scale: within one preview pixel.
            const double expected = thickness * double(form->PreviewSource.Width) / 2048;
            QVERIFY2(std::abs(leftThickness(form->PreviewBitmap) - expected) < 1.0,
                     qPrintable(QString::number(leftThickness(form->PreviewBitmap))));
            form->btnOK->click();
        }));
        const BitmapHandle& work = editor.Form->WorkBitmap;
        QCOMPARE(work.Width, 2048 + 2 * thickness);
        QCOMPARE(work.Height, 1536 + 2 * thickness);
        QCOMPARE(leftThickness(work), thickness);
        if (uncheck) {
            TKivoFrame frame;
            QCOMPARE(frame.LoadFromFile(Local(Frames + "a.kfrm")), int(SUCCESS));
            BitmapHandle expected(picture);
            QCOMPARE(FramePicture(frame, &expected), int(SUCCESS));
            QVERIFY(SamePixels(work, expected));
        }
    }

    // A frame that cannot be composed (damaged after the list was made) is not taken: the
    // preview shows the plain picture instead of the frame chosen before, the dialog says why,
    // and OK leaves the picture and the undo copy as they were.
    void FrameThatFailsInThePreviewIsNotChosen() {
        WriteFrame(Frames + "a.kfrm", "a", RGBColor(200, 0, 0));
        WriteFrame(Frames + "b.kfrm", "b", RGBColor(0, 200, 0));
        EditorFixture editor;
        const BitmapHandle picture = Solid(64, 48, 24, RGBColor(10, 200, 30));
        editor.Load(picture);
        QVERIFY(Drive([&] { editor.Click("menu", "사진 액자 삽입"); }, [&](QWidget* d) {
            auto* form = qobject_cast<TInputFrameForm*>(d);
            QVERIFY(form);
            form->chkFitToPhoto->setChecked(false);  // the frame file's own sizes
            form->SelectFrame(0);
            QCOMPARE(form->PreviewBitmap.Width, 64 + 40);
            Damage(Frames + "b.kfrm");
            form->SelectFrame(1);
            QVERIFY(SamePixels(form->PreviewBitmap, form->PreviewSource));
            QVERIFY(form->SelectedFramePath.isEmpty());
            QVERIFY(form->lblApply->text().contains("액자"));
            form->btnOK->click();
        }));
        QVERIFY(SamePixels(editor.Form->WorkBitmap, picture));
        QVERIFY(!editor.Form->UndoBitmap().Allocated());
        QVERIFY(!editor.Form->Modified);
        QVERIFY(editor.Fakes.Messages.Asked.empty());
    }

    // The frame previewed, then damaged before OK: OK says so and changes nothing.
    void FrameThatFailsOnOkSaysSoAndChangesNothing() {
        WriteFrame(Frames + "a.kfrm", "a", RGBColor(200, 0, 0));
        EditorFixture editor;
        const BitmapHandle picture = Solid(64, 48, 24, RGBColor(10, 200, 30));
        editor.Load(picture);
        QVERIFY(Drive([&] { editor.Click("menu", "사진 액자 삽입"); }, [&](QWidget* d) {
            auto* form = static_cast<TInputFrameForm*>(d);
            form->SelectFrame(0);
            QCOMPARE(form->SelectedFramePath, Frames + "a.kfrm");
            Damage(Frames + "a.kfrm");
            form->btnOK->click();
        }));
        QVERIFY(SamePixels(editor.Form->WorkBitmap, picture));
        QVERIFY(!editor.Form->UndoBitmap().Allocated());
        QVERIFY(!editor.Form->Modified);
        QCOMPARE(int(editor.Fakes.Messages.Asked.size()), 1);
        QVERIFY(editor.Fakes.Messages.Asked[0].Text.startsWith("선택한 액자를 사진에 넣지 못했습니다."));
    }

    // "=" may appear in a frame's file name and its name, and in a border's file name and
    // category folder: each is listed, gets its thumbnail and previews.
    void NamesHoldingAnEqualsSignAreListedAndPreview() {
        WriteFrame(Frames + "sea=blue.kfrm", "a=b", RGBColor(200, 0, 0));
        EnsureBorderFolders(Borders);
        WriteBorder(Borders + "X-MAS/snow=flake.png");
        WriteBorder(Borders + "A=B/odd.png");
        const BitmapHandle work = Solid(64, 48, 24, RGBColor(0, 0, 100));

        TInputFrameForm frames(nullptr, work);
        frames.FormActivate();
        frames.chkFitToPhoto->setChecked(false);  // the frame file's own sizes
        QCOMPARE(int(frames.Thumbnails.size()), 1);
        QCOMPARE(frames.Thumbnails[0]->toolTip(), QString("a=b"));
        frames.SelectFrame(0);
        QCOMPARE(frames.SelectedFramePath, Frames + "sea=blue.kfrm");
        QCOMPARE(frames.PreviewBitmap.Width, 64 + 40);

        TAlphaBorderForm borders(nullptr, work);
        borders.FormActivate();
        QCOMPARE(int(borders.Thumbnails.size()), 2);
        QCOMPARE(borders.Thumbnails[0]->toolTip(), QString("odd"));
        QCOMPARE(borders.Thumbnails[1]->toolTip(), QString("snow=flake"));
        QCOMPARE(borders.Thumbnails[1]->parentWidget(), borders.BorderViews[3]->widget());
        for (int i : {0, 1}) {
            borders.SelectBorder(i);
            QCOMPARE(L_GetPixelColor(&borders.PreviewBitmap, 2, 2), RGBColor(255, 0, 0));
        }
        QCOMPARE(borders.SelectedBorderPath, Borders + "X-MAS/snow=flake.png");
    }

    void EightBitPictureIsPromotedEvenWhenCancelled() {
        EditorFixture editor;
        editor.Load(Solid(64, 48, 8, RGBColor(128, 128, 128)));
        QVERIFY(Drive([&] { editor.Click("menu", "사진 액자 삽입"); },
                      [](QWidget* d) { static_cast<QDialog*>(d)->reject(); }));
        QCOMPARE(editor.Form->WorkBitmap.BitsPerPixel, 24);
        QCOMPARE(editor.Form->WorkBitmap.Width, 64);
        QVERIFY(!editor.Form->Modified);
    }

    void OkWithoutAChoiceChangesNothing() {
        WriteFrame(Frames + "a.kfrm", "a", RGBColor(200, 0, 0));
        EditorFixture editor;
        editor.Load(Solid(64, 48, 24, RGBColor(5, 6, 7)));
        QVERIFY(Drive([&] { editor.Click("menu", "사진 액자 삽입"); }, [](QWidget* d) {
            static_cast<TInputFrameForm*>(d)->btnOK->click();
        }));
        QCOMPARE(editor.Form->WorkBitmap.Width, 64);
        QVERIFY(!editor.Form->Modified);
        QVERIFY(!editor.Form->UndoBitmap().Allocated());
    }

    void NoPictureGivesTheMessages() {
        EditorFixture editor;
        editor.Click("menu", "사진 액자 삽입");
        editor.Click("menu", "보더(테두리) 삽입");
        QCOMPARE(int(editor.Fakes.Messages.Asked.size()), 2);
        QCOMPARE(editor.Fakes.Messages.Asked[0].Text, QString("액자를 삽입 할 이미지가 존재하지 않습니다."));
        QCOMPARE(editor.Fakes.Messages.Asked[1].Text, QString("테두리를 삽입 할 이미지가 존재하지 않습니다."));
        QCOMPARE(editor.Fakes.Messages.Asked[0].Caption, MessageCaption);
        QVERIFY(editor.Fakes.Messages.Asked[0].IconShown == kivo::platform::Icon::Information);
    }

    // ---- borders ----

    void EmptyBordersFolderGetsItsFiveFolders() {
        QVERIFY(!QDir(Borders).exists());
        TAlphaBorderForm form(nullptr, Solid(64, 48, 24, 0));
        for (const QString& sub : {QString(), QString("TEXTURE"), QString("FANCY 1"), QString("FANCY 2"), QString("X-MAS")})
            QVERIFY2(QDir(Borders + sub).exists(), qPrintable(sub));
        form.FormActivate();
        QVERIFY(form.BorderList.isEmpty());
        QVERIFY(form.Thumbnails.empty());
        QCOMPARE(form.PageControl->count(), 4);
        QCOMPARE(form.PageControl->tabText(3), QString("X-Mas"));
    }

    // A border's portrait version ("<name>.portrait.png" beside it) is not listed on its own; a
    // picture taller than wide takes it, in the preview and on OK, a wider one the border itself.
    // A "*.portrait.png" without its border is a border like any other.
    void PortraitPicturesTakeTheBordersPortraitVersion() {
        EnsureBorderFolders(Borders);
        WriteBorder(Borders + "X-MAS/snow.png");
        WriteBorder(Borders + "X-MAS/snow.portrait.png", 50, 300, RGBColor(0, 0, 255));
        WriteBorder(Borders + "TEXTURE/lone.portrait.png");
        QVERIFY(ListBorders(Borders) == QList<TListedFile>({{Borders + "TEXTURE/lone.portrait.png", "TEXTURE"},
                                                             {Borders + "X-MAS/snow.png", "X-MAS"}}));
        const struct {
            int W, H;
            ColorRef Seen;
        } cases[] = {{64, 48, RGBColor(255, 0, 0)}, {48, 64, RGBColor(0, 0, 255)}, {64, 64, RGBColor(255, 0, 0)}};
        for (const auto& c : cases) {
            const BitmapHandle work = Solid(c.W, c.H, 24, RGBColor(0, 100, 0));
            TAlphaBorderForm form(nullptr, work);
            form.SelectBorder(1);
            QCOMPARE(form.SelectedBorderPath, Borders + "X-MAS/snow.png");
            QCOMPARE(L_GetPixelColor(&form.PreviewBitmap, 2, 2), c.Seen);
            QCOMPARE(form.MakeResult(work), int(SUCCESS));
            QCOMPARE(L_GetPixelColor(&form.Result, 2, 2), c.Seen);
        }
    }

    // A border drawn much larger than the preview and the thumbnail (the shipped ones are drawn
    // for 24-megapixel photos) is averaged down, not picked pixel by pixel: a fine weave of red
    // and clear pixels shows as an even half-red veil in both, not as a moiré of full red and
    // bare photo.
    void LargeBordersAreAveragedForThePreviewAndTheThumbnail() {
        EnsureBorderFolders(Borders);
        BitmapHandle weave;
        L_CreateBitmap(&weave, 1, 1200, 900, 32);
        for (int y = 0; y < 900; ++y)
            for (int x = 0; x < 1200; ++x) {
                uint8_t* p = weave.Row(y) + 4 * x;
                p[0] = 0, p[1] = 0, p[2] = 255, p[3] = (x + y) % 2 ? 255 : 0;
            }
        QVERIFY(L_SaveBitmap(Local(Borders + "TEXTURE/weave.png"), &weave, FILE_PNG, 32) == SUCCESS);
        TAlphaBorderForm form(nullptr, Solid(640, 480, 24, RGBColor(0, 0, 200)));
        form.FormActivate();
        form.SelectBorder(0);
        const BitmapHandle& preview = form.PreviewBitmap;
        int off = 0;
        for (int y = 5; y < preview.Height - 5; ++y)
            for (int x = 5; x < preview.Width - 5; ++x) {
                const ColorRef c = L_GetPixelColor(&preview, x, y);
                if (std::abs(GetRValue(c) - 128) > 12 || std::abs(GetBValue(c) - 100) > 12) ++off;
            }
        QCOMPARE(off, 0);
        BitmapHandle thumb;
        QCOMPARE(L_LoadBitmap(Local(Borders + "TEXTURE/Thumb_weave.PNG"), &thumb), int(SUCCESS));
        QCOMPARE(thumb.BitsPerPixel, 32);
        for (int y = 5; y < thumb.Height - 5; ++y)
            for (int x = 5; x < thumb.Width - 5; ++x) {
                const uint8_t* p = thumb.Row(y) + 4 * x;
                QVERIFY2(std::abs(p[3] - 128) <= 12 && p[2] >= 240, qPrintable(QString("%1,%2").arg(x).arg(y)));
            }
    }

    void BordersGoToTheirCategoryPages() {
        EnsureBorderFolders(Borders);
        WriteBorder(Borders + "X-MAS/star.png");
        WriteBorder(Borders + "OTHER/odd.png");
        WriteBorder(Borders + "FANCY 1/lace.PNG");
        WriteBorder(Borders + "root.png");
        WriteBorder(Borders + "TEXTURE/Thumb_old.png");  // a leftover thumbnail: never a border
        WriteBorder(Borders + "TEXTURE/thumb_kept.png");  // the prefix is case-sensitive
        QFile(Borders + "TEXTURE/readme.txt").open(QIODevice::WriteOnly);
        const QList<TListedFile> list = ListBorders(Borders);
        QVERIFY(list == QList<TListedFile>({{Borders + "FANCY 1/lace.PNG", "FANCY 1"},
                                            {Borders + "OTHER/odd.png", "OTHER"},
                                            {Borders + "root.png", "KIVO Borders"},
                                            {Borders + "TEXTURE/thumb_kept.png", "TEXTURE"},
                                            {Borders + "X-MAS/star.png", "X-MAS"}}));
        QCOMPARE(BorderPage("X-MAS"), 3);
        QCOMPARE(BorderPage("x-mas"), 3);
        QCOMPARE(BorderPage("Fancy 1"), 1);
        QCOMPARE(BorderPage("FANCY 2"), 2);
        QCOMPARE(BorderPage("OTHER"), 0);
        QCOMPARE(BorderPage("KIVO Borders"), 0);

        TAlphaBorderForm form(nullptr, Solid(64, 48, 24, 0));
        form.FormActivate();
        QCOMPARE(int(form.Thumbnails.size()), 5);
        QLabel* star = form.Thumbnails[4];
        QCOMPARE(star->toolTip(), QString("star"));
        QCOMPARE(star->parentWidget(), form.BorderViews[3]->widget());
        QCOMPARE(star->pos(), QPoint(10, 10));
        // Round the wide, flat thumbnail the image is clear: the grey shape behind it shows.
        const QImage page = form.BorderViews[3]->widget()->grab().toImage();
        QCOMPARE(page.pixelColor(star->x() + 50, star->y() + 10), QColor(0xDF, 0xDF, 0xDF));
        QCOMPARE(page.pixelColor(5, 5), QColor(Qt::white));
        // Page 1 holds odd, root and thumb_kept: two columns.
        QCOMPARE(form.Thumbnails[1]->parentWidget(), form.BorderViews[0]->widget());
        QCOMPARE(form.Thumbnails[2]->pos(), QPoint(120, 10));
        QCOMPARE(form.Thumbnails[3]->pos(), QPoint(10, 120));
        BitmapHandle thumb;
        QCOMPARE(L_LoadBitmap(Local(Borders + "X-MAS/Thumb_star.PNG"), &thumb), int(SUCCESS));
        QCOMPARE(thumb.Width, 90);
        QCOMPARE(thumb.Height, 15);
        QCOMPARE(thumb.BitsPerPixel, 32);
    }

    // A border that cannot be read is not taken, in the preview as on OK.
    void BorderThatFailsIsNotChosen() {
        EnsureBorderFolders(Borders);
        WriteBorder(Borders + "X-MAS/star.png");
        WriteBorder(Borders + "X-MAS/tree.png");
        EditorFixture editor;
        const BitmapHandle picture = Solid(64, 48, 24, RGBColor(0, 0, 100));
        editor.Load(picture);
        QVERIFY(Drive([&] { editor.Click("menu", "보더(테두리) 삽입"); }, [&](QWidget* d) {
            auto* form = static_cast<TAlphaBorderForm*>(d);
            form->FormActivate();
            form->SelectBorder(0);
            QCOMPARE(L_GetPixelColor(&form->PreviewBitmap, 2, 2), RGBColor(255, 0, 0));
            Damage(Borders + "X-MAS/tree.png");
            form->SelectBorder(1);
            QVERIFY(SamePixels(form->PreviewBitmap, form->PreviewSource));
            QVERIFY(form->SelectedBorderPath.isEmpty());
            QVERIFY(form->lblApply->text().contains("테두리"));
            form->SelectBorder(0);
            Damage(Borders + "X-MAS/star.png");
            form->btnOK->click();
        }));
        QVERIFY(SamePixels(editor.Form->WorkBitmap, picture));
        QVERIFY(!editor.Form->UndoBitmap().Allocated());
        QVERIFY(!editor.Form->Modified);
        QCOMPARE(int(editor.Fakes.Messages.Asked.size()), 1);
        QVERIFY(editor.Fakes.Messages.Asked[0].Text.startsWith("선택한 테두리를 사진에 넣지 못했습니다."));
    }

    void OkStretchesTheBorderOverThePicture() {
        EnsureBorderFolders(Borders);
        WriteBorder(Borders + "X-MAS/star.png");
        EditorFixture editor;
        editor.Load(Solid(640, 480, 24, RGBColor(0, 0, 100)));
        QVERIFY(Drive([&] { editor.Click("menu", "보더(테두리) 삽입"); }, [](QWidget* d) {
            auto* form = qobject_cast<TAlphaBorderForm*>(d);
            QVERIFY(form);
            QCOMPARE(form->windowTitle(), QString("테두리 삽입"));
            form->FormActivate();
            form->SelectBorder(0);
            // The preview is the reduced copy with the border over it.
            QCOMPARE(L_GetPixelColor(&form->PreviewBitmap, 2, 2), RGBColor(255, 0, 0));
            QCOMPARE(L_GetPixelColor(&form->PreviewBitmap, form->PreviewBitmap.Width - 3, 2),
                     RGBColor(0, 0, 100));
            form->btnOK->click();
        }));
        const BitmapHandle& work = editor.Form->WorkBitmap;
        QCOMPARE(work.Width, 640);
        QCOMPARE(work.Height, 480);
        QCOMPARE(L_GetPixelColor(&work, 10, 470), RGBColor(255, 0, 0));
        QCOMPARE(L_GetPixelColor(&work, 630, 10), RGBColor(0, 0, 100));
        QCOMPARE(L_GetPixelColor(&work, 300, 240), RGBColor(255, 0, 0));
        QCOMPARE(L_GetPixelColor(&work, 340, 240), RGBColor(0, 0, 100));
        QVERIFY(editor.Form->Modified);
        QCOMPARE([&] { const BitmapHandle undo = editor.Form->UndoBitmap(); return L_GetPixelColor(&undo, 10, 470); }(), RGBColor(0, 0, 100));
    }
};

QTEST_MAIN(FrameDialogsTest)
#include "FrameDialogsTest.moc"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QPushButton>
#include <QLineEdit>
#include <QProcess>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <cstring>

#include "Accessories.h"
#include "FrmAccessorys.h"
#include "FrmMain.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/qt/Display.h"
#include "support/EditorFixture.h"
#include "support/SliderInput.h"

using kivo::test::EditorFixture;
using kivo::test::SamePixels;
using namespace kivo::platform;

namespace {

BitmapHandle Photo(int w, int h) {
    BitmapHandle b;
    L_CreateBitmap(&b, 1, w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            L_PutPixelColor(&b, x, y, RGBColor(uint8_t(x / 3), uint8_t(y / 2), uint8_t((x + y) / 5)));
    return b;
}

constexpr ColorRef AccessoryColour = RGBColor(250, 20, 180);

// A w × h accessory: opaque in its left half, transparent in its right half.
void SaveAccessory(const QString& path, int w, int h) {
    BitmapHandle b;
    L_CreateBitmap(&b, 1, w, h, 32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b.Row(y) + 4 * x;
            p[0] = GetBValue(AccessoryColour);
            p[1] = GetGValue(AccessoryColour);
            p[2] = GetRValue(AccessoryColour);
            p[3] = x < w / 2 ? 255 : 0;
        }
    QVERIFY(L_SaveBitmap(path.toStdString(), &b, FILE_PNG, 32) == SUCCESS);
}

TRect Rect(int l, int t, int r, int b) { return TRect{l, t, r, b}; }

// Bounding box of the pixels a predicate picks.
template <class Pick>
QRect Box(const QImage& image, Pick pick) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (pick(QColor(image.pixel(x, y)))) box |= QRect(x, y, 1, 1);
    return box;
}

// Byte for byte: geometry, depth, perspective and every row.
bool SameBytes(const BitmapHandle& a, const BitmapHandle& b) {
    if (a.Width != b.Width || a.Height != b.Height || a.BitsPerPixel != b.BitsPerPixel ||
        a.BytesPerLine != b.BytesPerLine || a.ViewPerspective != b.ViewPerspective)
        return false;
    for (int y = 0; y < a.Height; ++y)
        if (std::memcmp(a.Row(y), b.Row(y), size_t(a.BytesPerLine)) != 0) return false;
    return true;
}

// The full-size drawing OK has always made: the picture as the screen shows it, the text drawn
// on it (text mode), back to a bitmap.
BitmapHandle FullSizeDrawing(const BitmapHandle& picture, const QString& text = {}, const TextStyle& style = {},
                             int x = 0, int y = 0) {
    QImage screen = L_ConvertToDDB(nullptr, &picture).convertToFormat(QImage::Format_RGB32);
    if (!text.isEmpty()) DrawText(screen, text, style, x, y);
    BitmapHandle result;
    L_ConvertFromDDB(nullptr, &result, screen);
    return result;
}

// What the preview shows of the picture (its visible part), through the widget's own painting.
QImage Shown(TAccessorysForm& d, QRect* where) {
    *where = d.AccessorysPaintBox->visibleRegion().boundingRect();
    return d.AccessorysPaintBox->grab(*where).toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class FrmAccessorysTest : public QObject {
    Q_OBJECT

    QTemporaryDir Dir;

    QString Folder(const QString& name) {
        const QString folder = Dir.filePath(name) + '/';
        QDir().mkpath(folder);
        return folder;
    }

private slots:
    void initTestCase() { qputenv("KIVO_PROGRAM_FILES", (Dir.path() + "/program/").toUtf8()); }

    void PresetPositions_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QPoint>("at");
        const QPoint expected[] = {{0, 0},     {260, 0},   {520, 0},   {0, 200},  {260, 200},
                                   {520, 200}, {0, 400},   {260, 400}, {520, 400}};
        for (int i = 0; i < 9; ++i)
            QTest::newRow(qPrintable(PositionPresetNames[i])) << i << expected[i];
    }
    // A 120 × 80 object on a 640 × 480 picture.
    void PresetPositions() {
        QFETCH(int, index);
        QFETCH(QPoint, at);
        const TPoint p = PresetPosition(index, 640, 480, 120, 80);
        QCOMPARE(QPoint(p.X, p.Y), at);
    }

    void ListingTakesPngFilesInNameOrder() {
        const QString folder = Folder("list");
        SaveAccessory(folder + "b.png", 4, 4);
        SaveAccessory(folder + "a.png", 4, 4);
        SaveAccessory(folder + "C.PNG", 4, 4);
        SaveAccessory(folder + "d=e.png", 4, 4);  // "=" is a character like any other
        QFile(folder + "notes.txt").open(QIODevice::WriteOnly);
        QDir().mkpath(folder + "sub.png");
        const QString noSlash = folder.chopped(1);
        QVERIFY(ListAccessoryFiles(noSlash) == QList<TListedFile>({{folder + "a.png", "a"},
                                                                   {folder + "b.png", "b"},
                                                                   {folder + "C.PNG", "C"},
                                                                   {folder + "d=e.png", "d=e"}}));
    }

    // The command on a picture: the folder is made when missing, the list is empty, the dialog
    // is in accessory mode; Cancel changes nothing.
    void MissingFolderIsCreatedAndTheListStaysEmpty() {
        EditorFixture f;
        f.Load(Photo(64, 48));
        const QString folder = AccessoryFolderPath();
        QVERIFY(folder.startsWith(Dir.path()));
        QVERIFY(!QDir(folder).exists());
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TAccessorysForm*>(QApplication::activeModalWidget());
            if (!d) return;
            seen = true;
            QCOMPARE(d->windowTitle(), QStringLiteral("워터마크"));
            QVERIFY(d->AccessoryMode);
            QCOMPARE(d->lsvWaterMark->topLevelItemCount(), 0);
            QVERIFY(d->AcceBPanel->isVisible());
            QVERIFY(!d->TextBPanel->isVisible());
            QVERIFY(!d->btnApply->isVisible());
            QVERIFY(!d->Timer->isActive());
            d->btnCANCELClick();
        });
        f.Form->RunCommand("actHightClassAccessory");
        QVERIFY(seen);
        QVERIFY(QDir(folder).exists());
        QVERIFY(!f.Form->UndoBitmap().Allocated());
    }

    void AccessoryPresetDragAndASecondAccessory() {
        const QString folder = Folder("marks");
        SaveAccessory(folder + "a.png", 120, 80);
        SaveAccessory(folder + "b.png", 60, 40);
        QFile bad(folder + "c.png");
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        EditorFixture f;
        f.Load(Photo(640, 480));
        const BitmapHandle base = f.Form->WorkBitmap;
        TAccessorysForm d(*f.Form);
        d.SetAccessoryMode(folder);
        QCOMPARE(d.lsvWaterMark->topLevelItemCount(), 3);

        d.lsvWaterMark->setCurrentItem(d.lsvWaterMark->topLevelItem(0));
        QCOMPARE(d.AccessoryRect, Rect(0, 0, 120, 80));
        QCOMPARE(L_GetPixelColor(&d.CurrentImage, 10, 10), AccessoryColour);   // opaque half
        QCOMPARE(L_GetPixelColor(&d.CurrentImage, 100, 10), L_GetPixelColor(&base, 100, 10));

        d.DestComboBox->setCurrentIndex(8);  // 하단 오른쪽
        d.DestComboBoxChange();
        QCOMPARE(d.AccessoryRect, Rect(520, 400, 640, 480));
        QCOMPARE(L_GetPixelColor(&d.CurrentImage, 530, 410), AccessoryColour);
        QCOMPARE(L_GetPixelColor(&d.CurrentImage, 10, 10), L_GetPixelColor(&base, 10, 10));

        // Drag from inside it to (50, 60); the outline follows, the blend waits for the release.
        d.AccessorysPaintBoxMouseDown({525, 405});
        d.AccessorysPaintBoxMouseMove({300, 200});
        d.AccessorysPaintBoxMouseMove({55, 65});
        QCOMPARE(d.DragOutline(), QRect(50, 60, 120, 80));
        QCOMPARE(L_GetPixelColor(&d.CurrentImage, 530, 410), AccessoryColour);
        d.AccessorysPaintBoxMouseUp({55, 65});
        QVERIFY(d.DragOutline().isNull());
        QCOMPARE(d.AccessoryRect, Rect(50, 60, 170, 140));
        QCOMPARE(L_GetPixelColor(&d.CurrentImage, 55, 65), AccessoryColour);
        QCOMPARE(L_GetPixelColor(&d.CurrentImage, 530, 410), L_GetPixelColor(&base, 530, 410));

        // The same drag with the mouse on the preview.
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::mousePress(d.AccessorysPaintBox, Qt::LeftButton, {}, QPoint(60, 70));
        QTest::mouseMove(d.AccessorysPaintBox, QPoint(80, 75));
        QTest::mouseRelease(d.AccessorysPaintBox, Qt::LeftButton, {}, QPoint(80, 75));
        QCOMPARE(d.AccessoryRect, Rect(70, 65, 190, 145));
        d.AccessorysPaintBoxMouseDown({75, 70});
        d.AccessorysPaintBoxMouseMove({55, 65});
        d.AccessorysPaintBoxMouseUp({55, 65});
        QCOMPARE(d.AccessoryRect, Rect(50, 60, 170, 140));

        // The second accessory appears where the first was left, at the same share of the
        // picture (its 60 × 40 pixels grown to 25 % of the shorter side, like the first's 120).
        d.lsvWaterMark->setCurrentItem(d.lsvWaterMark->topLevelItem(1));
        QCOMPARE(d.AccessoryRect, Rect(50, 60, 170, 140));
        QCOMPARE(L_GetPixelColor(&d.CurrentImage, 55, 65), AccessoryColour);
        QCOMPARE(L_GetPixelColor(&d.CurrentImage, 150, 65), L_GetPixelColor(&base, 150, 65));

        // A file that cannot be loaded leaves the picture bare.
        d.lsvWaterMark->setCurrentItem(d.lsvWaterMark->topLevelItem(2));
        QVERIFY(SamePixels(d.CurrentImage, base));

        d.lsvWaterMark->setCurrentItem(d.lsvWaterMark->topLevelItem(0));
        const BitmapHandle shown = d.CurrentImage;
        d.btnOKClick();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(SamePixels(d.Result, shown));
    }

    void AppliedTextsMoveOnAndOriginalRemovesThem() {
        EditorFixture f;
        f.Load(Photo(320, 240));
        const BitmapHandle initial = f.Form->WorkBitmap;
        TAccessorysForm d(*f.Form);
        d.SetTextMode("Hello");
        QCOMPARE(d.windowTitle(), QStringLiteral("텍스트 입력"));
        QVERIFY(d.Timer->isActive());
        QCOMPARE(d.Timer->interval(), 100);
        // The text controls as they start: the preview font (a Korean sans stands in where
        // "Comic Sans MS" is not installed) at 15, regular, blue on a black shadow 1 pixel away.
        QVERIFY(QStringList({"Comic Sans MS", "NanumGothic"}).contains(d.cbFont->currentFont().family()));
        QCOMPARE(d.cbSize->currentText(), QStringLiteral("15"));
        QCOMPARE(d.cbStyle->currentIndex(), 0);
        QVERIFY(d.chkAlasing->isChecked());
        QVERIFY(d.chkFontShadow->isChecked());
        QCOMPARE(d.cbxShadowDepth->currentText(), QStringLiteral("1"));
        QCOMPARE(d.FontColor, QColor(0, 0, 255));
        QCOMPARE(d.FontBColor, QColor(0, 0, 0));
        QCOMPARE(QPoint(d.TextX, d.TextY), QPoint(0, 0));
        QVERIFY(SamePixels(d.CurrentImage, initial));  // not burnt in until applied

        d.btnApplyClick();
        QCOMPARE(QPoint(d.TextX, d.TextY), QPoint(10, 10));
        QVERIFY(d.edtText->text().isEmpty());
        QVERIFY(!SamePixels(d.CurrentImage, initial));
        const BitmapHandle once = d.CurrentImage;

        d.edtText->setText("World");
        d.btnApplyClick();
        QCOMPARE(QPoint(d.TextX, d.TextY), QPoint(20, 20));
        QVERIFY(!SamePixels(d.CurrentImage, once));

        d.btnOriginalClick();
        QVERIFY(SamePixels(d.CurrentImage, initial));
    }

    void TextPresetAndDrag() {
        EditorFixture f;
        f.Load(Photo(320, 240));
        TAccessorysForm d(*f.Form);
        d.SetTextMode("Kivo");
        const TRect r = d.TextRect();
        QVERIFY(RectWidth(r) > 0 && RectHeight(r) > 0);
        d.DestTextComboBox->setCurrentIndex(8);
        d.DestTextComboBoxChange();
        QCOMPARE(QPoint(d.TextX, d.TextY), QPoint(320 - RectWidth(r), 240 - RectHeight(r)));
        const QPoint start(d.TextX + 2, d.TextY + 2);
        d.AccessorysPaintBoxMouseDown(start);
        d.AccessorysPaintBoxMouseMove(start - QPoint(100, 50));
        d.AccessorysPaintBoxMouseMove(QPoint(-5, -5));  // outside the picture: ignored
        d.AccessorysPaintBoxMouseUp(start);
        QCOMPARE(QPoint(d.TextX, d.TextY), QPoint(320 - RectWidth(r) - 100, 240 - RectHeight(r) - 50));
        // A press outside the text does not drag it.
        d.AccessorysPaintBoxMouseDown({1, 1});
        d.AccessorysPaintBoxMouseMove({40, 40});
        QCOMPARE(QPoint(d.TextX, d.TextY), QPoint(320 - RectWidth(r) - 100, 240 - RectHeight(r) - 50));
    }

    // OK with text not applied asks; No leaves it out, Yes burns it in.
    void OkAsksAboutUnappliedText_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void OkAsksAboutUnappliedText() {
        QFETCH(bool, yes);
        EditorFixture f;
        f.Load(Photo(200, 100));
        const BitmapHandle before = f.Form->WorkBitmap;
        f.Fakes.Messages.Answers = {yes ? Answer::Yes : Answer::No};
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TAccessorysForm*>(QApplication::activeModalWidget());
            if (!d) return;
            d->edtText->setText("Unapplied");
            d->btnOKClick();
        });
        f.Form->RunCommand("actHightClassInputText");
        QCOMPARE(int(f.Fakes.Messages.Asked.size()), 1);
        const auto& asked = f.Fakes.Messages.Asked.front();
        QCOMPARE(asked.Text, QStringLiteral("\"적용\" 하지 않은 텍스트가 있습니다.\r\n적용 하시려면 \"예(Y)\", "
                                            "무시하시려면 \"아니오(N)\"를 선택 하세요."));
        QCOMPARE(asked.Caption, MessageCaption);
        QCOMPARE(asked.IconShown, Icon::Information);
        QCOMPARE(asked.ButtonsShown, Buttons::YesNo);
        QCOMPARE(SamePixels(f.Form->WorkBitmap, before), !yes);
        // OK always leaves an undo step.
        QVERIFY(SamePixels(f.Form->UndoBitmap(), before));
    }

    // Typing and dragging the text work on what the preview shows: the full-size picture is not
    // composed again at every keystroke or move (it was, which took a 24-megapixel photo well
    // past a frame each time; bench/compose_text_bench). The preview still shows exactly what
    // the full-size drawing has there, and OK gives that drawing byte for byte.
    void TypingAndDraggingTheTextKeepOkAsItWas() {
        EditorFixture f;
        f.Load(Photo(900, 700));
        const BitmapHandle picture = f.Form->WorkBitmap;
        BitmapHandle result;
        TextStyle style;
        QString text;
        QPoint at;
        f.Fakes.Messages.Answers = {Answer::Yes};
        QVERIFY(kivo::test::Drive([&] { f.Form->RunCommand("actHightClassInputText"); }, [&](QWidget* w) {
            auto* d = qobject_cast<TAccessorysForm*>(w);
            QVERIFY(d);
            QVERIFY(QTest::qWaitForWindowExposed(d));
            const qint64 composed = d->OffscreenBitmap.cacheKey();
            d->cbFont->setCurrentFont(QFont("NanumGothic"));
            d->cbSize->setCurrentText("28");
            d->edtText->clear();
            QTest::keyClicks(d->edtText, QStringLiteral("Kivo "));
            d->edtText->insert(QStringLiteral("여행"));  // as an input method commits it
            const TRect r = d->TextRect();
            const QPoint grip((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
            QTest::mousePress(d->AccessorysPaintBox, Qt::LeftButton, {}, grip);
            for (int step = 1; step <= 5; ++step)
                QTest::mouseMove(d->AccessorysPaintBox, grip + QPoint(7 * step, 3 * step));
            QTest::mouseRelease(d->AccessorysPaintBox, Qt::LeftButton, {}, grip + QPoint(35, 15));
            QCOMPARE(QPoint(d->TextX, d->TextY), QPoint(r.Left + 35, r.Top + 15));
            QCOMPARE(d->OffscreenBitmap.cacheKey(), composed);
            text = d->edtText->text();
            style = d->CurrentTextStyle();
            at = QPoint(d->TextX, d->TextY);
            QRect where;
            const QImage shown = Shown(*d, &where);
            QImage full = L_ConvertToDDB(nullptr, &picture).convertToFormat(QImage::Format_RGB32);
            DrawText(full, text, style, at.x(), at.y());
            QCOMPARE(shown, full.copy(where));
            d->btnOKClick();
        }));
        QCOMPARE(text, QStringLiteral("Kivo 여행"));
        QVERIFY(SameBytes(f.Form->WorkBitmap, FullSizeDrawing(picture, text, style, at.x(), at.y())));
    }

    // The watermark placed, moved, swapped and placed again: the picture holds it once, where it
    // was left, byte for byte as the full-size drawing of the picture with it blended there; the
    // preview shows the same.
    void MovingTheWatermarkKeepsOkAsItWas() {
        const QString folder = Folder("moves");
        SaveAccessory(folder + "a.png", 120, 80);
        SaveAccessory(folder + "b.png", 60, 200);
        EditorFixture f;
        f.Load(Photo(640, 480));
        const BitmapHandle base = f.Form->WorkBitmap;
        TAccessorysForm d(*f.Form);
        d.SetAccessoryMode(folder);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.lsvWaterMark->setCurrentItem(d.lsvWaterMark->topLevelItem(0));
        d.DestComboBox->setCurrentIndex(4);
        d.DestComboBoxChange();
        QTest::mousePress(d.AccessorysPaintBox, Qt::LeftButton, {}, QPoint(d.AccessoryRect.Left + 5, d.AccessoryRect.Top + 5));
        QTest::mouseMove(d.AccessorysPaintBox, QPoint(30, 40));
        QTest::mouseRelease(d.AccessorysPaintBox, Qt::LeftButton, {}, QPoint(30, 40));
        d.lsvWaterMark->setCurrentItem(d.lsvWaterMark->topLevelItem(1));
        d.DestComboBox->setCurrentIndex(2);  // over the right edge's corner
        d.DestComboBoxChange();
        d.lsvWaterMark->setCurrentItem(d.lsvWaterMark->topLevelItem(0));
        const TRect last = d.AccessoryRect;
        // b, 60 × 200, is shown 36 × 120 (25 % of the picture's 480): at the right edge from 604.
        QCOMPARE(last, Rect(604, 0, 724, 80));  // in part outside the picture

        BitmapHandle expected = base;
        BitmapHandle mark;
        QCOMPARE(L_LoadBitmap((folder + "a.png").toStdString(), &mark, 0, 1), int(SUCCESS));
        QCOMPARE(BlendWatermark(&expected, mark, last.Left, last.Top, WatermarkSizeDefault), int(SUCCESS));
        QVERIFY(SamePixels(d.CurrentImage, expected));
        QRect where;
        const QImage shown = Shown(d, &where);
        QCOMPARE(shown, L_ConvertToDDB(nullptr, &expected).convertToFormat(QImage::Format_RGB32).copy(where));
        d.btnOKClick();
        QVERIFY(SameBytes(d.Result, FullSizeDrawing(expected)));
    }

    // The size slider, moved as a user moves it (keys, the wheel, clicks on its track): after
    // every step the mark found in the picture's pixels has its longer side at the slider's share
    // of the picture's shorter side, still at its preset; OK keeps the last size.
    void SizeSliderScalesTheWatermark() {
        const QString folder = Folder("sizes");
        BitmapHandle opaque;
        L_CreateBitmap(&opaque, 1, 200, 100, 32);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                uint8_t* p = opaque.Row(y) + 4 * x;
                p[0] = GetBValue(AccessoryColour), p[1] = GetGValue(AccessoryColour);
                p[2] = GetRValue(AccessoryColour), p[3] = 255;
            }
        QVERIFY(L_SaveBitmap((folder + "wide.png").toStdString(), &opaque, FILE_PNG, 32) == SUCCESS);
        EditorFixture f;
        f.Load(Photo(640, 480));
        TAccessorysForm d(*f.Form);
        d.SetAccessoryMode(folder);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QSlider& slider = *d.tbWaterMarkSize;
        QCOMPARE(slider.minimum(), 10);
        QCOMPARE(slider.maximum(), 100);
        QCOMPARE(slider.value(), 25);
        d.lsvWaterMark->setCurrentItem(d.lsvWaterMark->topLevelItem(0));
        d.DestComboBox->setCurrentIndex(4);  // 중앙 중간
        d.DestComboBoxChange();
        const QColor markColour(GetRValue(AccessoryColour), GetGValue(AccessoryColour), GetBValue(AccessoryColour));
        const auto markIn = [&](const BitmapHandle& picture) {
            return Box(L_ConvertToDDB(nullptr, &picture).convertToFormat(QImage::Format_RGB32),
                       [&](const QColor& c) { return c == markColour; });
        };
        const auto expectedBox = [](int percent) {
            const int w = int(std::lround(4.8 * percent)), h = int(std::lround(2.4 * percent));
            return QRect((640 - w) / 2, (480 - h) / 2, w, h);
        };
        QCOMPARE(markIn(d.CurrentImage), expectedBox(25));
        slider.setFocus();
        for (const kivo::test::SliderStep& step : kivo::test::SliderSteps()) {
            const int before = slider.value();
            step.Act(slider);
            QVERIFY2(slider.value() != before, step.Name);
            QCOMPARE(d.lblWaterMarkSize->text(), QString("%1 %").arg(slider.value()));
            QVERIFY2(markIn(d.CurrentImage) == expectedBox(slider.value()), step.Name);
        }
        QTest::keyClick(&slider, Qt::Key_PageUp);
        QTest::keyClick(&slider, Qt::Key_PageUp);
        QCOMPARE(slider.value(), 30);
        d.btnOKClick();
        QCOMPARE(markIn(d.Result), expectedBox(30));
    }

    // The default text: the camera summary, or the time for a file without camera data.
    void DefaultTextIsTheCameraSummaryOrTheTime() {
        const QString photo = Dir.filePath("camera.jpg");
        BitmapHandle b = Photo(64, 48);
        QVERIFY(L_SaveBitmap(photo.toStdString(), &b, FILE_JPEG, 24) == SUCCESS);
        QCOMPARE(QProcess::execute("exiftool", {"-q", "-overwrite_original", "-EXIF:Model=PowerShot A80", photo}), 0);
        const QString bmp = Dir.filePath("plain.bmp");
        QVERIFY(L_SaveBitmap(bmp.toStdString(), &b, FILE_BMP, 24) == SUCCESS);
        for (const auto& [path, text] : {std::pair{photo, QStringLiteral("PowerShot A80")},
                                         std::pair{bmp, QStringLiteral("09:05:03")}}) {
            EditorFixture f;
            f.Form->OpenImagePath(path);
            QString shown;
            QTimer::singleShot(0, [&] {
                auto* d = qobject_cast<TAccessorysForm*>(QApplication::activeModalWidget());
                if (!d) return;
                shown = d->edtText->text();
                d->btnCANCELClick();
            });
            f.Form->RunCommand("actHightClassInputText");
            QCOMPARE(shown, text);
        }
    }

    // Text drawn by Qt's engine: the colours chosen, the shadow d pixels right and down, smooth
    // edges only when anti-aliasing is on; Korean glyphs come out too.
    void TextRendering() {
        TextStyle style;
        style.FontName = "NanumGothic";
        style.Size = 28;
        style.Colour = QColor(220, 0, 0);
        style.ShadowColour = QColor(0, 0, 0);
        style.ShadowDepth = 4;
        const auto red = [](const QColor& c) { return c.red() > 180 && c.green() < 40 && c.blue() < 40; };
        const auto dark = [](const QColor& c) { return c.red() < 40 && c.green() < 40 && c.blue() < 40; };
        for (const QString& text : {QStringLiteral("Kivo 이미지"), QStringLiteral("가나다")}) {
            QImage image(300, 80, QImage::Format_RGB32);
            image.fill(Qt::white);
            DrawText(image, text, style, 10, 5);
            const QRect textBox = Box(image, red);
            const QRect shadowBox = Box(image, dark);
            QVERIFY(!textBox.isEmpty());
            QVERIFY(std::abs(shadowBox.right() - (textBox.right() + 4)) <= 1);
            QVERIFY(std::abs(shadowBox.bottom() - (textBox.bottom() + 4)) <= 1);
            const QSize size = MeasureText(text, style);
            QVERIFY(QRect(10, 5, size.width() + 2, size.height() + 1).contains(textBox));
        }
        // Smooth edges: in-between colours with anti-aliasing, none without.
        style.Shadow = false;
        for (bool smooth : {true, false}) {
            style.AntiAlias = smooth;
            QImage image(300, 80, QImage::Format_RGB32);
            image.fill(Qt::white);
            DrawText(image, "Kivo", style, 10, 5);
            int between = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb p = image.pixel(x, y);
                    if (p != qRgb(255, 255, 255) && p != qRgb(220, 0, 0)) ++between;
                }
            QCOMPARE(between > 0, smooth);
        }
    }

    // A photo with a watermark and two texts, written where KIVO_SAMPLE_DIR says, to be looked at.
    void SampleForTheEye() {
        const QByteArray out = qgetenv("KIVO_SAMPLE_DIR");
        if (out.isEmpty()) QSKIP("KIVO_SAMPLE_DIR not set");
        EditorFixture f;
        f.Form->OpenImagePath(QString::fromLocal8Bit(qgetenv("KIVO_SAMPLE_PHOTO")));
        QVERIFY(f.Form->WorkBitmap.Allocated());
        TAccessorysForm mark(*f.Form);
        mark.SetAccessoryMode(QString::fromLocal8Bit(qgetenv("KIVO_SAMPLE_MARKS")));
        QVERIFY(mark.lsvWaterMark->topLevelItemCount() > 0);
        mark.lsvWaterMark->setCurrentItem(mark.lsvWaterMark->topLevelItem(0));
        mark.DestComboBox->setCurrentIndex(8);
        mark.DestComboBoxChange();
        mark.btnOKClick();
        f.Form->WorkBitmap = mark.Result;
        TAccessorysForm text(*f.Form);
        text.SetTextMode(QStringLiteral("서울 여행 2024"));
        text.cbFont->setCurrentFont(QFont("NanumGothic"));
        text.cbSize->setCurrentText("20");
        text.FontColor = QColor(255, 220, 0);
        text.cbxShadowDepth->setCurrentIndex(2);
        text.DestTextComboBox->setCurrentIndex(0);
        text.DestTextComboBoxChange();
        text.TextX += 12;
        text.TextY += 12;
        text.btnApplyClick();
        text.edtText->setText("Kivo Image Editor");
        text.cbSize->setCurrentText("48");
        text.chkFontShadow->setChecked(false);
        text.FontColor = QColor(255, 255, 255);
        text.cbStyle->setCurrentIndex(3);
        text.DestTextComboBox->setCurrentIndex(4);
        text.DestTextComboBoxChange();
        text.btnApplyClick();
        text.btnOKClick();
        QVERIFY(L_SaveBitmap((QString::fromLocal8Bit(out) + "/accessory-sample.png").toStdString(),
                             &text.Result, FILE_PNG, 24) == SUCCESS);
    }
};

QTEST_MAIN(FrmAccessorysTest)
#include "FrmAccessorysTest.moc"

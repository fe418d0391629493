/*
 * Drives the mix dialog TMixForm by calling its mouse, button and slider handlers directly or
 * through the real widgets, then checks the shape list, mask, background and blended result it
 * keeps. Each test builds its own form from a generated picture, so tests share no state. The last
 * test opens the dialog from the editor's menu through a fixture and checks what OK and Cancel
 * leave in the edited picture and its undo copy.
 */
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include "FrmMix.h"
#include "kivo/imaging/Bitmap.h"
#include "support/EditorFixture.h"
#include "support/SliderInput.h"

namespace {

// Each byte of a row is (x + 3 * y) & 255 over the byte index x, e.g. byte 5 of row 2 is 11, so a
// pixel taken from the photo can be told from the black fill.
BitmapHandle Photo(int w, int h) {
    BitmapHandle b;
    L_CreateBitmap(&b, 1, w, h, 24);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = b.Row(y);
        for (int x = 0; x < w * 3; ++x) row[x] = uint8_t((x + 3 * y) & 255);
    }
    return b;
}

}  // namespace

class FrmMixTest : public QObject {
    Q_OBJECT
private slots:
    void OpensWithTheDefaultShape() {
        TMixForm form(nullptr, Photo(640, 480));
        QVERIFY(!form.Reduced);
        QCOMPARE(form.SizeMessage(), QStringLiteral("이미지의 크기는 640x480 입니다."));
        QCOMPARE(form.Shapes.Count(), 1);
        QCOMPARE(form.Shapes.Items(0)->TopLeft, (TPoint{32, 32}));
        QCOMPARE(form.Shapes.Items(0)->BottomRight, (TPoint{608, 448}));
        QCOMPARE(form.ResultBitmap.size(), QSize(640, 480));
        // Column 1 is 31 pixels left of the shape, past the fading band, so it takes the black
        // fill; the centre is fully inside and keeps the photo.
        QCOMPARE(form.ResultBitmap.pixel(1, 240), qRgb(0, 0, 0));
        QCOMPARE(form.ResultBitmap.pixel(320, 240), form.ForegroundBitmap.pixel(320, 240));
    }

    void DrawingNeedsMoreThanEightPixels() {
        TMixForm form(nullptr, Photo(320, 240));
        form.btnTempSelectDragClick(4);
        QCOMPARE(form.ActiveTool, int(TMixForm::DrawingTool));
        form.ImageForegroundMouseDown(Qt::LeftButton, false, 10, 10);
        form.ImageForegroundMouseMove(15, 13);
        form.ImageForegroundMouseUp(15, 13);
        // The 5 by 3 drag adds nothing and keeps the drawing tool; the 5 by 4 drag below adds an
        // ellipse, selects it alone and returns to the selection tool.
        QCOMPARE(form.Shapes.Count(), 1);
        QCOMPARE(form.ActiveTool, int(TMixForm::DrawingTool));
        form.ImageForegroundMouseDown(Qt::LeftButton, false, 10, 10);
        form.ImageForegroundMouseMove(15, 14);
        form.ImageForegroundMouseUp(15, 14);
        QCOMPARE(form.Shapes.Count(), 2);
        QVERIFY(dynamic_cast<TEllipseNode*>(form.Shapes.Items(1)) != nullptr);
        QCOMPARE(form.ActiveTool, int(TMixForm::SelectionTool));
        QCOMPARE(form.Shapes.SelectedIndex, 1);
        QCOMPARE(form.Shapes.SelectedCount(), 1);
    }

    void MovingAndDeletingRebuildTheResult() {
        TMixForm form(nullptr, Photo(320, 240));
        // Drag the default shape by its inside 10 pixels right.
        form.ImageForegroundMouseDown(Qt::LeftButton, false, 100, 100);
        form.ImageForegroundMouseMove(110, 100);
        form.ImageForegroundMouseUp(110, 100);
        // In a 320 by 240 picture the default shape starts at (32, 32), so the 10-pixel drag gives
        // (42, 32), and the mask is rebuilt with it: one pixel left of the new edge is the first
        // fade step.
        QCOMPARE(form.Shapes.Items(0)->TopLeft, (TPoint{42, 32}));
        QCOMPARE(qRed(form.MaskBitmap.pixel(42, 120)), 255);
        QCOMPARE(qRed(form.MaskBitmap.pixel(41, 120)), MulDivRound(255, 29, 30));
        // A corner handle resizes it.
        form.ImageForegroundMouseDown(Qt::LeftButton, false, 42, 32);
        // The press is exactly on the moved top-left corner, so the move then puts that corner at
        // the cursor instead of shifting the whole shape.
        QCOMPARE(form.DragState, 2);
        form.ImageForegroundMouseMove(60, 50);
        form.ImageForegroundMouseUp(60, 50);
        QCOMPARE(form.Shapes.Items(0)->TopLeft, (TPoint{60, 50}));
        form.btnTempDeleteClick();
        QCOMPARE(form.Shapes.Count(), 0);
        QCOMPARE(form.ResultBitmap, form.BackgroundBitmap);
        form.ChooseFillColour(QColor(10, 20, 30), true);
        QCOMPARE(form.ResultBitmap.pixel(5, 5), qRgb(10, 20, 30));
    }

    // The band width follows every change the gauge makes, not only a dragged handle's release:
    // keys, the wheel and clicks on the track, on the real widget.
    void EverySliderChangeRebuildsTheMix() {
        TMixForm form(nullptr, Photo(320, 240));
        form.show();
        // The slider steps send real key, wheel and mouse events, so the form must be shown and
        // exposed first.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QSlider& slider = *form.BandGaugeBar;
        slider.setFocus();
        for (const kivo::test::SliderStep& step : kivo::test::SliderSteps()) {
            const int before = slider.value();
            step.Act(slider);
            QVERIFY2(slider.value() != before, step.Name);
            // FeatherSteps follows the value at once, but the mask may be built later, so
            // QTRY_VERIFY2 keeps processing events until it matches.
            QCOMPARE(form.FeatherSteps, slider.value());
            const QImage mask = BuildMixMask(form.Shapes, form.ForegroundBitmap.size(), slider.value());
            QTRY_VERIFY2(form.MaskBitmap == mask, step.Name);
            QVERIFY2(form.ResultBitmap == BuildMixResult(form.ForegroundBitmap, form.BackgroundBitmap, mask), step.Name);
        }
        // A held key: the widths in between are not built, OK right after takes the last one.
        for (int i = 0; i < 10; ++i) QTest::keyClick(&slider, Qt::Key_Right);
        const QImage last = BuildMixMask(form.Shapes, form.ForegroundBitmap.size(), slider.value());
        // The ten clicks run without waiting, so the rebuild for the final width has not run yet.
        QVERIFY(form.MaskBitmap != last);
        // accept() builds the pending width itself before closing, as the two checks after it
        // require.
        form.accept();
        QVERIFY(form.MaskBitmap == last);
        QVERIFY(form.ResultBitmap == BuildMixResult(form.ForegroundBitmap, form.BackgroundBitmap, last));
    }

    void LargePicturesComeBackReduced() {
        BitmapHandle work = Photo(2000, 1000);
        TMixForm form(nullptr, work);
        QVERIFY(form.Reduced);
        QCOMPARE(form.SizeMessage(), QStringLiteral("이미지의 크기가 1024 x 768 크기 이하로 변경 되었습니다."));
        // The width limit sets the scale, 1024 / 2000 = 0.512, so the height becomes 1000 × 0.512
        // = 512.
        QVERIFY(form.ApplyTo(work));
        QCOMPARE(work.Width, 1024);
        QCOMPARE(work.Height, 512);
        QCOMPARE(work.BitsPerPixel, 24);
    }

    // From the main window's menu entry: OK replaces the picture by the mix and keeps the
    // picture before it for undo; Cancel changes nothing.
    void MenuEntryOkReplacesThePictureWithUndo_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("OK") << QStringLiteral("확인");
        QTest::newRow("Cancel") << QStringLiteral("취소");
    }
    void MenuEntryOkReplacesThePictureWithUndo() {
        QFETCH(QString, button);
        const bool ok = button == QStringLiteral("확인");
        kivo::test::EditorFixture editor;
        // Two calls with the same size are compared pixel for pixel later, so TestPhoto has to
        // give the same picture each time.
        const BitmapHandle photo = kivo::test::TestPhoto(400, 300);
        editor.Load(kivo::test::TestPhoto(400, 300));
        // Drive runs the first callback, which opens the modal dialog from the menu, and hands the
        // dialog to the second, which clicks the button whose text matches the row.
        QVERIFY(kivo::test::Drive([&] { editor.Click("menu", "이미지 합성"); }, [&](QWidget* d) {
            auto* form = dynamic_cast<TMixForm*>(d);
            QVERIFY(form);
            QCOMPARE(form->windowTitle(), QStringLiteral("이미지 합성"));
            for (QPushButton* b : form->findChildren<QPushButton*>())
                if (b->text() == button) b->click();
        }));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(editor.Fakes.Messages.Asked.size(), size_t(1));
        QCOMPARE(editor.Fakes.Messages.Asked[0].Text, QStringLiteral("이미지의 크기는 400x300 입니다."));
        const BitmapHandle& work = editor.Form->WorkBitmap;
        QCOMPARE(work.Width, 400);
        QCOMPARE(work.Height, 300);
        QCOMPARE(kivo::test::SamePixels(work, photo), !ok);
        QCOMPARE(editor.Form->Modified, ok);
        if (ok) {
            // Outside the default shape the black fill, inside it the photo.
            QCOMPARE(L_GetPixelColor(&work, 2, 2), RGBColor(0, 0, 0));
            QCOMPARE(L_GetPixelColor(&work, 200, 150), L_GetPixelColor(&photo, 200, 150));
            // OK keeps the picture from before the mix as the undo copy; Cancel leaves no undo
            // bitmap allocated.
            QVERIFY(kivo::test::SamePixels(editor.Form->UndoBitmap(), photo));
        } else {
            QVERIFY(!editor.Form->UndoBitmap().Allocated());
        }
    }
};

QTEST_MAIN(FrmMixTest)
#include "FrmMixTest.moc"

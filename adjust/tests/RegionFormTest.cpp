// Red-eye removal on the real main window: strokes drawn with the mouse, the corrections kept
// stroke by stroke, the strength and colour re-applied to the latest stroke, OK and cancel.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <functional>

#include "FrmRegion.h"
#include "FrmMain.h"
#include "kivo/imaging/Colour.h"
#include "kivo/imaging/Region.h"
#include "kivo/platform/Fakes.h"
#include "support/EditorFixture.h"
#include "support/SliderInput.h"

using kivo::test::EditorFixture;
using kivo::test::SamePixels;
using kivo::test::SliderStep;
using kivo::test::SliderSteps;

namespace {

// The centre of a red pupil, in picture pixels.
struct Eye {
    int X, Y;
};
// The two eyes share a row, 80 pixels apart, so their 24-pixel stroke rectangles (48..72 and
// 128..152 across) never overlap.
const Eye Eyes[2] = {{60, 50}, {140, 50}};
// Pupil radius in pixels: each pupil is a filled disc of radius 7.
constexpr int Pupil = 7;

// A portrait-like picture: a skin-toned gradient with fine texture, and two red pupils.
BitmapHandle Portrait() {
    BitmapHandle b;
    L_CreateBitmap(&b, 1, 200, 120, 24);
    for (int y = 0; y < b.Height; ++y)
        for (int x = 0; x < b.Width; ++x) {
            // t runs 0..8, so red stays within 200..208, green within 150..187 and blue within
            // 120..144, and none of them overflows a byte.
            const int t = (x * 7 + y * 13) % 9;
            L_PutPixelColor(&b, x, y,
                            RGBColor(uint8_t(200 + t), uint8_t(150 + y / 4 + t), uint8_t(120 + x / 8)));
        }
    // The pupils are painted over the skin with red 210..217 and green and blue near 30, so a
    // correction shows as a clear drop in red.
    for (const Eye& e : Eyes)
        for (int y = e.Y - Pupil; y <= e.Y + Pupil; ++y)
            for (int x = e.X - Pupil; x <= e.X + Pupil; ++x)
                if ((x - e.X) * (x - e.X) + (y - e.Y) * (y - e.Y) <= Pupil * Pupil)
                    L_PutPixelColor(&b, x, y, RGBColor(uint8_t(210 + (x & 7)), 30, 35));
    return b;
}

// The rectangle a stroke over an eye draws: from its top-left to its bottom-right corner.
TRect StrokeRect(const Eye& e) { return {e.X - 12, e.Y - 12, e.X + 12, e.Y + 12}; }

// Down at the top-left, one move through the centre, then the bottom-right and up. For Eyes[0] the
// strokes go (48,38), (60,50), (72,62).
void Stroke(TRegionForm& form, const TRect& r) {
    form.RegionPaintBoxMouseDown(r.Left, r.Top);
    form.RegionPaintBoxMouseMove((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    form.RegionPaintBoxMouseMove(r.Right, r.Bottom);
    form.RegionPaintBoxMouseUp();
}

// Whether (x, y) lies in the ellipse inscribed in r, as the region library draws it.
bool InEllipse(const TRect& r, int x, int y) {
    // Built once and reused: each call replaces its region, and its 200 x 120 size matches
    // Portrait so every rectangle the tests use fits.
    static BitmapHandle scratch;
    if (!scratch.Allocated()) L_CreateBitmap(&scratch, 1, 200, 120, 24);
    RgnXForm identity;
    // L_RGN_SET replaces any region left from the previous call instead of adding to it.
    L_SetBitmapRgnEllipse(&scratch, &identity, &r, L_RGN_SET);
    // The point is passed row first, then column.
    return L_IsPtInBitmapRgn(&scratch, y, x);
}

// Mean red over the 7 x 7 block around the eye centre. Its corners lie about 4.2 pixels from the
// centre, well inside the radius-7 pupil. The sum is divided by 49 and truncated.
int AverageRed(const BitmapHandle& b, const Eye& e) {
    int sum = 0, n = 0;
    for (int y = e.Y - 3; y <= e.Y + 3; ++y)
        for (int x = e.X - 3; x <= e.X + 3; ++x, ++n) sum += GetRValue(L_GetPixelColor(&b, x, y));
    return sum / n;
}

// Opens the red-eye dialog from the side panel and calls drive on it once it is the active modal
// window. Returns false when no TRegionForm came up.
struct Fixture : EditorFixture {
    bool Drive(const std::function<void(TRegionForm&)>& drive) {
        bool driven = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<TRegionForm*>(QApplication::activeModalWidget());
            // driven and stop() together keep drive to a single call.
            if (!dialog || driven) return;
            driven = true;
            poll.stop();
            drive(*dialog);
        });
        poll.start();
        QTimer guard;
        guard.setSingleShot(true);
        // After 20 s any modal window still up is closed, so a stuck drive ends with the test
        // failing.
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
        });
        guard.start(20000);
        // Both timers are started first because the dialog is driven from inside this call.
        Click("panel", "적 목 제 거");
        return driven;
    }
};

}  // namespace

class RegionFormTest : public QObject {
    Q_OBJECT

private slots:
    // Two strokes, then OK. Each eye's red must drop by more than 60. Every pixel outside both
    // inscribed ellipses must be unchanged. The undo copy must be the picture before the dialog.
    void TwoStrokesOnTwoEyesCorrectBoth() {
        Fixture f;
        const BitmapHandle picture = Portrait();
        f.Load(picture);
        QVERIFY(f.Drive([](TRegionForm& d) {
            QCOMPARE(d.windowTitle(), QString("적목제거"));
            // The dialog starts its region timer at 50 ms as soon as it opens.
            QVERIFY(d.RegionTimer->isActive());
            QCOMPARE(d.RegionTimer->interval(), 50);
            Stroke(d, StrokeRect(Eyes[0]));
            Stroke(d, StrokeRect(Eyes[1]));
            d.btnOK->click();
        }));
        const BitmapHandle& result = f.Form->WorkBitmap;
        // OK leaves no region attached to the picture written back.
        QVERIFY(!L_BitmapHasRgn(&result));
        for (const Eye& e : Eyes) QVERIFY(AverageRed(result, e) < AverageRed(picture, e) - 60);
        // This checks every pixel of the 200 x 120 picture and rebuilds the ellipse regions for
        // each one. That is slow, but it matches the library's own ellipse rasterisation exactly.
        for (int y = 0; y < picture.Height; ++y)
            for (int x = 0; x < picture.Width; ++x)
                if (!InEllipse(StrokeRect(Eyes[0]), x, y) && !InEllipse(StrokeRect(Eyes[1]), x, y))
                    QVERIFY2(L_GetPixelColor(&result, x, y) == L_GetPixelColor(&picture, x, y),
                             qPrintable(QString("%1,%2").arg(x).arg(y)));
        QVERIFY(SamePixels(f.Form->UndoBitmap(), picture));
    }

    // The same stroke made of real mouse events on the paint box, over the second eye only. The
    // first eye's average must stay exactly as it was.
    void StrokeDrawnWithTheRealMouse() {
        Fixture f;
        const BitmapHandle picture = Portrait();
        f.Load(picture);
        QVERIFY(f.Drive([](TRegionForm& d) {
            QWidget* box = d.RegionPaintBox;
            const TRect r = StrokeRect(Eyes[1]);
            QTest::mousePress(box, Qt::LeftButton, {}, QPoint(r.Left, r.Top));
            QTest::mouseMove(box, QPoint(r.Right, r.Bottom));
            QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(r.Right, r.Bottom));
            d.btnOK->click();
        }));
        QVERIFY(AverageRed(f.Form->WorkBitmap, Eyes[1]) < AverageRed(picture, Eyes[1]) - 60);
        QCOMPARE(AverageRed(f.Form->WorkBitmap, Eyes[0]), AverageRed(picture, Eyes[0]));
    }

    // OK after a click with no drag still writes the unchanged picture back, takes an undo copy
    // and marks the picture modified.
    void OkWithoutStrokeCopiesThePictureBack() {
        Fixture f;
        const BitmapHandle picture = Portrait();
        f.Load(picture);
        QVERIFY(f.Drive([](TRegionForm& d) {
            d.RegionPaintBoxMouseDown(10, 10);  // a click without a drag corrects nothing
            d.RegionPaintBoxMouseUp();
            d.btnOK->click();
        }));
        QVERIFY(SamePixels(f.Form->WorkBitmap, picture));
        QVERIFY(SamePixels(f.Form->UndoBitmap(), picture));
        QVERIFY(f.Form->Modified);
    }

    // Cancel writes nothing back and takes no undo copy, even after a stroke.
    void CancelLeavesThePicture() {
        Fixture f;
        const BitmapHandle picture = Portrait();
        f.Load(picture);
        QVERIFY(f.Drive([](TRegionForm& d) {
            Stroke(d, StrokeRect(Eyes[0]));
            d.btnCANCEL->click();
        }));
        QVERIFY(SamePixels(f.Form->WorkBitmap, picture));
        QVERIFY(!f.Form->UndoBitmap().Allocated());
    }

    // After the second stroke, strength and colour changes are recomputed from the picture as it
    // was before that stroke. The first eye keeps its earlier correction. The initial colour is
    // white, index 1 is (200,100,0), and index 0 shows grey but passes white.
    void StrengthAndColourReapplyTheLatestStrokeOnly() {
        Fixture f;
        const BitmapHandle picture = Portrait();
        f.Load(picture);
        BitmapHandle afterFirst, base, moved, grey, brown;
        bool greySwatch = false;
        QVERIFY(f.Drive([&](TRegionForm& d) {
            Stroke(d, StrokeRect(Eyes[0]));
            afterFirst = d.ResultPicture();
            Stroke(d, StrokeRect(Eyes[1]));
            base = d.PictureBeforeLatestStroke();
            d.RedEyeValue->setValue(255);
            QCOMPARE(d.edtRedEyeValue->text(), QString("255"));
            moved = d.RegionPicture;
            d.RedEyeComboBox->setCurrentIndex(1);
            d.RedEyeComboBoxChange(1);
            brown = d.RegionPicture;
            d.RedEyeComboBox->setCurrentIndex(0);
            d.RedEyeComboBoxChange(0);
            grey = d.RegionPicture;
            greySwatch = d.ColorShape->styleSheet().contains("#808080");
            d.btnOK->click();
        }));
        // The reference result: the saved base with the library's red-eye removal at the given
        // colour and strength, with 100 as the last argument.
        auto removal = [&](ColorRef colour, int strength) {
            BitmapHandle b = base;
            L_RemoveRedeyeBitmap(&b, colour, strength, 100);
            return b;
        };
        QVERIFY(SamePixels(moved, removal(RGBColor(255, 255, 255), 255)));
        QVERIFY(SamePixels(brown, removal(RGBColor(200, 100, 0), 255)));
        // "회색" passes white while the swatch shows grey.
        QVERIFY(SamePixels(grey, removal(RGBColor(255, 255, 255), 255)));
        QVERIFY(greySwatch);
        // The first eye keeps its first correction through all of it.
        for (int y = Eyes[0].Y - Pupil; y <= Eyes[0].Y + Pupil; ++y)
            for (int x = Eyes[0].X - Pupil; x <= Eyes[0].X + Pupil; ++x)
                QCOMPARE(L_GetPixelColor(&f.Form->WorkBitmap, x, y), L_GetPixelColor(&afterFirst, x, y));
    }

    // The strength takes effect at every change the slider makes, not only when a dragged
    // handle is let go: keys, the wheel and clicks on the track, on the real widget.
    void EverySliderChangeReappliesTheStroke() {
        // One stroke, then each slider step from SliderSteps. Every step must move the value,
        // update the edit box, and redraw RegionPicture as base corrected with the current colour
        // and value.
        Fixture f;
        f.Load(Portrait());
        QVERIFY(f.Drive([&](TRegionForm& d) {
            Stroke(d, StrokeRect(Eyes[0]));
            const BitmapHandle base = d.PictureBeforeLatestStroke();
            QSlider& slider = *d.RedEyeValue;
            // Focus is set so that the key steps reach the slider.
            slider.setFocus();
            for (const SliderStep& step : SliderSteps()) {
                const int before = slider.value();
                step.Act(slider);
                QVERIFY2(slider.value() != before, step.Name);
                QCOMPARE(d.edtRedEyeValue->text(), QString::number(slider.value()));
                BitmapHandle expected = base;
                L_RemoveRedeyeBitmap(&expected, d.EyeColour, slider.value(), 100);
                QVERIFY2(SamePixels(d.RegionPicture, expected), step.Name);
            }
            d.btnOK->click();
        }));
    }

    // The fake picker hands out colours in queue order: first (10,20,30), then nothing, which
    // stands for a cancelled picker.
    void CustomColourFromThePicker() {
        Fixture f;
        f.Load(Portrait());
        f.Fakes.Pickers.Colours.push_back(QColor(10, 20, 30));
        f.Fakes.Pickers.Colours.push_back(std::nullopt);
        QVERIFY(f.Drive([](TRegionForm& d) {
            // Index 4 is the entry that opens the colour picker.
            d.RedEyeComboBoxChange(4);
            QCOMPARE(d.EyeColour, RGBColor(10, 20, 30));
            d.RedEyeComboBoxChange(4);  // cancelled: the colour stays
            QCOMPARE(d.EyeColour, RGBColor(10, 20, 30));
            d.btnCANCEL->click();
        }));
    }

    // The stroke's ellipse touches the left edge (0..20 across, 20..40 down). Pressing at (10,30)
    // sets a step of one pixel right and none down. Moving to (8,32) shifts the bounds to left 1
    // and top 22: the region moves one step right, not two left, while still following the mouse 2
    // pixels down. Releasing the mouse resets StepX.
    void EllipseAtTheLeftEdgeMovesByTheStep() {
        Fixture f;
        f.Load(Portrait());
        QVERIFY(f.Drive([](TRegionForm& d) {
            Stroke(d, TRect{0, 20, 20, 40});
            d.RegionPaintBoxMouseDown(10, 30);
            QCOMPARE(d.StepX, 1);
            QCOMPARE(d.StepY, 0);
            // The mouse goes left and down; the region goes one pixel right and follows down.
            d.RegionPaintBoxMouseMove(8, 32);
            TRect r;
            L_GetBitmapRgnBounds(&d.RegionPicture, &d.RegionXForm, &r);
            QCOMPARE(r.Left, 1);
            QCOMPARE(r.Top, 22);
            d.RegionPaintBoxMouseUp();
            QCOMPARE(d.StepX, 0);
            d.btnCANCEL->click();
        }));
    }

    // With no picture loaded, the red-eye command shows no message and takes no undo copy.
    void NoPictureDoesNothing() {
        Fixture f;
        f.Form->RunCommand("actHightClassRedEye");
        QVERIFY(f.Fakes.Messages.Asked.empty());
        QVERIFY(!f.Form->UndoBitmap().Allocated());
    }
};

// Builds main() for the test class, with the QApplication the widgets need.
QTEST_MAIN(RegionFormTest)
#include "RegionFormTest.moc"

/*
 * Tests the picture geometry commands (quarter and half turns, mirrors, resize and shear) as the
 * main form runs them by command name. Each test builds a Fixture, loads a generated picture and
 * runs one command through RunCommand. It then checks WorkBitmap, UndoBitmap, Modified, status
 * panel 5 and the fake message boxes. Dialogs are driven by a WhenModal callback registered before
 * the command runs, and the flag it returns proves the callback was reached.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>

#include "FrmMain.h"
#include "FrmShear.h"
#include "FrmSizeControl.h"
#include "GeometryCommands.h"
#include "WorkArea.h"
#include "kivo/imaging/Geometry.h"
#include "kivo/platform/Fakes.h"
#include "support/EditorFixture.h"

using namespace kivo::platform;
using kivo::test::EditorFixture;
using kivo::test::SamePixels;
using kivo::test::WhenModal;

namespace {

// Every pixel differs from the others, so a pixel moved to the wrong place shows.
BitmapHandle Photo(int w, int h) {
    BitmapHandle b;
    // Each call builds a 24-bit picture of the requested size before any pixel is written.
    L_CreateBitmap(&b, 1, w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            L_PutPixelColor(&b, x, y, RGBColor(uint8_t(x * 7), uint8_t(y * 11), uint8_t(x * y)));
    return b;
}

struct Fixture : EditorFixture {
    // Returns the action the form put on the toolbar for this command, or nullptr when there is
    // none; the same command's menu entries are skipped by the Place check.
    QAction* Toolbar(const QString& command) const {
        for (const auto& e : Form->EntryActions())
            if (e.Place == "toolbar" && e.Entry->Command == command) return e.Action;
        return nullptr;
    }
};

// Where the pixel at (x, y) of a w × h picture lands.
using Mapping = std::function<QPoint(int x, int y, int w, int h)>;

}  // namespace

class GeometryCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a command name, whether width and height trade places, and where each source
    // pixel must land.
    void TurnsAndMirrorsMoveEveryPixelAndTakeUndo_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("swaps");
        QTest::addColumn<Mapping>("to");
        // A right turn sends (x, y) to (h-1-y, x): in the 37 × 22 picture, (0, 0) lands at (21,
        // 0), so the top-left corner becomes the top-right.
        const Mapping right = [](int x, int y, int, int h) { return QPoint(h - 1 - y, x); };
        // A left turn sends (0, 0) of a 37-wide picture to (0, 36), the bottom-left corner.
        const Mapping left = [](int x, int y, int w, int) { return QPoint(y, w - 1 - x); };
        QTest::newRow("right 90") << "actImageRotateR90" << true << right;
        // The toolbar's rotate command is expected to turn right, exactly like actImageRotateR90.
        QTest::newRow("toolbar 회  전") << "actImageRotate" << true << right;
        QTest::newRow("left 90") << "actImageRotateL90" << true << left;
        QTest::newRow("180") << "actImageRotate180" << false
                             << Mapping([](int x, int y, int w, int h) {
                                    return QPoint(w - 1 - x, h - 1 - y);
                                });
        QTest::newRow("상하 뒤집기")
            << "actImageFlipV" << false
            << Mapping([](int x, int y, int, int h) { return QPoint(x, h - 1 - y); });
        QTest::newRow("좌우 뒤집기")
            << "actImageFlipH" << false
            << Mapping([](int x, int y, int w, int) { return QPoint(w - 1 - x, y); });
    }
    void TurnsAndMirrorsMoveEveryPixelAndTakeUndo() {
        QFETCH(QString, command);
        QFETCH(bool, swaps);
        QFETCH(Mapping, to);
        Fixture f;
        // Unequal sides make a missing or extra width/height swap fail the size checks.
        const int w = 37, h = 22;
        const BitmapHandle before = Photo(w, h);
        f.Load(before);
        QVERIFY(f.Form->RunCommand(command));
        const BitmapHandle& after = f.Form->WorkBitmap;
        QCOMPARE(after.Width, swaps ? h : w);
        QCOMPARE(after.Height, swaps ? w : h);
        // Panel 5 must name the new size, for example "22×37" after a right turn of the 37 × 22
        // picture.
        QCOMPARE(f.Form->StatusPanelText(5).contains(
                     QString("%1×%2").arg(after.Width).arg(after.Height)),
                 true);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QPoint p = to(x, y, w, h);
                // Every source pixel is looked up at its mapped place, so a wrong direction or an
                // off-by-one fails here.
                QCOMPARE(L_GetPixelColor(&after, p.x(), p.y()), L_GetPixelColor(&before, x, y));
            }
        QVERIFY(f.Form->Modified);
        // The undo copy must hold the picture as it was before the command.
        QVERIFY(SamePixels(f.Form->UndoBitmap(), before));
    }

    // Four turns in one direction must return the original pixels, and the status size must
    // alternate after each turn.
    void FourQuarterTurnsGiveThePictureBack() {
        for (const char* command : {"actImageRotateR90", "actImageRotateL90", "actImageRotate"}) {
            Fixture f;
            const BitmapHandle before = Photo(40, 25);
            f.Load(before);
            QStringList sizes;
            for (int i = 0; i < 4; ++i) {
                f.Form->RunCommand(command);
                sizes << f.Form->StatusPanelText(5);
            }
            // "24b" is the bit depth Photo creates; the sides swap on every turn.
            QCOMPARE(sizes, (QStringList{"25×40×24b", "40×25×24b", "25×40×24b", "40×25×24b"}));
            QVERIFY2(SamePixels(f.Form->WorkBitmap, before), command);
        }
    }

    void ToolbarRotateIsDisabledWhileTheLibraryWorks() {
        // The button goes off before the undo copy and comes back only after the turn and the
        // refresh: each change of its state is recorded with the picture as it was then.
        Fixture f;
        f.Load(Photo(90, 70));
        QAction* button = f.Toolbar("actImageRotate");
        QVERIFY(button && button->isEnabled());
        QStringList seen;
        // The lambda captures by reference and records the button state, width, undo state and
        // status text each time the action emits changed.
        QObject::connect(button, &QAction::changed, [&] {
            seen << QString("%1 %2 undo:%3 status:%4")
                        .arg(button->isEnabled() ? "on" : "off")
                        .arg(f.Form->WorkBitmap.Width)
                        .arg(f.Form->UndoBitmap().Allocated())
                        .arg(f.Form->StatusPanelText(5));
        });
        f.Form->RunCommand("actImageRotate");
        // Exactly two changes are expected: first disabled, with the old width of 90 and no undo;
        // then enabled, with width 70 and an undo copy.
        QCOMPARE(seen,
                 (QStringList{"off 90 undo:0 status:90×70×24b", "on 70 undo:1 status:70×90×24b"}));
        // No override cursor may be left behind once the command returns.
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void WithoutAPictureNothingHappens() {
        Fixture f;
        for (const char* command :
             {"actImageRotateR90", "actImageRotateL90", "actImageRotate180", "actImageRotate",
              "actImageFlipV", "actImageFlipH", "actImageSizeControl"}) {
            // With nothing loaded, each command must still return true and leave the picture, the
            // undo copy and Modified untouched.
            QVERIFY(f.Form->RunCommand(command));
            QVERIFY2(!f.Form->WorkBitmap.Allocated(), command);
            QVERIFY2(!f.Form->UndoBitmap().Allocated(), command);
            QVERIFY2(!f.Form->Modified, command);
        }
        // Unlike shear, none of these commands shows a message when there is no picture.
        QVERIFY(f.Fakes.Messages.Asked.empty());
        QVERIFY(f.Toolbar("actImageRotate")->isEnabled());
    }

    // index is the filter combo's item and method is the library constant the resize must use.
    void ResizeTakesTheEditsAndTheListsMethod_data() {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("method");
        // Item 3 must give SIZE_BICUBIC rather than the constant that shares the item's number.
        QTest::newRow("BICUBIC (권장) is method 4") << "50"
                                                    << "30" << 3 << 50 << 30 << int(SIZE_BICUBIC);
        // Digit separators and surrounding spaces must be accepted: "1,20" and " 7,0 " read as 120
        // and 70.
        QTest::newRow("separators") << "1,20"
                                    << " 7,0 " << 3 << 120 << 70 << int(SIZE_BICUBIC);
        QTest::newRow("Normal") << "50"
                                << "30" << 0 << 50 << 30 << int(SIZE_NORMAL);
        QTest::newRow("FAVORBLACK") << "19"
                                    << "11" << 1 << 19 << 11 << int(SIZE_FAVORBLACK);
        QTest::newRow("RESAMPLE") << "19"
                                  << "11" << 2 << 19 << 11 << int(SIZE_RESAMPLE);
    }
    void ResizeTakesTheEditsAndTheListsMethod() {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(int, index);
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(int, method);
        Fixture f;
        const BitmapHandle before = Photo(64, 48);
        f.Load(before);
        // The zoom is set to 200 here so the check after the resize can show it returned to 100.
        f.Form->SetZoom(200);
        auto ran = WhenModal<TSizeCForm>([&](TSizeCForm* d) {
            // The edits must open showing the current size, 64 × 48.
            QCOMPARE(d->edtSizeWidth->text(), QString("64"));
            QCOMPARE(d->edtSizeHeight->text(), QString("48"));
            d->btnRatio->setChecked(false);
            d->edtSizeWidth->setText(width);
            d->edtSizeHeight->setText(height);
            d->cbxReSampleFilter->setCurrentIndex(index);
            d->btnOK->click();
        });
        f.Form->RunCommand("actImageSizeControl");
        QVERIFY(*ran);
        BitmapHandle expected = before;
        // The expected picture comes from the same library call with the row's method, applied to
        // the original.
        QCOMPARE(L_SizeBitmap(&expected, w, h, method), int(SUCCESS));
        QVERIFY(SamePixels(f.Form->WorkBitmap, expected));
        if (method == SIZE_BICUBIC) {  // and not what the method numbered like the item gives
            BitmapHandle other = before;
            L_SizeBitmap(&other, w, h, SIZE_RESAMPLE);
            QVERIFY(!SamePixels(f.Form->WorkBitmap, other));
        }
        // A resize leaves the view at 100 % zoom.
        QCOMPARE(f.Form->ZoomPercent, 100);
        QVERIFY(f.Form->Modified);
        QVERIFY(SamePixels(f.Form->UndoBitmap(), before));
        QCOMPARE(f.Form->StatusPanelText(5), QString("%1×%2×24b").arg(w).arg(h));
    }

    // Cancel gives no message; OK with a width that is not a number, or empty, gives exactly one.
    void ResizeThatEndsWithoutANewSizeChangesNothing_data() {
        QTest::addColumn<QString>("width");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("message");
        QTest::newRow("cancel") << "50" << false << false;
        QTest::newRow("not a number") << "5x" << true << true;
        QTest::newRow("empty") << "" << true << true;
    }
    void ResizeThatEndsWithoutANewSizeChangesNothing() {
        QFETCH(QString, width);
        QFETCH(bool, ok);
        QFETCH(bool, message);
        Fixture f;
        const BitmapHandle before = Photo(64, 48);
        f.Load(before);
        f.Form->RunCommand("actImageFlipH");  // an undo copy and Modified already there
        const BitmapHandle flipped = f.Form->WorkBitmap;
        auto ran = WhenModal<TSizeCForm>([&](TSizeCForm* d) {
            d->btnRatio->setChecked(false);
            d->edtSizeWidth->setText(width);
            (ok ? d->btnOK : d->btnCANCEL)->click();
        });
        f.Form->RunCommand("actImageSizeControl");
        QVERIFY(*ran);
        QVERIFY(SamePixels(f.Form->WorkBitmap, flipped));
        // The undo copy still holds the picture from before the flip, so a resize that does not
        // happen must not take a new copy.
        QVERIFY(SamePixels(f.Form->UndoBitmap(), before));
        QVERIFY(f.Form->Modified);
        QCOMPARE(f.Fakes.Messages.Asked.size(), size_t(message ? 1 : 0));
        if (message) {
            // The message has to mention the invalid integer and carry the editor's caption.
            QVERIFY(f.Fakes.Messages.Asked[0].Text.contains("not a valid integer"));
            QCOMPARE(f.Fakes.Messages.Asked[0].Caption, MessageCaption);
        }
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // Shear, unlike the other geometry commands, tells the user when there is no picture.
    void ShearWithoutAPictureSaysSo() {
        Fixture f;
        f.Form->RunCommand("actViewShearImage");
        QCOMPARE(f.Fakes.Messages.Asked.size(), size_t(1));
        QCOMPARE(f.Fakes.Messages.Asked[0].Text, QString("이미지가 없습니다."));
        QCOMPARE(f.Fakes.Messages.Asked[0].Caption, MessageCaption);
        QCOMPARE(f.Fakes.Messages.Asked[0].IconShown, Icon::Information);
        QVERIFY(!f.Form->UndoBitmap().Allocated());
    }

    // A shear of zero confirmed with OK still counts as an edit: it takes an undo copy and sets
    // Modified while the pixels stay the same.
    void ShearOfZeroWithOKStillTakesUndo() {
        Fixture f;
        const BitmapHandle before = Photo(64, 48);
        f.Load(before);
        auto ran = WhenModal<TShearForm>([](TShearForm* d) {
            QCOMPARE(d->windowTitle(), QString("이미지 비틀기"));
            QCOMPARE(d->Gauge->value(), 0);
            d->btnOK->click();
        });
        f.Form->RunCommand("actViewShearImage");
        QVERIFY(*ran);
        QVERIFY(f.Form->Modified);
        QVERIFY(f.Form->UndoBitmap().Allocated());
        QVERIFY(SamePixels(f.Form->UndoBitmap(), before));
        QVERIFY(SamePixels(f.Form->WorkBitmap, before));
    }

    void ShearCancelChangesNothingAndRunsWithoutProgress() {
        Fixture f;
        const BitmapHandle before = Photo(64, 48);
        f.Load(before);
        // The fixture installs a status callback; while the dialog is open none may be set, and
        // afterwards the installed one must be back.
        const StatusCallback installed = L_GetStatusCallBack();
        QVERIFY(installed != nullptr);
        StatusCallback during = installed;
        auto ran = WhenModal<TShearForm>([&](TShearForm* d) {
            during = L_GetStatusCallBack();
            d->Gauge->setValue(3000);
            d->btnCANCEL->click();
        });
        f.Form->RunCommand("actViewShearImage");
        QVERIFY(*ran);
        QVERIFY(during == nullptr);
        QVERIFY(L_GetStatusCallBack() == installed);
        QVERIFY(SamePixels(f.Form->WorkBitmap, before));
        QVERIFY(!f.Form->UndoBitmap().Allocated());
        QVERIFY(!f.Form->Modified);
    }

    // Walks the dialog's preview through bar value, direction, colour, spin and reset, then checks
    // that cancel frees both preview bitmaps.
    void ShearPreviewFollowsBarDirectionAndColour() {
        Fixture f;
        f.Load(Photo(400, 300));
        f.Fakes.Pickers.Colours.push_back(QColor(255, 0, 0));
        auto ran = WhenModal<TShearForm>([&](TShearForm* d) {
            // The preview is the picture fitted into the 198 × 199 paint box.
            QCOMPARE(d->PreviewSource.Width, 198);
            // The 400 × 300 picture fitted to a width of 198 keeps 4:3, and 198 × 300 / 400 =
            // 148.5 gives 148.
            QCOMPARE(d->PreviewSource.Height, 148);
            QVERIFY(SamePixels(d->PreviewBitmap, d->PreviewSource));

            // As this test reads it, the bar counts hundredths of a degree, so 2000 means 20°.
            d->Gauge->setValue(2000);  // 20°, rows slide: the preview grows sideways
            QCOMPARE(d->edtValue->text(), QString("2000"));
            QCOMPARE(d->UpDown->Position(), 2000);
            // round(148 × tan 20°) = round(53.9) = 54, so the width should be about 252, with one
            // pixel of slack for rounding.
            const int grown = int(std::lround(148 * std::tan(20 * M_PI / 180)));
            QVERIFY(std::abs(d->PreviewBitmap.Width - (198 + grown)) <= 1);
            QCOMPARE(d->PreviewBitmap.Height, 148);
            // An uncovered corner takes the swatch colour, white at first.
            QCOMPARE(L_GetPixelColor(&d->PreviewBitmap, 0, 0), RGBColor(255, 255, 255));

            // Pressing the swatch takes the next colour from the fake picker queue, the red pushed
            // above.
            d->ShpSelectColor->pressed();
            QCOMPARE(d->SwatchColour(), RGBColor(255, 0, 0));
            QCOMPARE(L_GetPixelColor(&d->PreviewBitmap, 0, 0), RGBColor(255, 0, 0));

            // Sliding columns instead adds round(198 × tan 20°) = 72 to the height, giving about
            // 220.
            d->VertRadioButton->click();  // columns slide: it grows downwards instead
            QCOMPARE(d->PreviewBitmap.Width, 198);
            QVERIFY(std::abs(d->PreviewBitmap.Height -
                             (148 + int(std::lround(198 * std::tan(20 * M_PI / 180))))) <= 1);

            d->UpDown->ClickDown();  // the spin moves the bar
            // One step down from 2000 gives 1999.
            QCOMPARE(d->Gauge->value(), 1999);
            d->btnInitValue->click();
            QCOMPARE(d->Gauge->value(), 0);
            QCOMPARE(d->edtValue->text(), QString("0"));
            QVERIFY(SamePixels(d->PreviewBitmap, d->PreviewSource));
            d->btnCANCEL->click();
            // Cancelling frees both preview bitmaps before the dialog closes.
            QVERIFY(!d->PreviewBitmap.Allocated() && !d->PreviewSource.Allocated());
        });
        f.Form->RunCommand("actViewShearImage");
        QVERIFY(*ran);
    }

    void ShearOKShearsThePictureLikeThePreview_data() {
        QTest::addColumn<bool>("vertical");
        QTest::newRow("수평으로 비틀기") << false;
        QTest::newRow("수직으로 비틀기") << true;
    }
    // A bar value of -1500 is -15°, and tan 15° ≈ 0.268.
    void ShearOKShearsThePictureLikeThePreview() {
        QFETCH(bool, vertical);
        Fixture f;
        const BitmapHandle before = Photo(120, 80);
        f.Load(before);
        f.Fakes.Pickers.Colours.push_back(QColor(0, 0, 255));
        auto ran = WhenModal<TShearForm>([&](TShearForm* d) {
            if (vertical) d->VertRadioButton->click();
            d->ShpSelectColor->pressed();
            d->Gauge->setValue(-1500);
            d->btnOK->click();
        });
        f.Form->RunCommand("actViewShearImage");
        QVERIFY(*ran);
        const BitmapHandle& w = f.Form->WorkBitmap;
        const double slope = std::tan(15 * M_PI / 180);
        // Horizontally the width grows by round(80 × 0.268) = 21, to 141; vertically the height
        // grows by round(120 × 0.268) = 32, to 112.
        const int grownW = vertical ? 120 : 120 + int(std::lround(80 * slope));
        const int grownH = vertical ? 80 + int(std::lround(120 * slope)) : 80;
        QVERIFY2(std::abs(w.Width - grownW) <= 1, qPrintable(QString::number(w.Width)));
        QVERIFY2(std::abs(w.Height - grownH) <= 1, qPrintable(QString::number(w.Height)));
        // Whichever way the picture leans, one of the corners lies outside it.
        int blue = 0;
        for (auto [x, y] :
             {std::pair{0, 0}, {w.Width - 1, 0}, {0, w.Height - 1}, {w.Width - 1, w.Height - 1}})
            blue += L_GetPixelColor(&w, x, y) == RGBColor(0, 0, 255);
        // At least two of the four corners must show the blue fill taken from the picker.
        QVERIFY(blue >= 2);
        QVERIFY(SamePixels(f.Form->UndoBitmap(), before));
        QVERIFY(f.Form->Modified);
        QCOMPARE(f.Form->StatusPanelText(5), QString("%1×%2×24b").arg(w.Width).arg(w.Height));
    }
};

// QTEST_MAIN provides main() for these slots, and the .moc include is needed because Q_OBJECT is
// declared in this .cpp.
QTEST_MAIN(GeometryCommandsTest)
#include "GeometryCommandsTest.moc"

/*
 * Drives the editor's colour commands through an EditorFixture and compares its state with the
 * imaging library's own results. Each test loads a generated picture, then clicks a menu or
 * toolbar entry or runs a command by name. It checks WorkBitmap, UndoBitmap and status panel 5
 * against the same library calls made directly on a bitmap that starts from the loaded pixels.
 * Dialog tests register a handler with WhenModal before the click, because the click returns only
 * after the modal dialog closes; the handler inspects and drives the dialog, then accepts or
 * rejects it. The compress tests need the system folder that initTestCase sets up, and they wait
 * in the dialog's event loop for its background encodes.
 */
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

#include "BannerStrip.h"
#include "ColourAdjust.h"
#include "ColourCommands.h"
#include "FrmControlColor.h"
#include "FrmControlRGBColor.h"
#include "FrmMain.h"
#include "FrmSizeControl.h"
#include "kivo/imaging/ColorDepthRecipes.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/Colour.h"
#include "kivo/imaging/File.h"
#include "kivo/platform/Fakes.h"
#include "support/EditorFixture.h"

using namespace kivo::platform;
using kivo::test::EditorFixture;
using kivo::test::SamePixels;
using kivo::test::WhenModal;

namespace {

// Smooth shading with a little texture and a few hard edges, as a photograph has.
BitmapHandle Photo(int w, int h) {
    BitmapHandle b;
    L_CreateBitmap(&b, 1, w, h, 24);
    // A fixed seed gives the same pixels on every call, so pictures made in separate places can be
    // compared pixel for pixel.
    uint32_t seed = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A linear congruential step; only its top bits are used below.
            seed = seed * 1664525u + 1013904223u;
            // The top three bits give 0..7, so the noise n lies in -4..3.
            const int n = int(seed >> 29) - 4;
            // Gradients across the picture: with w = 64, red runs from 40+n at x = 0 to 40+177+n
            // at x = 63, and blue falls from 200+n to 82+n.
            int r = 40 + 180 * x / w + n, g = 60 + 150 * y / h + n, bl = 200 - 120 * x / w + n;
            // A disc centred at (w/3, h/2) with radius h/4 gives the hard edges; for 64×48 that is
            // centre (21, 24) and radius 12.
            if ((x - w / 3) * (x - w / 3) + (y - h / 2) * (y - h / 2) < (h / 4) * (h / 4))
                r = 230 + n, g = 190 + n, bl = 50 + n;
            // Clamping keeps each channel a valid byte whatever the size and noise.
            L_PutPixelColor(&b, x, y,
                            RGBColor(uint8_t(std::clamp(r, 0, 255)), uint8_t(std::clamp(g, 0, 255)),
                                     uint8_t(std::clamp(bl, 0, 255))));
        }
    return b;
}

// True only when R = G = B at every pixel; an empty bitmap counts as grey because the loops never
// run.
bool IsGrey(const BitmapHandle& b) {
    for (int y = 0; y < b.Height; ++y)
        for (int x = 0; x < b.Width; ++x) {
            const ColorRef c = L_GetPixelColor(&b, x, y);
            if (GetRValue(c) != GetGValue(c) || GetGValue(c) != GetBValue(c)) return false;
        }
    return true;
}

// Waits (in the dialog's event loop) for the compressed file of the slider's factor.
bool WaitCompressed(TColorCForm* d) {
    // Polls CompressUpToDate while processing events, for at most 20000 ms; a timeout returns
    // false, so the caller's QVERIFY fails instead of hanging.
    return QTest::qWaitFor([d] { return d->CompressUpToDate(); }, 20000);
}

// Reads the integer just before a trailing " Byte", e.g. "현재크기는 : 48213 Byte" gives 48213; any
// other text gives -1, so the "> 0" waits keep polling.
int64_t NumberIn(const QString& label) {
    // Compiled once and reused for every label read.
    static const QRegularExpression digits("(\\d+) Byte$");
    const auto m = digits.match(label);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    // An unreadable file gives an empty array, so a byte comparison fails instead of throwing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Each private slot is a test case and QTest runs them in declaration order, with initTestCase
// first; System lives as long as the test object, so every test shares one system folder.
class ColourCommandsTest : public QObject {
    Q_OBJECT

    QTemporaryDir System;

private slots:
    void initTestCase() {
        // The directory must exist before its path is handed to the editor.
        QVERIFY(System.isValid());
        // Set before any fixture is built, so the compress dialog writes its temporary file here
        // and tests can check its place, size, permissions and removal.
        qputenv("KIVO_SYSTEM_DIR", System.path().toUtf8());
    }

    // Each command of the colour menu, from its entry, gives the depth of its name, the pixels of
    // its library calls, an undo copy, and the depth in status panel 5.
    void ColourDepthCommandsFromTheMenu_data() {
        // The caption of the menu entry clicked, the recipe number given to ApplyColorDepthRecipe
        // for the expected result, and the bits per pixel the command must leave.
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("recipe");
        QTest::addColumn<int>("bpp");
        QTest::newRow("흑백 (1Bit)") << "흑백 (1Bit)" << 1 << 1;
        QTest::newRow("Half Tone") << "Half Tone" << 2 << 1;
        QTest::newRow("16 그레이 (4Bit)") << "16 그레이 (4Bit)" << 3 << 4;
        QTest::newRow("256 그레이 (8Bit)") << "256 그레이 (8Bit)" << 4 << 8;
        QTest::newRow("16 컬러 (4Bit)") << "16 컬러 (4Bit)" << 5 << 4;
        QTest::newRow("256 컬러 (8Bit)") << "256 컬러 (8Bit)" << 6 << 8;
        QTest::newRow("하이 컬러 (16Bit)") << "하이 컬러 (16Bit)" << 7 << 16;
        QTest::newRow("트루 컬러 (24Bit)") << "트루 컬러 (24Bit)" << 8 << 24;
    }
    void ColourDepthCommandsFromTheMenu() {
        QFETCH(QString, caption);
        QFETCH(int, recipe);
        QFETCH(int, bpp);
        EditorFixture f;
        const BitmapHandle before = Photo(64, 48);
        f.Load(before);
        // The command must produce exactly what the library recipe does to the same pixels.
        f.Click("menu", caption);
        BitmapHandle expected = before;
        // The expected bitmap goes through the recipe directly, without the editor.
        QCOMPARE(ApplyColorDepthRecipe(&expected, recipe), SUCCESS);
        QCOMPARE(f.Form->WorkBitmap.BitsPerPixel, bpp);
        QVERIFY(SamePixels(f.Form->WorkBitmap, expected));
        // The undo copy holds the picture as it was before the command.
        QVERIFY(SamePixels(f.Form->UndoBitmap(), before));
        // Panel 5 reads width×height×depth, e.g. "64×48×8b" after 256 grey.
        QCOMPARE(f.Form->StatusPanelText(5), QString("64×48×%1b").arg(bpp));
    }

    // What each depth must look like, checked on the picture itself rather than on the calls.
    void ColourDepthResultsLookLikeTheirNames() {
        // Each bitmap below starts from the same photo and gets one recipe, by number as in the
        // menu table.
        const BitmapHandle photo = Photo(64, 48);
        BitmapHandle bw = photo, g16 = photo, g256 = photo, c16 = photo, c256 = photo, hi = photo;
        ApplyColorDepthRecipe(&bw, 1);
        // Recipe 1 leaves a two-entry palette, black first and white second.
        QCOMPARE(bw.Palette.size(), size_t(2));
        QCOMPARE(bw.Palette[0], (RgbQuad{0, 0, 0, 0}));
        QCOMPARE(bw.Palette[1], (RgbQuad{255, 255, 255, 0}));
        ApplyColorDepthRecipe(&g16, 3);
        QVERIFY(IsGrey(g16));
        // Recipe 3 keeps the picture grey with no more than 16 palette entries.
        QVERIFY(g16.Palette.size() <= 16);
        ApplyColorDepthRecipe(&g256, 4);
        QVERIFY(IsGrey(g256));
        ApplyColorDepthRecipe(&c16, 5);
        // The colour recipes keep colour because the photo is coloured.
        QVERIFY(!IsGrey(c16));
        ApplyColorDepthRecipe(&c256, 6);
        QVERIFY(!IsGrey(c256));
        ApplyColorDepthRecipe(&hi, 7);
        // Five bits a channel: every value is a multiple of 8 apart from the original's top bits.
        const ColorRef a = L_GetPixelColor(&photo, 10, 10), b = L_GetPixelColor(&hi, 10, 10);
        // Only the red channel of one pixel is checked; e.g. an original red of 173 (10101101) has
        // top bits 168, and the high-colour result keeps those top bits.
        QCOMPARE(GetRValue(b) & 0xF8, GetRValue(a) & 0xF8);
    }

    void CompressEntryCarriesItsHint() {
        EditorFixture f;
        // Looks up the action behind the compress entry of the menu.
        QAction* entry = f.Entry("menu", "사이즈 줄이기 (Compress)");
        QVERIFY(entry);
        // EntryActions pairs each action with its entry; only the entry behind the compress action
        // has its hint checked, and that hint is the caption, CRLF, then the description.
        for (const auto& e : f.Form->EntryActions())
            if (e.Action == entry)
                QCOMPARE(e.Entry->EffectiveHint(),
                         QString("사이즈 줄이기 (Compress)\r\n이미지 또는 디카 사진의 "
                                 "사이즈(Size)를 최대 10배까지 줄입니다."));
    }

    void Grey256ThenTrueColourStaysGreyAt24Bits() {
        EditorFixture f;
        f.Load(Photo(40, 30));
        // RunCommand finds the command by its action name and returns true when it ran.
        QVERIFY(f.Form->RunCommand("actColorG256"));
        QCOMPARE(f.Form->WorkBitmap.BitsPerPixel, 8);
        QVERIFY(IsGrey(f.Form->WorkBitmap));
        // Converting the 8-bit grey picture back to 24 bits keeps R = G = B, and the status panel
        // follows the new depth.
        QVERIFY(f.Form->RunCommand("actColorCT"));
        QCOMPARE(f.Form->WorkBitmap.BitsPerPixel, 24);
        QVERIFY(IsGrey(f.Form->WorkBitmap));
        QCOMPARE(f.Form->StatusPanelText(5), QString("40×30×24b"));
    }

    void ShortcutReachesTheColourCommand() {
        EditorFixture f;
        f.Load(Photo(40, 30));
        // The form must be active for Ctrl+digit shortcuts to reach its actions.
        f.Form->activateWindow();
        // Ctrl+4 gives 8 bits and Ctrl+8 gives 24 bits; only the depth is checked here.
        QTest::keyClick(f.Form.get(), Qt::Key_4, Qt::ControlModifier);
        QCOMPARE(f.Form->WorkBitmap.BitsPerPixel, 8);
        QTest::keyClick(f.Form.get(), Qt::Key_8, Qt::ControlModifier);
        QCOMPARE(f.Form->WorkBitmap.BitsPerPixel, 24);
    }

    void NoPictureGivesTheMessageForEveryDialog_data() {
        QTest::addColumn<QString>("caption");
        QTest::newRow("compress") << "사이즈 줄이기 (Compress)";
        QTest::newRow("rgb") << "빨강(R)/초록(G)/파랑(B)";
        QTest::newRow("bcg") << "명도/대조/감마";
        QTest::newRow("hue") << "색조/채도";
    }
    // Without a loaded picture, each dialog entry shows exactly one message, with this text and
    // MessageCaption. Fakes records the message instead of showing it.
    void NoPictureGivesTheMessageForEveryDialog() {
        QFETCH(QString, caption);
        EditorFixture f;
        f.Click("menu", caption);
        QCOMPARE(f.Fakes.Messages.Asked.size(), size_t(1));
        QCOMPARE(f.Fakes.Messages.Asked[0].Text, QString("이미지가 없습니다."));
        QCOMPARE(f.Fakes.Messages.Asked[0].Caption, MessageCaption);
    }

    // Mode 1 confirmed as opened calls intensity 0, contrast 0 and gamma 100: the picture is
    // unchanged, with an undo copy.
    void BrightnessConfirmedUnchangedCallsZeroZeroHundred() {
        EditorFixture f;
        const BitmapHandle before = Photo(60, 40);
        f.Load(before);
        // The handler runs while the dialog is modal; ran points to a flag set when it has run, so
        // a dialog that never opened fails the test.
        auto ran = WhenModal<TColorCForm>([](TColorCForm* d) {
            QCOMPARE(d->windowTitle(), QString("조정"));
            QCOMPARE(d->lblFuncName[0]->text(), QString("명도"));
            QCOMPARE(d->lblFuncName[1]->text(), QString("대조"));
            QCOMPARE(d->lblFuncName[2]->text(), QString("감마"));
            // The gamma slider ranges from 1 to 500 and opens at 100.
            QCOMPARE(d->GaugeValue[2]->minimum(), 1);
            QCOMPARE(d->GaugeValue[2]->maximum(), 500);
            QCOMPARE(d->edtValue[2]->text(), QString("100"));
            // AdjustmentSteps turns the mode and the three values into the ordered library calls:
            // intensity, contrast, then gamma.
            QCOMPARE(AdjustmentSteps(d->Mode, d->Value1, d->Value2, d->Value3),
                     (std::vector<TAdjustStep>{{TAdjustStep::Intensity, 0},
                                               {TAdjustStep::Contrast, 0},
                                               {TAdjustStep::Gamma, 100}}));
            d->btnOK->click();
        });
        f.Click("menu", "명도/대조/감마");
        QVERIFY(*ran);
        // Those neutral values leave the pixels unchanged, yet an undo copy is still taken.
        QVERIFY(SamePixels(f.Form->WorkBitmap, before));
        QVERIFY(SamePixels(f.Form->UndoBitmap(), before));
    }

    // The sliders' values reach the picture through the same calls as the preview, 900 as 700.
    void SliderValuesApplyOnOk_data() {
        // place and caption pick the entry; v1..v3 are the slider settings; applied1 is the first
        // step's value after AdjustmentSteps caps it at 700.
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("v1");
        QTest::addColumn<int>("v2");
        QTest::addColumn<int>("v3");
        QTest::addColumn<int>("applied1");
        // Brightness 900 is applied as 700.
        QTest::newRow("brightness 900 as 700") << "menu" << "명도/대조/감마" << 1 << 900 << 0
                                               << 100 << 700;
        // The toolbar entry 명도 opens mode 1 with the same three rows.
        QTest::newRow("toolbar 명도") << "toolbar" << "명도" << 1 << -200 << 300 << 160 << -200;
        QTest::newRow("hue and saturation") << "menu" << "색조/채도" << 2 << 450 << -300 << 0
                                            << 450;
        // Hue 1000 is applied as 700 in mode 2.
        QTest::newRow("toolbar 채도, hue 1000 as 700") << "toolbar" << "채도" << 2 << 1000
                                                       << 200 << 0 << 700;
    }
    void SliderValuesApplyOnOk() {
        QFETCH(QString, place);
        QFETCH(QString, caption);
        QFETCH(int, mode);
        QFETCH(int, v1);
        QFETCH(int, v2);
        QFETCH(int, v3);
        QFETCH(int, applied1);
        EditorFixture f;
        const BitmapHandle before = Photo(60, 40);
        f.Load(before);
        // Captured by value, so the handler keeps the row's values when it runs inside the click.
        auto ran = WhenModal<TColorCForm>([=](TColorCForm* d) {
            QCOMPARE(d->Mode, mode);
            d->GaugeValue[0]->setValue(v1);
            d->GaugeValue[1]->setValue(v2);
            // The third slider is set only in mode 1, because mode 2 hides that row.
            if (mode == 1) d->GaugeValue[2]->setValue(v3);
            // Moving the slider updates Value1 and the edit box at once, without waiting for
            // events.
            QCOMPARE(d->Value1, v1);
            QCOMPARE(d->edtValue[0]->text(), QString::number(v1));
            QCOMPARE(AdjustmentSteps(d->Mode, d->Value1, d->Value2, d->Value3).front().Value,
                     applied1);
            d->btnOK->click();
        });
        f.Click(place, caption);
        QVERIFY(*ran);
        // The library calls written out, as the dialog must make them.
        BitmapHandle expected = before;
        // The calls written out here apply the same cap of 700 to the second and third values.
        if (mode == 1) {
            L_ChangeBitmapIntensity(&expected, applied1);
            L_ChangeBitmapContrast(&expected, std::min(700, v2));
            L_GammaCorrectBitmap(&expected, std::min(700, v3));
        } else {
            L_ChangeBitmapHue(&expected, applied1);
            L_ChangeBitmapSaturation(&expected, std::min(700, v2));
        }
        // The chosen values must change the photo; otherwise the two comparisons below would hold
        // whatever the dialog did.
        QVERIFY(!SamePixels(expected, before));
        QVERIFY(SamePixels(f.Form->WorkBitmap, expected));
        QVERIFY(SamePixels(f.Form->UndoBitmap(), before));
    }

    // The preview shows the adjustment: a brighter picture on screen after the slider moves.
    void PreviewFollowsTheSlider() {
        EditorFixture f;
        // At 198×199 the centre pixel (99, 100) lies inside the picture shown in the preview box.
        f.Load(Photo(198, 199));
        auto ran = WhenModal<TColorCForm>([](TColorCForm* d) {
            const QPoint centre(99, 100);
            // grab renders the paint box as it is on screen, so this reads the preview itself and
            // not a bitmap behind it.
            const QColor before = d->ColorCPaintBox->grab().toImage().pixelColor(centre);
            d->GaugeValue[0]->setValue(500);
            const QColor after = d->ColorCPaintBox->grab().toImage().pixelColor(centre);
            // Intensity 500 must raise the lightness by more than 40; on failure the message shows
            // both values.
            QVERIFY2(after.lightness() > before.lightness() + 40,
                     qPrintable(QString("%1 -> %2").arg(before.lightness()).arg(after.lightness())));
            // reject closes the dialog without touching the picture.
            d->reject();
        });
        f.Click("menu", "명도/대조/감마");
        QVERIFY(*ran);
    }

    void InitialValuesPerMode() {
        EditorFixture f;
        f.Load(Photo(60, 40));
        auto ran = WhenModal<TColorCForm>([](TColorCForm* d) {
            // All three sliders are moved away from their initial values before the reset.
            for (QSlider* s : d->GaugeValue) s->setValue(250);
            // The reset gives mode 1's neutral values 0, 0 and 100, and Value3 follows the slider.
            d->btnInitValue->click();
            QCOMPARE(d->GaugeValue[0]->value(), 0);
            QCOMPARE(d->GaugeValue[1]->value(), 0);
            QCOMPARE(d->GaugeValue[2]->value(), 100);
            QCOMPARE(d->Value3, 100);
            d->reject();
        });
        f.Click("menu", "명도/대조/감마");
        QVERIFY(*ran);
    }

    void HueModeHidesTheThirdRow() {
        EditorFixture f;
        const BitmapHandle before = Photo(60, 40);
        f.Load(before);
        auto ran = WhenModal<TColorCForm>([](TColorCForm* d) {
            QCOMPARE(d->lblFuncName[0]->text(), QString("색조"));
            QCOMPARE(d->lblFuncName[1]->text(), QString("채도"));
            // Mode 2 hides the label, slider and edit box of the third row.
            for (QWidget* w : std::initializer_list<QWidget*>{d->lblFuncName[2], d->GaugeValue[2],
                                                              d->edtValue[2]})
                QVERIFY(!w->isVisible());
            QVERIFY(d->GaugeValue[0]->isVisible());
            // In mode 2 the third value is ignored: two steps, hue and saturation, even with 999.
            QCOMPARE(AdjustmentSteps(d->Mode, 0, 0, 999).size(), size_t(2));
            // After the reset, hue 0 and saturation 0 leave the pixels unchanged on OK.
            d->btnInitValue->click();
            d->btnOK->click();
        });
        f.Click("menu", "색조/채도");
        QVERIFY(*ran);
        QVERIFY(SamePixels(f.Form->WorkBitmap, before));
    }

    // The up-downs move the sliders, and the sliders the up-downs.
    void UpDownsAndSlidersFollowEachOther() {
        EditorFixture f;
        f.Load(Photo(60, 40));
        auto ran = WhenModal<TColorCForm>([](TColorCForm* d) {
            // One step up takes gamma from 100 to 101 in the slider, Value3 and the edit box.
            d->UpDownValue[2]->ClickUp();
            QCOMPARE(d->GaugeValue[2]->value(), 101);
            QCOMPARE(d->Value3, 101);
            QCOMPARE(d->edtValue[2]->text(), QString("101"));
            d->GaugeValue[0]->setValue(-40);
            // The up-down steps from the slider's current value: -40 becomes -41.
            d->UpDownValue[0]->ClickDown();
            QCOMPARE(d->GaugeValue[0]->value(), -41);
            d->reject();
        });
        f.Click("menu", "명도/대조/감마");
        QVERIFY(*ran);
    }

    // A palette picture is promoted to 24 bits when a dialog opens, even when it is cancelled,
    // and the promotion is not undoable (no undo copy is taken).
    void PalettePictureIsPromotedEvenWhenCancelled_data() {
        // The dialogs opened with a palette picture and then cancelled.
        QTest::addColumn<QString>("caption");
        QTest::newRow("compress") << "사이즈 줄이기 (Compress)";
        QTest::newRow("bcg") << "명도/대조/감마";
        QTest::newRow("hue") << "색조/채도";
    }
    void PalettePictureIsPromotedEvenWhenCancelled() {
        QFETCH(QString, caption);
        EditorFixture f;
        BitmapHandle palette = Photo(50, 30);
        // An 8-bit Floyd-Steinberg conversion gives the palette picture loaded below.
        L_ColorResBitmap(&palette, &palette, 8, CRF_FLOYDSTEINDITHERING);
        f.Load(palette);
        // WhenModal<QDialog> matches whichever dialog the entry opens, and rejects it at once.
        auto ran = WhenModal<QDialog>([](QDialog* d) { d->reject(); });
        f.Click("menu", caption);
        QVERIFY(*ran);
        QCOMPARE(f.Form->WorkBitmap.BitsPerPixel, 24);
        BitmapHandle expected = palette;
        // The expected promotion is the library's 24-bit BGR conversion of the same palette
        // picture.
        L_ColorResBitmap(&expected, &expected, 24, CRF_BYTEORDERBGR);
        QVERIFY(SamePixels(f.Form->WorkBitmap, expected));
        // No undo copy: cancelling leaves nothing to undo, although the depth changed.
        QVERIFY(!f.Form->UndoBitmap().Allocated());
        QCOMPARE(f.Form->StatusPanelText(5), QString("50×30×24b"));
    }

    // Opening compress shows the same size twice (both at factor 2); a higher factor gives a
    // smaller file; the temporary file lives in the system folder only while the dialog is open.
    void CompressShowsSizesAndCleansUp() {
        EditorFixture f;
        const BitmapHandle photo = Photo(320, 240);
        f.Load(photo);
        QString temp;
        auto ran = WhenModal<TColorCForm>([&](TColorCForm* d) {
            // The first encode at factor 2 must finish before any size is read.
            QVERIFY(WaitCompressed(d));
            QVERIFY(QTest::qWaitFor([d] { return NumberIn(d->lblCompressOSize->text()) > 0; }));
            QVERIFY(d->CompressBPanel->isVisible());
            QVERIFY(d->lblInfo->isVisible());
            QVERIFY(!d->ColorBPanel->isVisible());
            QCOMPARE(d->lblCompress->text(), QString("압축률"));
            // Original size and current size must agree at the opening factor of 2.
            const int64_t original = NumberIn(d->lblCompressOSize->text());
            QVERIFY(d->lblCompressOSize->text().startsWith("원본크기는 : "));
            QVERIFY(d->lblCompressNSize->text().startsWith("현재크기는 : "));
            QCOMPARE(NumberIn(d->lblCompressNSize->text()), original);
            temp = d->CompressTempPath;
            // The temporary file lies under the folder named by KIVO_SYSTEM_DIR, and its size
            // matches the label.
            QVERIFY(temp.startsWith(System.path()));
            QCOMPARE(QFileInfo(temp).size(), original);
            // The size shown is the size of a JPEG of the picture at that factor.
            std::vector<uint8_t> reference;
            // An encode of the same photo at factor 2 in memory gives the byte count shown.
            L_SaveBitmapMemory(&reference, &photo, FILE_JPEG, 24, 2);
            QCOMPARE(original, int64_t(reference.size()));

            // Setting the slider to its top value updates the edit box at once, but the size only
            // after the new encode.
            d->CompressGauge->setValue(255);
            QCOMPARE(d->edtCompress->text(), QString("255"));
            QVERIFY(WaitCompressed(d));
            const int64_t smallest = NumberIn(d->lblCompressNSize->text());
            // The hint promises files up to ten times smaller.
            QVERIFY2(smallest > 0 && smallest * 10 <= original,
                     qPrintable(QString("%1 of %2").arg(smallest).arg(original)));
            // The temporary file is rewritten for each factor, while the original size label keeps
            // its first value.
            QCOMPARE(QFileInfo(temp).size(), smallest);
            QCOMPARE(NumberIn(d->lblCompressOSize->text()), original);

            // The reset brings the factor back to 2; one up-down step gives 3.
            d->btnInitValue->click();
            QCOMPARE(d->CompressGauge->value(), 2);
            d->UpDownCompress->ClickUp();
            QCOMPARE(d->CompressGauge->value(), 3);
            QVERIFY(WaitCompressed(d));
            // Rejecting removes the temporary file before the dialog's exec returns.
            d->reject();
            QVERIFY(!QFile::exists(temp));
        });
        f.Click("menu", "사이즈 줄이기 (Compress)");
        QVERIFY(*ran);
        QVERIFY(!temp.isEmpty());
        QVERIFY(!QFile::exists(temp));
        // Compress never changes the picture in the editor or takes an undo copy.
        QVERIFY(SamePixels(f.Form->WorkBitmap, photo));
        QVERIFY(!f.Form->UndoBitmap().Allocated());
    }

    // The preview shows the picture after a JPEG round trip at the slider's factor.
    void CompressPreviewIsTheRoundTrip() {
        EditorFixture f;
        f.Load(Photo(320, 240));
        auto ran = WhenModal<TColorCForm>([](TColorCForm* d) {
            d->CompressGauge->setValue(200);
            QVERIFY(WaitCompressed(d));
            std::vector<uint8_t> bytes;
            // PreviewSource encoded at 200 and decoded again must equal the preview bitmap
            // exactly.
            L_SaveBitmapMemory(&bytes, &d->PreviewSource, FILE_JPEG, 24, 200);
            BitmapHandle expected;
            L_LoadBitmapMemory(bytes.data(), bytes.size(), &expected);
            QVERIFY(SamePixels(d->PreviewBitmap, expected));
            // A JPEG round trip at this factor changes the pixels, so the preview differs from its
            // source.
            QVERIFY(!SamePixels(d->PreviewBitmap, d->PreviewSource));
            d->reject();
        });
        f.Click("menu", "사이즈 줄이기 (Compress)");
        QVERIFY(*ran);
    }

    // Slider positions passed while an encode runs are dropped: the labels end at the last one.
    void CompressEndsAtTheLastPositionOfADrag() {
        EditorFixture f;
        f.Load(Photo(640, 480));
        auto ran = WhenModal<TColorCForm>([](TColorCForm* d) {
            // Forty positions from 2 to 119 in steps of 3, set faster than a 640×480 encode
            // finishes.
            for (int q = 2; q <= 120; q += 3) d->CompressGauge->setValue(q);
            QVERIFY(WaitCompressed(d));
            std::vector<uint8_t> reference;
            // The reference uses the slider's final value, 119, so only the last position's size
            // may remain in the label and file.
            L_SaveBitmapMemory(&reference, &d->FullCopy, FILE_JPEG, 24, d->CompressGauge->value());
            QCOMPARE(NumberIn(d->lblCompressNSize->text()), int64_t(reference.size()));
            QCOMPARE(QFileInfo(d->CompressTempPath).size(), int64_t(reference.size()));
            // The compressed picture in the system folder is the user's only.
            const QFile::Permissions bits = QFileInfo(d->CompressTempPath).permissions();
            // The owner can read and write the file; group and others have neither right.
            QVERIFY(bits.testFlags(QFile::ReadOwner | QFile::WriteOwner));
            QVERIFY(!(bits & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther |
                              QFile::WriteOther)));
            d->reject();
        });
        f.Click("menu", "사이즈 줄이기 (Compress)");
        QVERIFY(*ran);
    }

    // A new slider position stops the encode of the passed one: the encode running when the
    // slider moves on ends without a result, and the label ends at the last position's size.
    void CompressCancelsTheEncodeOfAPassedPosition() {
        EditorFixture f;
        // Six megapixels make each encode long enough for the next position to arrive while it
        // runs.
        f.Load(Photo(3000, 2000));
        auto ran = WhenModal<TColorCForm>([](TColorCForm* d) {
            QVERIFY(WaitCompressed(d));
            QVERIFY(QTest::qWaitFor([d] { return NumberIn(d->lblCompressOSize->text()) > 0; }));
            // EncodesCancelled is atomic, so it is read with load().
            QCOMPARE(d->EncodesCancelled.load(), 0);
            for (int factor : {100, 150, 40}) {
                // Each new position is set only after the previous position's encode has started,
                // so that encode is under way when it is superseded.
                const int started = d->EncodesStarted;
                d->CompressGauge->setValue(factor);
                // The next position arrives while this one's encode is under way.
                QVERIFY(QTest::qWaitFor([&] { return d->EncodesStarted > started; }, 20000));
            }
            QVERIFY(WaitCompressed(d));
            // The encodes of 100 and 150 were stopped (an encode of 6 megapixels takes far longer
            // than the step from one position to the next).
            QCOMPARE(d->EncodesCancelled.load(), 2);
            std::vector<uint8_t> reference;
            // Only factor 40's result reaches the label and the temporary file.
            L_SaveBitmapMemory(&reference, &d->FullCopy, FILE_JPEG, 24, 40);
            QCOMPARE(NumberIn(d->lblCompressNSize->text()), int64_t(reference.size()));
            QCOMPARE(QFileInfo(d->CompressTempPath).size(), int64_t(reference.size()));
            d->reject();
        });
        f.Click("menu", "사이즈 줄이기 (Compress)");
        QVERIFY(*ran);
    }

    // OK saves the picture decoded from the factor-Q file, compressed again at Q, under the
    // chosen name (".jpg" added unless it ends in ".JPG" in any case).
    void CompressOkSavesTheTwiceCompressedPicture_data() {
        // chosen is the name returned by the save picker; saved is the name the file must get from
        // CompressedFileName.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no extension") << "photo" << "photo.jpg";
        QTest::newRow(".JPG kept") << "photo.JPG" << "photo.JPG";
        QTest::newRow(".jPg kept") << "photo.jPg" << "photo.jPg";
        QTest::newRow(".png gets .jpg") << "photo.png" << "photo.png.jpg";
        QTest::newRow(".jpeg gets .jpg") << "photo.jpeg" << "photo.jpeg.jpg";
    }
    void CompressOkSavesTheTwiceCompressedPicture() {
        QFETCH(QString, chosen);
        QFETCH(QString, saved);
        QCOMPARE(CompressedFileName(chosen), saved);
        EditorFixture f;
        QTemporaryDir out;
        const BitmapHandle photo = Photo(200, 150);
        f.Load(photo);
        // The fake picker answers accepted, with this path and filter index 1.
        f.Fakes.Pickers.SaveAnswers.push_back({true, out.filePath(chosen), 1});
        auto ran = WhenModal<TColorCForm>([](TColorCForm* d) {
            d->CompressGauge->setValue(40);
            d->btnOK->click();  // at once: OK waits for the factor-40 file itself
        });
        f.Click("menu", "사이즈 줄이기 (Compress)");
        QVERIFY(*ran);
        QCOMPARE(f.Fakes.Pickers.SaveRequests.size(), size_t(1));
        QCOMPARE(f.Fakes.Pickers.SaveRequests[0].Filter, QString("Jpeg files (*.jpg)|*.jpg;|"));
        QCOMPARE(f.Fakes.Pickers.SaveRequests[0].Title, QString("Compress 이미지 저장하기"));
        // The expected file: encode at 40, decode, then encode the decoded picture at 40 again.
        std::vector<uint8_t> once, twice;
        L_SaveBitmapMemory(&once, &photo, FILE_JPEG, 24, 40);
        BitmapHandle decoded;
        L_LoadBitmapMemory(once.data(), once.size(), &decoded);
        L_SaveBitmapMemory(&twice, &decoded, FILE_JPEG, 24, 40);
        const QByteArray file = FileBytes(out.filePath(saved));
        // The saved file must match the twice-compressed bytes exactly.
        QCOMPARE(file, QByteArray(reinterpret_cast<const char*>(twice.data()), qsizetype(twice.size())));
        QVERIFY(f.Fakes.Messages.Asked.empty());
        QVERIFY(SamePixels(f.Form->WorkBitmap, photo));
        // After the dialog closes, the system folder holds no temporary file.
        QCOMPARE(QDir(System.path()).entryList(QDir::Files), QStringList());
    }

    // The compress dialog's save asks before replacing a file that is there (a 294 KB
    // original once became a 180 KB file without a word): 예 replaces it, 아니요 goes back to the
    // dialog, here cancelled, and the file stays.
    void CompressSaveAsksBeforeReplacing() {
        // A fresh fixture and directory for each answer, with No tried first.
        for (Answer answer : {Answer::No, Answer::Yes}) {
            EditorFixture f;
            QTemporaryDir out;
            const QByteArray original(294 * 1024, 'x');
            QFile existing(out.filePath("photo.jpg"));
            // A 294 KB file already stands under the name the dialog will choose once ".jpg" is
            // added.
            QVERIFY(existing.open(QIODevice::WriteOnly) && existing.write(original) == original.size());
            existing.close();
            f.Load(Photo(200, 150));
            f.Fakes.Pickers.SaveAnswers.push_back({true, out.filePath("photo"), 1});
            f.Fakes.Messages.Answers.push_back(answer);
            auto ran = WhenModal<TColorCForm>([](TColorCForm* d) { d->btnOK->click(); });
            f.Click("menu", "사이즈 줄이기 (Compress)");
            QVERIFY(*ran);
            QCOMPARE(f.Fakes.Messages.Asked.size(), size_t(1));
            QCOMPARE(f.Fakes.Messages.Asked[0].Text,
                     QString("\"photo.jpg\" 파일이 이미 있습니다.\r\n\r\n바꾸시겠습니까?"));
            // The question offers Yes and No with No as the default.
            QVERIFY(f.Fakes.Messages.Asked[0].ButtonsShown == Buttons::YesNoDefaultNo);
            // After No, the picker is asked again; its queue is empty, so that second request
            // cancels the save.
            QCOMPARE(f.Fakes.Pickers.SaveRequests.size(), size_t(answer == Answer::Yes ? 1 : 2));
            const QByteArray now = FileBytes(out.filePath("photo.jpg"));
            // Yes replaces the file with a JPEG, which begins with the JPEG signature bytes.
            if (answer == Answer::Yes)
                QVERIFY(now.startsWith("\xFF\xD8\xFF"));
            else
                QCOMPARE(now, original);
        }
    }

    void CompressSaveCancelledOrFailing() {
        EditorFixture f;
        f.Load(Photo(100, 80));
        // Cancelled: nothing saved, no message.
        auto ran = WhenModal<TColorCForm>([](TColorCForm* d) { d->btnOK->click(); });
        f.Click("menu", "사이즈 줄이기 (Compress)");
        QVERIFY(*ran);
        QCOMPARE(f.Fakes.Pickers.SaveRequests.size(), size_t(1));
        QVERIFY(f.Fakes.Messages.Asked.empty());
        // A folder that does not exist: the failure message.
        f.Fakes.Pickers.SaveAnswers.push_back({true, System.filePath("missing/folder/x.jpg"), 1});
        ran = WhenModal<TColorCForm>([](TColorCForm* d) { d->btnOK->click(); });
        f.Click("menu", "사이즈 줄이기 (Compress)");
        QVERIFY(*ran);
        // The fakes keep their records across both clicks, so this single message also shows that
        // the cancelled save showed none.
        QCOMPARE(f.Fakes.Messages.Asked.size(), size_t(1));
        QCOMPARE(f.Fakes.Messages.Asked[0].Text, QString("이미지를 저장 할 수 없습니다."));
        QCOMPARE(f.Fakes.Messages.Asked[0].IconShown, Icon::Information);
    }

    // RGB offsets clamp at both ends and leave the other channels alone.
    void RgbOffsetsOnOk_data() {
        // gauge picks the red, green or blue slider (1 to 3), and offset is added to that channel
        // only, clamped to 0..255.
        QTest::addColumn<int>("gauge");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QColor>("pixel");
        QTest::addColumn<QColor>("result");
        // 250 + 10 clamps to 255, while green and blue stay as they are.
        QTest::newRow("red +10 on 250") << 1 << 10 << QColor(250, 100, 30) << QColor(255, 100, 30);
        QTest::newRow("red -10 on 5") << 1 << -10 << QColor(5, 100, 30) << QColor(0, 100, 30);
        QTest::newRow("green +255") << 2 << 255 << QColor(5, 1, 30) << QColor(5, 255, 30);
        QTest::newRow("blue -30") << 3 << -30 << QColor(5, 1, 100) << QColor(5, 1, 70);
    }
    void RgbOffsetsOnOk() {
        QFETCH(int, gauge);
        QFETCH(int, offset);
        QFETCH(QColor, pixel);
        QFETCH(QColor, result);
        EditorFixture f;
        BitmapHandle picture;
        // A plain 300×200 fill in the row's colour, sampled at its centre.
        L_CreateBitmap(&picture, 1, 300, 200, 24);
        L_FillBitmap(&picture, RGBColor(uint8_t(pixel.red()), uint8_t(pixel.green()),
                                        uint8_t(pixel.blue())));
        // A mid-grey corner pixel gives a second probe where no offset up to ±127 reaches a limit.
        L_PutPixelColor(&picture, 0, 0, RGBColor(128, 128, 128));
        const BitmapHandle before = picture;
        f.Load(picture);
        auto ran = WhenModal<TRGBForm>([=](TRGBForm* d) {
            QCOMPARE(d->windowTitle(), QString("RGB 색상 조정"));
            QSlider* s[3] = {d->RedGaugeBar, d->GreenGaugeBar, d->BlueGaugeBar};
            // 300 × 200 fits 205 × 175 as 205 × 137, centred.
            QCOMPARE(d->ImgModify->geometry(), QRect(0, 19, 205, 137));
            s[gauge - 1]->setValue(offset);
            QCOMPARE(d->edtValue[gauge - 1]->text(), QString::number(offset));
            d->btnOK->click();
        });
        f.Click("menu", "빨강(R)/초록(G)/파랑(B)");
        QVERIFY(*ran);
        const ColorRef c = L_GetPixelColor(&f.Form->WorkBitmap, 150, 100);
        QCOMPARE(QColor(GetRValue(c), GetGValue(c), GetBValue(c)), result);
        const ColorRef corner = L_GetPixelColor(&f.Form->WorkBitmap, 0, 0);
        // Only one channel moves, from 128 by the offset clamped to -128..127; e.g. +255 gives
        // 255, so the sum is 3×128 + 127 = 511.
        QCOMPARE(int(GetRValue(corner)) + int(GetGValue(corner)) + int(GetBValue(corner)),
                 3 * 128 + std::clamp(offset, -128, 127));
        // The result stays at 24 bits and the undo copy holds the loaded picture.
        QCOMPARE(f.Form->WorkBitmap.BitsPerPixel, 24);
        QVERIFY(SamePixels(f.Form->UndoBitmap(), before));
    }

    void RgbUpDownsInitialValuesAndCancel() {
        EditorFixture f;
        const BitmapHandle before = Photo(80, 60);
        f.Load(before);
        auto ran = WhenModal<TRGBForm>([](TRGBForm* d) {
            // Up-down 1 moves the green slider from 0 to 1.
            d->UpDown[1]->ClickUp();
            QCOMPARE(d->GreenGaugeBar->value(), 1);
            d->BlueGaugeBar->setValue(-70);
            // Moving the blue slider also moves its up-down to -70.
            QCOMPARE(d->UpDown[2]->Position(), -70);
            // The modified picture is rebuilt after a change, so the test waits for it before
            // comparing.
            QVERIFY(QTest::qWaitFor([d] { return d->PictureUpToDate(); }));
            BitmapHandle expected;
            // The preview applies red 0, green +1 and blue -70 to the original picture.
            OffsetChannels(d->OriginalPicture, &expected, 0, 1, -70);
            QVERIFY(SamePixels(d->ModifiedPicture, expected));
            // The first-value button sets all three sliders back to 0.
            d->btnFirstValue->click();
            for (QSlider* s : {d->RedGaugeBar, d->GreenGaugeBar, d->BlueGaugeBar})
                QCOMPARE(s->value(), 0);
            d->GreenGaugeBar->setValue(90);
            // A slider moved and then cancelled leaves the picture unchanged and takes no undo
            // copy.
            d->reject();
        });
        f.Click("menu", "빨강(R)/초록(G)/파랑(B)");
        QVERIFY(*ran);
        QVERIFY(SamePixels(f.Form->WorkBitmap, before));
        QVERIFY(!f.Form->UndoBitmap().Allocated());
    }

    // The banner strip of the dialogs shows the banner file and opens the home page on a click.
    void DialogsShowTheBannerFile() {
        QTemporaryDir programFiles;
        // The trailing slash goes with the path, and the banner's folder and file are derived from
        // it.
        qputenv("KIVO_PROGRAM_FILES", (programFiles.path() + "/").toUtf8());
        QDir().mkpath(ContentFolderPath());
        BitmapHandle gif;
        L_CreateBitmap(&gif, 1, 60, 20, 8);
        // A 60×20 8-bit GIF saved as the banner file is enough for the strip to show a banner.
        QCOMPARE(L_SaveBitmap(BannerFile().toStdString(), &gif, FILE_GIF, 8), SUCCESS);
        EditorFixture f;
        f.Load(Photo(60, 40));
        for (const QString caption : {"명도/대조/감마", "빨강(R)/초록(G)/파랑(B)"}) {
            auto ran = WhenModal<QDialog>([](QDialog* d) {
                auto* banner = d->findChild<TBannerStrip*>();
                QVERIFY(banner);
                QVERIFY(banner->HasBanner());
                QVERIFY(banner->isVisible());
                // Each click on the strip hands WebServerBase() followed by "/" to the fake
                // desktop, once per dialog.
                QTest::mouseClick(banner, Qt::LeftButton);
                d->reject();
            });
            f.Click("menu", caption);
            QVERIFY(*ran);
        }
        // Two dialogs and two clicks give the same address twice.
        QCOMPARE(f.Fakes.Desktop.Urls, QStringList({WebServerBase() + "/", WebServerBase() + "/"}));
        // Unset so that the program-files path does not carry into later tests.
        qunsetenv("KIVO_PROGRAM_FILES");
    }

    // Closing the editor while the compress dialog is open leaves no temporary file behind.
    void ClosingTheEditorRemovesTheTemporaryFile() {
        // The fixture is on the heap so it can be destroyed at a chosen point, after the dialog
        // has been closed from inside.
        auto f = std::make_unique<EditorFixture>();
        f->Load(Photo(120, 90));
        QString temp;
        auto ran = WhenModal<TColorCForm>([&](TColorCForm* d) {
            QVERIFY(WaitCompressed(d));
            temp = d->CompressTempPath;
            QVERIFY(QFile::exists(temp));
            // The editor and every window are closed while the compress dialog is still modal.
            f->Form->close();
            QApplication::closeAllWindows();
        });
        f->Click("menu", "사이즈 줄이기 (Compress)");
        QVERIFY(*ran);
        // The temporary file must be gone once the fixture, and with it the editor, is destroyed.
        f.reset();
        QVERIFY(!temp.isEmpty());
        QVERIFY(!QFile::exists(temp));
    }
};

// QTEST_MAIN creates the QApplication and runs the slots; the moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(ColourCommandsTest)
#include "ColourCommandsTest.moc"

// The editor's own filters, the comic dialog, soft focus, pixel combination and rain on the real
// main window: each entry of the menu and the panel reaches its command, and the pictures that
// come out are the plain functions' results on the picture that went in.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QtTest>
#include <QSet>
#include <functional>

#include "FrmBBoshasy.h"
#include "FrmKivoFilters.h"
#include "FrmMain.h"
#include "FrmPixelControl.h"
#include "KivoFilters.h"
#include "kivo/imaging/Blur.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/Colour.h"
#include "kivo/imaging/Combine.h"
#include "kivo/imaging/Geometry.h"
#include "kivo/platform/Fakes.h"
#include "support/EditorFixture.h"
#include "uFunctions.h"

using namespace kivo::platform;
using kivo::test::Drive;
using kivo::test::EditorFixture;
using kivo::test::SamePixels;

namespace {

// Builds a test picture where each pixel's channels come from its position: red is x*3, green y*5
// and blue x^y, each wrapped to a byte. For example, pixel (10, 4) is (30, 20, 14) and column 99
// has red 297 mod 256 = 41. For any bpp other than 24, the picture is converted with
// L_ColorResBitmap using flags 0.
BitmapHandle Photo(int w, int h, int bpp = 24) {
    BitmapHandle b;
    L_CreateBitmap(&b, 1, w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            L_PutPixelColor(&b, x, y, RGBColor(uint8_t(x * 3), uint8_t(y * 5), uint8_t(x ^ y)));
    if (bpp == 24) return b;
    BitmapHandle out;
    L_ColorResBitmap(&b, &out, bpp, 0);
    return out;
}

// Makes the 24-bit BGR copy the tests use as the reference input when the loaded picture is not
// 24-bit.
BitmapHandle To24(const BitmapHandle& b) {
    BitmapHandle out;
    L_ColorResBitmap(&b, &out, 24, CRF_BYTEORDERBGR);
    return out;
}

// One channel value of the picture and one of its processed copy to the combined value.
using CombineOp = int (*)(int, int);

// Adds one check on top of the editor fixture, for commands that should give up before touching
// anything.
struct Fixture : EditorFixture {
    // True only when the work picture still matches, no undo copy was taken and the document is
    // not marked modified. A command that only took an undo copy fails this check.
    bool UnchangedWithoutUndo(const BitmapHandle& before) const {
        return SamePixels(Form->WorkBitmap, before) && !Form->UndoBitmap().Allocated() &&
               !Form->Modified;
    }
};

}  // namespace

class KivoFiltersCommandTest : public QObject {
    Q_OBJECT

private slots:
    // Every filter runs once from the menu and once from the panel, each time in a fresh fixture,
    // so no state carries over between runs except the global RandSeed.
    void OneShotFiltersFromMenuAndPanel() {
        struct Case {
            const char* Menu;
            const char* Panel;
            std::function<BitmapHandle(BitmapHandle)> Expected;
        };
        const Case cases[] = {
            {"세피아 (Sepia)", "세    피    아", [](BitmapHandle b) { return FilterSepia(b); }},
            {"블루색상 (Blue Tone)", "블    루    톤",
             [](BitmapHandle b) { return FilterBlueTone(b); }},
            {"바람 (대각선 방향 Wind)", "바람(대각선)",
             [](BitmapHandle b) { return FilterWindGizaGizaHart(b); }},
            // The wind draws from the program's one sequence, wherever it stands.
            {"바람 (Wind)", "바 람 (Wind)",
             [](BitmapHandle b) {
                 // The reference draws from a copy, so RandSeed itself is moved only by the
                 // command under test.
                 uint32_t seed = RandSeed;
                 return FilterWindKakusan(b, seed);
             }},
        };
        for (const Case& c : cases) {
            for (const char* place : {"menu", "panel"}) {
                Fixture f;
                // A 256-colour picture is filtered as the 24-bit screen bitmap it is shown as.
                const BitmapHandle picture = Photo(37, 29, 8);
                f.Load(picture);
                // The seed is reset before both the reference and the click, so both start the
                // random sequence at the same point.
                RandSeed = 12345;
                // The expected picture is computed before the click, while RandSeed still holds
                // 12345.
                const BitmapHandle expected = c.Expected(To24(picture));
                f.Click(place, QString::fromUtf8(std::string(place) == "menu" ? c.Menu : c.Panel));
                QVERIFY2(SamePixels(f.Form->WorkBitmap, expected), c.Menu);
                // The undo copy holds the original 8-bit picture, not the 24-bit copy that was
                // filtered.
                QVERIFY(SamePixels(f.Form->UndoBitmap(), picture));
                QVERIFY(f.Form->Modified);
            }
        }
        // The wind moved the shared sequence on by one draw per row and per pixel.
        uint32_t seed = 12345;
        // Only the last run (wind from the panel) counts here, because every run resets the seed
        // first. It draws once per row plus once per pixel: 29 × (37 + 1) = 1102 draws.
        for (int i = 0; i < 29 * (37 + 1); ++i) NextRandom(seed, 4);
        QCOMPARE(RandSeed, seed);
    }

    // With nothing loaded, each command must return at once. Drive returns false because no dialog
    // appeared, and the closer lambda is only a guard in case one does.
    void NoPictureDoesNothingSilently() {
        Fixture f;
        for (const char* name : {"TBXItemFilterSepia", "TBXItemFilterWindKakusan",
                                 "TBXItemFilterButtonize", "TBXItemFilterTiles",
                                 "actControlPixelCombine", "actHightClassMotionBlur"}) {
            QVERIFY(!Drive([&] { f.Form->RunCommand(name); }, [](QWidget* d) { d->close(); }));
        }
        QVERIFY(f.Fakes.Messages.Asked.empty());
        QVERIFY(f.Fakes.Pickers.Inputs.empty());
        QVERIFY(!f.Form->UndoBitmap().Allocated());
    }

    // Each case queues one answer for the fake input box, where nullopt stands for cancel. The
    // widths show that text that is not a number gives 5 and that numbers keep only their low
    // byte: 257 becomes 1 and 256 becomes 0.
    void LineFrameAsksTheWidth() {
        struct Case {
            std::optional<QString> Answer;
            int Width;  // -1: no command at all
        } cases[] = {
            {QString("1"), 1}, {QString("abc"), 5}, {QString("257"), 1},
            {QString("256"), 0}, {std::nullopt, -1},
        };
        for (const Case& c : cases) {
            Fixture f;
            const BitmapHandle picture = Photo(30, 20);
            f.Load(picture);
            f.Fakes.Pickers.Inputs.push_back(c.Answer);
            f.Click("menu", "선 테두리 만들기 (Line Frame)");
            // The queued answer was consumed, so the command asked exactly once.
            QVERIFY(f.Fakes.Pickers.Inputs.empty());
            if (c.Width < 0) {
                QVERIFY(f.UnchangedWithoutUndo(picture));
                continue;
            }
            BitmapHandle expected = picture;
            // The expected picture is built from the same width with 150 as the second argument.
            FilterButtonize(expected, uint8_t(c.Width), 150);
            QVERIFY(SamePixels(f.Form->WorkBitmap, expected));
            // Width 0 still takes the undo copy.
            QVERIFY(SamePixels(f.Form->UndoBitmap(), picture));
        }
    }

    // Only a count of 3 changes the 100 × 90 picture. A count of 1, text that is not a number,
    // cancel and 91 (90 / 91 gives rows of height 0) all leave the picture untouched with no undo
    // copy.
    void TilesAskTheCount() {
        struct Case {
            std::optional<QString> Answer;
            bool Changes;
        } cases[] = {
            {QString("3"), true}, {QString("1"), false}, {QString("x"), false},
            {std::nullopt, false}, {QString("91"), false},  // a tile of height 0
        };
        for (const Case& c : cases) {
            Fixture f;
            const BitmapHandle picture = Photo(100, 90);
            f.Load(picture);
            f.Fakes.Pickers.Inputs.push_back(c.Answer);
            f.Click("panel", "타 일 이미지");
            if (!c.Changes) {
                QVERIFY(f.UnchangedWithoutUndo(picture));
                continue;
            }
            BitmapHandle expected = picture;
            // MakeTiles reports success, so the reference itself must accept a count of 3.
            QVERIFY(MakeTiles(expected, 3));
            QVERIFY(SamePixels(f.Form->WorkBitmap, expected));
            QVERIFY(SamePixels(f.Form->UndoBitmap(), picture));
        }
    }

    // Two clicks in the dialog must each give the comic effect of the original picture. The second
    // result is compared with the unfiltered image, so effects must not stack.
    void ComicClicksStartFromTheUnfilteredPicture() {
        Fixture f;
        const BitmapHandle picture = Photo(300, 200);
        f.Load(picture);
        // Builds the reference at strength 500 over all columns, always starting from the loaded
        // picture.
        auto comic = [&](int x, int y) {
            BitmapHandle result = picture;
            ComicParameters p;
            p.Position = 500;
            p.CenterX = x;
            p.CenterY = y;
            ComicColumns(picture, result, p, 0, picture.Width);
            return result;
        };
        bool firstWasComic = false;
        QVERIFY(Drive([&] { f.Click("menu", "코믹 캐릭터 만들기"); },
                        [&](QWidget* dialog) {
                            auto* form = qobject_cast<TKivoFilterForm*>(dialog);
                            QVERIFY(form);
                            QCOMPARE(form->windowTitle(), QString("키보 필터"));
                            QCOMPARE(form->Gauge->value(), 500);
                            QCOMPARE(form->edtValue1->text(), QString("500"));
                            form->PaintBoxClick(60, 50);
                            // The flag is checked after Drive returns, once the dialog is gone.
                            firstWasComic = SamePixels(form->ResultBitmap, comic(60, 50));
                            form->PaintBoxClick(200, 120);
                            form->btnOK->click();
                        }));
        QVERIFY(firstWasComic);
        QVERIFY(SamePixels(f.Form->WorkBitmap, comic(200, 120)));
        QVERIFY(SamePixels(f.Form->UndoBitmap(), picture));
    }

    // The slider and the edit box stay in step, and cancel must discard whatever the clicks
    // previewed.
    void ComicCancelAndTheSliderPair() {
        Fixture f;
        const BitmapHandle picture = Photo(80, 60, 8);
        f.Load(picture);
        QVERIFY(Drive([&] { f.Click("panel", "코믹캐릭터"); },
                        [&](QWidget* dialog) {
                            auto* form = qobject_cast<TKivoFilterForm*>(dialog);
                            form->Gauge->setValue(1200);
                            QCOMPARE(form->edtValue1->text(), QString("1200"));
                            // A click outside the picture still runs the effect; the fallback
                            // centre is noted beside it.
                            form->PaintBoxClick(-1, 3);  // the centre falls back to (50, 175)
                            form->btnCANCEL->click();
                        }));
        QVERIFY(SamePixels(f.Form->WorkBitmap, To24(picture)));  // only made 24-bit
        // Cancel leaves no undo copy, even though the picture was converted to 24-bit.
        QVERIFY(!f.Form->UndoBitmap().Allocated());
        // Without a picture: the message.
        Fixture empty;
        // Without a picture, the comic command shows one message and opens no dialog.
        QVERIFY(!Drive([&] { empty.Form->RunCommand("actHightClassComicFilter"); },
                             [](QWidget* d) { d->close(); }));
        QCOMPARE(empty.Fakes.Messages.Asked.size(), size_t(1));
        QCOMPARE(empty.Fakes.Messages.Asked[0].Text, QString("이미지가 없습니다."));
    }

    // Gamma 100 is the untouched default and 300 is set by moving the slider. Both values must
    // reach the preview and the final result.
    void SoftFocusUnmovedAppliesGamma100() {
        for (int gamma : {100, 300}) {
            Fixture f;
            const BitmapHandle picture = Photo(120, 90);
            f.Load(picture);
            BitmapHandle preview;
            QVERIFY(Drive([&] { f.Click("panel", "뽀   샤   시"); },
                            [&](QWidget* dialog) {
                                auto* form = qobject_cast<TBBoshasyForm*>(dialog);
                                QVERIFY(form);
                                QCOMPARE(form->windowTitle(), QString("뽀샤시 효과"));
                                QCOMPARE(form->GaugeValue->value(), 100);
                                QCOMPARE(form->GammaValue, 100);
                                // Setting the slider must update the edit box. The unmoved case
                                // checks that the default already shows 100.
                                if (gamma != 100) form->GaugeValue->setValue(gamma);
                                QCOMPARE(form->edtValue->text(), QString::number(gamma));
                                // The shown preview is kept so its size can be checked after the
                                // dialog closes.
                                preview = form->ShownBitmap;
                                QVERIFY(SamePixels(preview,
                                                   SoftFocusPreview(form->PreviewBitmap, gamma)));
                                form->btnOK->click();
                            }));
            // The final recipe written out: gamma, Gaussian copy averaged with the darkened
            // picture, brightened, contrasted.
            BitmapHandle w = picture, t;
            L_GammaCorrectBitmap(&w, gamma);
            t = w;
            L_ChangeBitmapIntensity(&w, -70);
            L_GaussianFilterBitmap(&t, 100);
            L_CombineBitmap(&w, 0, 0, w.Width, w.Height, &t, 0, 0, 0x0900);
            L_ChangeBitmapIntensity(&w, 150);
            L_ChangeBitmapContrast(&w, 120);
            QVERIFY(SamePixels(f.Form->WorkBitmap, w));
            QVERIFY(SamePixels(f.Form->UndoBitmap(), picture));
            QCOMPARE(preview.Width, 120);  // fits 263 × 215 without enlarging
        }
        // Without a picture, the soft-focus command shows one message.
        Fixture empty;
        empty.Form->RunCommand("actControlBBoshasy");
        QCOMPARE(empty.Fakes.Messages.Asked.size(), size_t(1));
        QCOMPARE(empty.Fakes.Messages.Asked[0].Text,
                 QString("뽀샤시를 적용할 이미지가 존재하지 않습니다."));
    }

    // Clicking the third label must change the preview at once, and OK must apply the same recipe
    // to the full picture.
    void AverageThenOkCombinesWith0x0900() {
        Fixture f;
        const BitmapHandle picture = Photo(64, 48);
        f.Load(picture);
        QVERIFY(Drive([&] { f.Click("toolbar", "비트맵"); },
                        [&](QWidget* dialog) {
                            auto* form = qobject_cast<TPixelForm*>(dialog);
                            QVERIFY(form);
                            QCOMPARE(form->windowTitle(), QString("이미지 픽셀 조정"));
                            QVERIFY(form->PixelControlPanel->isVisible());
                            QVERIFY(!form->MotionControlPanel->isVisible());
                            // Before any choice, the preview shows its source unchanged.
                            QVERIFY(SamePixels(form->PreviewBitmap, form->PreviewSource));
                            QCOMPARE(form->lblPixel[2]->text(), QString("평   균   치 "));
                            QTest::mouseClick(form->lblPixel[2], Qt::LeftButton);
                            // The labels count from 0 but the modes do not: label 2 selects mode
                            // 3.
                            QCOMPARE(form->CombineMode, 3);
                            QVERIFY(!SamePixels(form->PreviewBitmap, form->PreviewSource));
                            form->btnOK->click();
                        }));
        // The reference copy is darkened by 70 and smoothed with an average filter of size 10,
        // then combined into the original.
        BitmapHandle t = picture, w = picture;
        L_ChangeBitmapIntensity(&t, -70);
        L_AverageFilterBitmap(&t, 10);
        L_CombineBitmap(&w, 0, 0, w.Width, w.Height, &t, 0, 0, 0x0900);
        QVERIFY(SamePixels(f.Form->WorkBitmap, w));
        QVERIFY(SamePixels(f.Form->UndoBitmap(), picture));
    }

    // Each label does what its caption names, against a plain per-pixel reference (picture op
    // its darkened, averaged copy), in the preview as on OK; the chosen label shows as chosen.
    void EachCombinationCaptionRunsItsOperation_data() {
        // The label index, its exact caption including spacing, and the per-byte operation it must
        // perform.
        QTest::addColumn<int>("label");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<CombineOp>("op");
        QTest::newRow("더하기") << 0 << "더   하   기 " << CombineOp([](int p, int t) { return std::min(p + t, 255); });
        QTest::newRow("빼기") << 1 << "빼   기  " << CombineOp([](int p, int t) { return std::max(p - t, 0); });
        // Rounds halves up; for example, p 10 and t 5 give 16 / 2 = 8.
        QTest::newRow("평균치") << 2 << "평   균   치 " << CombineOp([](int p, int t) { return (p + t + 1) / 2; });
        // Scales the product back to a byte with rounding; for example, 200 and 100 give (20000 +
        // 127) / 255 = 78.
        QTest::newRow("곱하기") << 3 << "곱   하   기  " << CombineOp([](int p, int t) { return (p * t + 127) / 255; });
        QTest::newRow("최소") << 4 << "최         소  " << CombineOp([](int p, int t) { return std::min(p, t); });
        QTest::newRow("최대") << 5 << "최         대  " << CombineOp([](int p, int t) { return std::max(p, t); });
    }
    void EachCombinationCaptionRunsItsOperation() {
        QFETCH(int, label);
        QFETCH(QString, caption);
        QFETCH(CombineOp, op);
        // Works byte by byte over Width × 3 bytes per row, so it holds only for 24-bit pictures,
        // which Photo gives by default. The first operand is the picture and the second is its
        // processed copy.
        const auto reference = [op](const BitmapHandle& picture) {
            BitmapHandle t = picture, out = picture;
            L_ChangeBitmapIntensity(&t, -70);
            L_AverageFilterBitmap(&t, 10);
            for (int y = 0; y < out.Height; ++y)
                for (int x = 0; x < out.Width * 3; ++x) out.Row(y)[x] = uint8_t(op(picture.Row(y)[x], t.Row(y)[x]));
            return out;
        };
        Fixture f;
        const BitmapHandle picture = Photo(64, 48);
        f.Load(picture);
        QVERIFY(Drive([&] { f.Click("toolbar", "비트맵"); }, [&](QWidget* dialog) {
            auto* form = qobject_cast<TPixelForm*>(dialog);
            QSet<QString> captions;
            for (TPixelLabel* l : form->lblPixel) captions.insert(l->text());
            // Six distinct captions confirm that the lookup by index picks one label and no other.
            QCOMPARE(captions.size(), 6);  // no two labels alike
            QCOMPARE(form->lblPixel[label]->text(), caption);
            QTest::mouseClick(form->lblPixel[label], Qt::LeftButton);
            QVERIFY(SamePixels(form->PreviewBitmap, reference(form->PreviewSource)));
            // Only the clicked label is bold; all the others are shown in regular weight.
            for (int i = 0; i < 6; ++i) QCOMPARE(form->lblPixel[i]->font().bold(), i == label);
            form->btnOK->click();
        }));
        QVERIFY(SamePixels(f.Form->WorkBitmap, reference(picture)));
    }

    // OK with no label chosen keeps the pixels, but it still takes an undo copy and marks the
    // document modified.
    void CombineOkWithoutChoiceKeepsThePicture() {
        Fixture f;
        const BitmapHandle picture = Photo(64, 48);
        f.Load(picture);
        QVERIFY(Drive([&] { f.Click("menu", "비트맵"); },
                        [](QWidget* dialog) { qobject_cast<TPixelForm*>(dialog)->btnOK->click(); }));
        QVERIFY(SamePixels(f.Form->WorkBitmap, picture));
        QVERIFY(SamePixels(f.Form->UndoBitmap(), picture));
        QVERIFY(f.Form->Modified);
    }

    // The rain command opens the motion panel with its preview already applied, and a changed
    // direction slider must still produce a result.
    void RainOpensPreviewedAndFollowsTheDirection() {
        Fixture f;
        const BitmapHandle picture = Photo(90, 70, 8);
        f.Load(picture);
        bool previewed = false;
        QVERIFY(Drive([&] { f.Click("menu", "비내리는 효과 (Rain)"); },
                        [&](QWidget* dialog) {
                            auto* form = qobject_cast<TPixelForm*>(dialog);
                            QVERIFY(form);
                            QCOMPARE(form->windowTitle(), QString("비내리는 효과"));
                            QVERIFY(form->MotionControlPanel->isVisible());
                            QVERIFY(!form->PixelControlPanel->isVisible());
                            // The hidden slider still holds its value of 50.
                            QVERIFY(!form->GaugeValue1->isVisible());
                            QCOMPARE(form->GaugeValue2->value(), 4500);
                            QCOMPARE(form->GaugeValue1->value(), 50);
                            QCOMPARE(form->edtValue2->text(), QString("4500"));
                            // The preview must differ from its source before any slider has moved,
                            // so the effect runs when the dialog opens.
                            previewed = !SamePixels(form->PreviewBitmap, form->PreviewSource);
                            form->GaugeValue2->setValue(9000);
                            QCOMPARE(form->edtValue2->text(), QString("9000"));
                            form->btnOK->click();
                        }));
        QVERIFY(previewed);
        QCOMPARE(f.Form->WorkBitmap.BitsPerPixel, 24);
        // The result differs from the 24-bit copy, so the effect itself, not just the conversion,
        // was applied.
        QVERIFY(!SamePixels(f.Form->WorkBitmap, To24(picture)));
        QVERIFY(SamePixels(f.Form->UndoBitmap(), To24(picture)));  // promoted before the dialog
    }
};

// QTEST_MAIN creates the QApplication that the main window and dialogs need.
QTEST_MAIN(KivoFiltersCommandTest)
#include "KivoFiltersCommandTest.moc"

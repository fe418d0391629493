/*
 * Checks that the filter entries of the menu, the side panel and the toolbar apply the library
 * filter recipe of their number. Each entry is expected to take an undo copy first and then mark
 * the picture modified. The original entries restore the loaded picture as an undoable step.
 * Without a picture, or with an out-of-range number, the tests check that nothing changes or only
 * an undo copy is taken. One test installs Watch as the library's status callback, which reads the
 * file-scope Panel and counters to record the panel and cursor state during a run.
 */
#include <QAction>
#include <QApplication>
#include <QtTest>
#include <memory>
#include <tuple>

#include "FilterMenu.h"
#include "FrmMain.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/FilterRecipes.h"
#include "kivo/platform/Fakes.h"
#include "support/EditorFixture.h"

using namespace kivo::platform;
using kivo::test::EditorFixture;
using kivo::test::SamePixels;

namespace {

// A colourful picture with detail everywhere, so that each recipe leaves its mark.
BitmapHandle Photo(int w, int h) {
    BitmapHandle b;
    L_CreateBitmap(&b, 1, w, h, 24);
    // Deterministic detail: each channel comes from x and y, and uint8_t wraps it modulo 256, e.g.
    // red at x = 60, y = 0 is 300, stored as 44.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            L_PutPixelColor(&b, x, y,
                            RGBColor(uint8_t(x * 5 + (y % 7) * 20), uint8_t(y * 3 + (x % 5) * 30),
                                     uint8_t((x ^ y) * 4)));
    return b;
}

BitmapHandle Filtered(const BitmapHandle& picture, int number) {
    // The result of recipe number on the given pixels, used as the reference for the editor's
    // result.
    BitmapHandle b = picture;
    ApplyFilterRecipe(&b, number);
    return b;
}

using Fixture = EditorFixture;

// What the side panel and the cursor showed while a recipe reported progress.
QWidget* Panel = nullptr;
// Filled by Watch, and reset by the test before each run.
int Reports = 0, ReportsWithPanelOn = 0, ReportsWithoutHourglass = 0;
// Status callback: counts every progress report, those made while the panel was enabled, and those
// made without a wait cursor; Panel must be set before it is installed.
int Watch(int, void*) {
    ++Reports;
    if (Panel->isEnabled()) ++ReportsWithPanelOn;
    if (!QApplication::overrideCursor() ||
        QApplication::overrideCursor()->shape() != Qt::WaitCursor)
        ++ReportsWithoutHourglass;
    return 1;
}

}  // namespace

class FilterMenuTest : public QObject {
    Q_OBJECT

private slots:
    void EntriesRunTheRecipeOfTheirTag_data() {
        // place is "menu" or "panel", caption the entry's exact text (spaces and trailing space
        // included), and number the recipe it must run.
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("number");
        QTest::newRow("menu 유화 (Oilify)") << "menu"
                                            << "유화 (Oilify)" << 3;
        QTest::newRow("menu 수묵화 (India ink) ") << "menu"
                                                  << "수묵화 (India ink) " << 2;
        QTest::newRow("panel 유화") << "panel"
                                    << "유           화" << 3;
        QTest::newRow("panel 수묵화") << "panel"
                                      << "수    묵    화" << 2;
        QTest::newRow("menu 모자이크") << "menu"
                                       << "모자이크 (Mosaic)" << 1;
        QTest::newRow("panel 흑백") << "panel"
                                    << "흑           백" << 9;
        QTest::newRow("panel 반전") << "panel"
                                    << "반           전" << 8;
        QTest::newRow("menu colored pencil") << "menu"
                                             << "색연필 윤곽 효과 (colored pencil)" << 12;
        QTest::newRow("panel 가장자리효과") << "panel"
                                            << "가장자리효과" << 14;
    }
    void EntriesRunTheRecipeOfTheirTag() {
        QFETCH(QString, place);
        QFETCH(QString, caption);
        QFETCH(int, number);
        Fixture f;
        const BitmapHandle before = Photo(60, 40);
        f.Load(before);
        f.Click(place, caption);
        // The result must equal the recipe and differ from the photo, so an entry that did nothing
        // fails.
        QVERIFY(SamePixels(f.Form->WorkBitmap, Filtered(before, number)));
        QVERIFY(!SamePixels(f.Form->WorkBitmap, before));
        QVERIFY(SamePixels(f.Form->UndoBitmap(), before));
        QVERIFY(f.Form->Modified);
    }

    // A menu entry and the panel button of the same name give the same picture: oil painting
    // in colour, ink wash in grey.
    void MenuAndPanelAgree_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<bool>("grey");
        QTest::newRow("유화") << "유화 (Oilify)"
                              << "유           화" << false;
        QTest::newRow("수묵화") << "수묵화 (India ink) "
                                << "수    묵    화" << true;
    }
    void MenuAndPanelAgree() {
        QFETCH(QString, menu);
        QFETCH(QString, panel);
        QFETCH(bool, grey);
        const BitmapHandle before = Photo(60, 40);
        BitmapHandle fromMenu, fromPanel;
        // Each place gets a fresh fixture loaded with the same photo, so both runs start from
        // identical pixels.
        for (auto [place, caption, out] : {std::tuple{"menu", menu, &fromMenu}, std::tuple{"panel", panel, &fromPanel}}) {
            Fixture f;
            f.Load(before);
            f.Click(place, caption);
            *out = f.Form->WorkBitmap;
        }
        QVERIFY(SamePixels(fromMenu, fromPanel));
        int coloured = 0;
        for (int y = 0; y < fromMenu.Height; ++y)
            for (int x = 0; x < fromMenu.Width; ++x) {
                const ColorRef c = L_GetPixelColor(&fromMenu, x, y);
                // Counts pixels whose channels differ; grey means none at all.
                if (GetRValue(c) != GetGValue(c) || GetGValue(c) != GetBValue(c)) ++coloured;
            }
        QCOMPARE(coloured == 0, grey);
    }

    void OriginalFilterRestoresAndUndoBringsTheFilteredPictureBack() {
        Fixture f;
        const BitmapHandle original = Photo(60, 40);
        f.Load(original);
        f.Click("menu", "모자이크 (Mosaic)");
        f.Click("panel", "반           전");
        const BitmapHandle filtered = f.Form->WorkBitmap;
        QVERIFY(f.Form->Modified);
        // Restoring the original also clears Modified.
        f.Click("panel", "원           본");
        QVERIFY(SamePixels(f.Form->WorkBitmap, original));
        QVERIFY(!f.Form->Modified);
        // Undo brings back the inverted picture, so restoring is an undoable step.
        QVERIFY(f.Form->RunCommand("actEditUndo"));
        QVERIFY(SamePixels(f.Form->WorkBitmap, filtered));
    }

    void OriginalFilterBringsBackTheOriginalSize() {
        Fixture f;
        f.Load(Photo(60, 40));
        // Turning right by 90° swaps 60×40 to 40×60.
        f.Form->RunCommand("actImageRotateR90");
        QCOMPARE(f.Form->StatusPanelText(5), QString("40×60×24b"));
        // The original entry also brings back the original size and status text.
        f.Click("menu", "원본 이미지로...");
        QCOMPARE(f.Form->WorkBitmap.Width, 60);
        QCOMPARE(f.Form->StatusPanelText(5), QString("60×40×24b"));
    }

    void BlackToneGivesGreyAtTwentyFourBits() {
        Fixture f;
        f.Load(Photo(60, 40));
        // Black tone gives grey at every pixel while keeping 24 bits.
        f.Click("menu", "흑색톤 (Black)");
        const BitmapHandle& w = f.Form->WorkBitmap;
        QCOMPARE(w.BitsPerPixel, 24);
        QCOMPARE(f.Form->StatusPanelText(5), QString("60×40×24b"));
        for (int y = 0; y < w.Height; ++y)
            for (int x = 0; x < w.Width; ++x) {
                const ColorRef c = L_GetPixelColor(&w, x, y);
                QVERIFY(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c));
            }
    }

    void WithoutAPictureNoEntryDoesAnything() {
        Fixture f;
        // With no picture loaded, neither command name nor the direct call for number 5 allocates
        // a bitmap, takes an undo copy, sets Modified or shows a message.
        for (int tag : {0, 1, 9, 12, 14}) {
            f.Form->RunCommand("TBXItemApplyFilter", tag);
            f.Form->RunCommand("ImgApplyFilter", tag);
        }
        ApplyFilterByNumber(*f.Form, 5);
        QVERIFY(!f.Form->WorkBitmap.Allocated());
        QVERIFY(!f.Form->UndoBitmap().Allocated());
        QVERIFY(!f.Form->Modified);
        QVERIFY(f.Fakes.Messages.Asked.empty());
    }

    void NumbersOutsideTheMenuOnlyTakeTheUndoCopy() {
        Fixture f;
        const BitmapHandle before = Photo(30, 20);
        f.Load(before);
        // -1 changes nothing at all: no undo copy and not modified.
        ApplyFilterByNumber(*f.Form, -1);
        QVERIFY(!f.Form->UndoBitmap().Allocated());
        QVERIFY(!f.Form->Modified);
        // Negative tags coming through the command are ignored in the same way.
        f.Form->RunCommand("ImgApplyFilter", -5);  // negative tags are ignored
        QVERIFY(!f.Form->UndoBitmap().Allocated());
        // 15 takes an undo copy and sets Modified but leaves the pixels unchanged.
        ApplyFilterByNumber(*f.Form, 15);
        QVERIFY(SamePixels(f.Form->WorkBitmap, before));
        QVERIFY(f.Form->UndoBitmap().Allocated());
        QVERIFY(f.Form->Modified);
    }

    void ToolbarOriginalIsAStepOfTheHistory() {
        Fixture f;
        const BitmapHandle original = Photo(60, 40);
        f.Load(original);
        f.Click("menu", "모자이크 (Mosaic)");
        const BitmapHandle mosaic = f.Form->WorkBitmap;
        f.Click("menu", "반전 (Invert)");
        const BitmapHandle inverted = f.Form->WorkBitmap;
        // The toolbar's original entry puts the inverted picture on the history, so two undos step
        // back through invert and mosaic.
        f.Click("toolbar", "원본이미지");
        QVERIFY(SamePixels(f.Form->WorkBitmap, original));
        QVERIFY(!f.Form->Modified);
        // The edits it set aside come back with undo, one step at a time.
        QVERIFY(SamePixels(f.Form->UndoBitmap(), inverted));
        QVERIFY(f.Form->RunCommand("actEditUndo"));
        QVERIFY(SamePixels(f.Form->WorkBitmap, inverted));
        QVERIFY(f.Form->RunCommand("actEditUndo"));
        QVERIFY(SamePixels(f.Form->WorkBitmap, mosaic));
    }

    void PanelIsOffAndCursorBusyOnlyWhileAFilterRuns() {
        Fixture f;
        f.Load(Photo(800, 600));  // large enough for the oil painting to report progress
        // The side panel is found by its object name; Watch reads it during the run.
        Panel = f.Form->findChild<QWidget*>("FilterFuncPanel");
        QVERIFY(Panel && Panel->isEnabled());
        Reports = ReportsWithPanelOn = ReportsWithoutHourglass = 0;
        // The callback is installed only for this click and removed right after, so no other test
        // reports through it.
        L_SetStatusCallBack(Watch);
        f.Click("menu", "수묵화 (India ink) ");
        L_SetStatusCallBack(nullptr);
        // At least one report arrived, and in none of them was the panel enabled or the wait
        // cursor missing.
        QVERIFY(Reports > 0);
        QCOMPARE(ReportsWithPanelOn, 0);
        QCOMPARE(ReportsWithoutHourglass, 0);
        // After the run the panel is enabled again and no override cursor remains.
        QVERIFY(Panel->isEnabled());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        Panel = nullptr;
    }
};

// QTEST_MAIN creates the QApplication and runs the slots; the moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(FilterMenuTest)
#include "FilterMenuTest.moc"

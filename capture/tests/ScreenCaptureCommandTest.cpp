// The three screen captures on the real main window with a scripted screen: the main window is
// hidden while the screen is read and shown again afterwards, the picture taken is the part of
// the screen chosen, the undo copy holds the picture before, and a capture that fails or selects
// nothing leaves the working picture as it was.

#include <QMenu>
#include <QtTest>

#include "CaptureScreen.h"
#include "CaptureTheObject.h"
#include "FrmCaptureScreen.h"
#include "ScreenGrabber.h"
#include "kivo/imaging/qt/Display.h"
#include "support/EditorFixture.h"

using kivo::test::EditorFixture;
using kivo::test::SamePixels;
using kivo::test::TestPhoto;
using kivo::test::WhenModal;

namespace {

// A screen of 400 x 300 whose every pixel differs from its neighbours, and one window on it.
class ScriptedScreen final : public ScreenGrabber {
public:
    // Red is x%256, green y%256, and blue is 50 below x = 256 and 150 from there on, so (44, 10)
    // and (300, 10) share red and green but differ in blue.
    QImage Screen;
    QString Error;                  // non-empty: the screen cannot be read
    QRect Window{30, 20, 60, 40};   // the window found at any point
    std::vector<QPoint> AskedAt;
    // One entry per grab, so tests can check that the main window was hidden while the screen was
    // read.
    std::vector<bool> MainWindowVisibleAtGrab;

    ScriptedScreen() : Screen(400, 300, QImage::Format_RGB32) {
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) Screen.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 100 + 50));
    }
    ScreenShot GrabScreen() override {
        MainWindowVisibleAtGrab.push_back(TMainForm::Instance()->isVisible());
        // A failed read returns no image and the error text in place of a picture.
        if (!Error.isEmpty()) return {{}, {}, Error};
        return {Screen, QPoint(0, 0), {}};
    }
    bool FindsWindows() const override { return true; }
    std::optional<QRect> WindowRectAt(const QPoint& p, quint64) override {
        AskedAt.push_back(p);
        return Window;
    }
    // Window picking is not scripted here, so it returns an empty shot.
    ScreenShot PickWindow() override { return {}; }

    // The screen's part as the editor holds a picture.
    BitmapHandle Part(const QRect& r) const {
        BitmapHandle b;
        L_ConvertFromDDB(nullptr, &b, Screen.copy(r));
        return b;
    }
};

struct CaptureFixture {
    ScriptedScreen Screen;
    // Declared after Screen, so the grabber that is installed already exists. It stays installed
    // for the fixture's lifetime.
    ScopedScreenGrabber Installed{Screen};
    EditorFixture Editor;
    TMainForm& Form = *Editor.Form;
    // Before is kept for comparison, and the editor gets a copy.
    BitmapHandle Before = TestPhoto(50, 40);

    CaptureFixture() {
        // Set to 0 so the capture does not wait before reading the scripted screen.
        CaptureSettleMs = 0;
        BitmapHandle copy;
        L_CopyBitmap(&copy, &Before);
        Editor.Load(std::move(copy));
    }
    // The working picture is still the one before, its undo copy taken.
    bool Unchanged() const {
        return SamePixels(Form.WorkBitmap, Before) && SamePixels(Form.OriginalBitmap, Before);
    }
    TSCaptureForm* StartRectangle() {
        Form.RunCommand("TBXItemImgCaptures", CaptureRectangleTag);
        // SCaptureForm points to the open overlay and is null once it has closed, which the tests
        // poll.
        return SCaptureForm.data();
    }
    // Down, a move to the midpoint, a move to the end and up, as a real drag delivers them.
    void Drag(TSCaptureForm* overlay, TPoint from, TPoint to) {
        overlay->FormMouseDown(Qt::LeftButton, from);
        overlay->FormMouseMove(TPoint{(from.X + to.X) / 2, (from.Y + to.Y) / 2});
        overlay->FormMouseMove(to);
        overlay->FormMouseUp(to, QPoint(to.X, to.Y));
    }
};

}  // namespace

class ScreenCaptureCommandTest : public QObject {
    Q_OBJECT

private slots:
    void DesktopCaptureTakesTheWholeScreen() {
        CaptureFixture f;
        f.Form.RunCommand("TBXItemImgCaptures", CaptureDesktopTag);
        QCOMPARE(f.Screen.MainWindowVisibleAtGrab, std::vector<bool>{false});
        QVERIFY(f.Form.isVisible());
        QVERIFY(SamePixels(f.Form.WorkBitmap, f.Screen.Part(QRect(0, 0, 400, 300))));
        QVERIFY(SamePixels(f.Form.OriginalBitmap, f.Form.WorkBitmap));
        QVERIFY(SamePixels(f.Form.UndoBitmap(), f.Before));
        QCOMPARE(f.Form.StatusPanelText(2), CapturedPictureName);
    }

    void ScreenThatCannotBeReadIsToldNotShownBlack() {
        CaptureFixture f;
        f.Screen.Error = NoScreenshotPortalMessage;
        for (int tag : {CaptureDesktopTag, CaptureRectangleTag, CaptureObjectTag}) {
            f.Editor.Fakes.Messages.Asked.clear();
            f.Form.RunCommand("TBXItemImgCaptures", tag);
            QVERIFY(f.Form.isVisible());
            QVERIFY(!SCaptureForm);
            QVERIFY(f.Unchanged());
            QCOMPARE(f.Editor.Fakes.Messages.Asked.size(), size_t(1));
            QCOMPARE(f.Editor.Fakes.Messages.Asked[0].Text, NoScreenshotPortalMessage);
        }
    }

    void RectangleCaptureTakesTheSelectionInsideItsOutline() {
        CaptureFixture f;
        TSCaptureForm* overlay = f.StartRectangle();
        QVERIFY(overlay);
        QVERIFY(overlay->isVisible());
        QVERIFY(!f.Form.isVisible());
        // The overlay covers the whole scripted screen.
        QCOMPARE(overlay->geometry(), QRect(0, 0, 400, 300));
        // Only the last of several drags counts.
        f.Drag(overlay, TPoint{10, 10}, TPoint{20, 30});
        overlay->popCapture->hide();
        // The rectangle from (150,120) to (50,40) is normalised to 100 x 80 at (50,40). The part
        // taken lies inside its 2-pixel outline, 96 x 76 at (52,42).
        f.Drag(overlay, TPoint{150, 120}, TPoint{50, 40});  // towards the upper left
        QVERIFY(overlay->popCapture->isVisible());
        QVERIFY(!overlay->Dragging);
        overlay->popMenuCapture->trigger();
        QVERIFY(f.Form.isVisible());
        QTRY_VERIFY(!SCaptureForm);
        QVERIFY(SamePixels(f.Form.WorkBitmap, f.Screen.Part(QRect(52, 42, 96, 76))));
        QVERIFY(SamePixels(f.Form.OriginalBitmap, f.Form.WorkBitmap));
        QVERIFY(SamePixels(f.Form.UndoBitmap(), f.Before));
    }

    void DragInOneDirectionOnlyShowsNoMenu() {
        CaptureFixture f;
        TSCaptureForm* overlay = f.StartRectangle();
        // A drag with zero height, and below one with zero width, encloses nothing, so no menu is
        // shown.
        f.Drag(overlay, TPoint{50, 40}, TPoint{200, 40});
        QVERIFY(!overlay->popCapture->isVisible());
        f.Drag(overlay, TPoint{50, 40}, TPoint{50, 200});
        QVERIFY(!overlay->popCapture->isVisible());
        // Other buttons start no drag.
        overlay->FormMouseDown(Qt::RightButton, TPoint{10, 10});
        QVERIFY(!overlay->Dragging);
        // The right button's exit entry closes the overlay without capturing anything.
        overlay->N1->trigger();  // the right button's "캡처 종료"
        QTRY_VERIFY(!SCaptureForm);
        QVERIFY(f.Form.isVisible());
        QVERIFY(f.Unchanged());
    }

    void SelectionWithNothingInsideItsOutlineKeepsThePicture() {
        CaptureFixture f;
        TSCaptureForm* overlay = f.StartRectangle();
        // A 4 x 3 selection leaves no pixels inside the outline, so the picture is kept, though
        // the undo copy was already taken.
        f.Drag(overlay, TPoint{100, 100}, TPoint{104, 103});
        QVERIFY(overlay->popCapture->isVisible());
        overlay->popMenuCapture->trigger();
        QTRY_VERIFY(!SCaptureForm);
        QVERIFY(f.Form.isVisible());
        QVERIFY(f.Unchanged());
        QVERIFY(SamePixels(f.Form.UndoBitmap(), f.Before));  // taken all the same
    }

    void ExitEntryClosesAndShowsTheMainWindow() {
        CaptureFixture f;
        TSCaptureForm* overlay = f.StartRectangle();
        f.Drag(overlay, TPoint{100, 100}, TPoint{200, 200});
        overlay->popMenuExit->trigger();
        QTRY_VERIFY(!SCaptureForm);
        QVERIFY(f.Form.isVisible());
        QVERIFY(f.Unchanged());
    }

    void ObjectCaptureTakesTheWindowClickedOn() {
        CaptureFixture f;
        auto ran = WhenModal<TCaptureObjectForm>([](TCaptureObjectForm* overlay) {
            QCOMPARE(overlay->geometry(), QRect(0, 0, 400, 300));
            // (45,33) lies inside the scripted window at (30,20) of size 60 x 40, whose part
            // becomes the picture.
            overlay->FormMouseUp(QPoint(45, 33));
        });
        f.Form.RunCommand("TBXItemImgCaptures", CaptureObjectTag);
        QVERIFY(*ran);
        QCOMPARE(f.Screen.MainWindowVisibleAtGrab, std::vector<bool>{false});
        QCOMPARE(f.Screen.AskedAt, std::vector<QPoint>{QPoint(45, 33)});
        QVERIFY(f.Form.isVisible());
        QVERIFY(SamePixels(f.Form.WorkBitmap, f.Screen.Part(f.Screen.Window)));
        // The original stays the picture as opened.
        QVERIFY(SamePixels(f.Form.OriginalBitmap, f.Before));
        QVERIFY(SamePixels(f.Form.UndoBitmap(), f.Before));
    }

    void ObjectOverlayLeftWithoutAClickCapturesNothing() {
        CaptureFixture f;
        // The overlay is closed without a click, so no window is asked for and nothing is
        // captured.
        auto ran = WhenModal<TCaptureObjectForm>([](TCaptureObjectForm* overlay) { overlay->reject(); });
        f.Form.RunCommand("TBXItemImgCaptures", CaptureObjectTag);
        QVERIFY(*ran);
        QVERIFY(f.Screen.AskedAt.empty());
        QVERIFY(f.Form.isVisible());
        QVERIFY(f.Unchanged());
    }
};

QTEST_MAIN(ScreenCaptureCommandTest)
#include "ScreenCaptureCommandTest.moc"
